#pragma once

#include "ui/widgets/MDarkLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace talvora
{
/** The editor's root panel. It owns the dark look-and-feel that the "Preset"
    box's list borrows; the header, section panels and keyboard bar it will
    hold are not built yet. */
class MainComponent : public juce::Component
{
public:
    MDarkLookAndFeel darkLookAndFeel;
};
}
