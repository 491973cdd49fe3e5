#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace talvora::snapshot
{
/** Every style of the look-and-feels and widgets on one sheet: buttons,
    toggles, sliders and text boxes, tabs, popup menus, knob strips and the
    embedded images, light and dark, and the engine-bound widgets on a live
    processor (LiveWidgets). */
std::unique_ptr<juce::Component> createGallery();
}
