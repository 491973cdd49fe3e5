#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace talvora::snapshot
{
/** The component tree below root as JSON, for programs to compare layouts
    and states: every component with its class, name, component ID (when
    set), bounds relative to root, visibility and enablement; sliders add
    their value and value text, buttons their toggle state, combo boxes their
    selected id and text, labels their text; children follow in z-order. */
juce::var describeComponentTree (juce::Component& root);

bool writeComponentTree (juce::Component& root, const juce::File& file);
}
