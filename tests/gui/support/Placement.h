#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

namespace talvora::gui
{
/** One row of a layout table: a component and the bounds it must have in its parent. */
struct Placed
{
    const char* what;
    juce::Component* component;
    juce::Rectangle<int> bounds;
};

/** Every component of the table sits at its bounds; a failure names the row. */
inline void expectPlaces (std::initializer_list<Placed> table)
{
    for (auto& row : table)
        EXPECT_EQ (row.component->getBounds(), row.bounds) << row.what;
}
}
