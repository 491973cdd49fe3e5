#pragma once

#include "ui/editor/EngineBase.h"

namespace talvora
{
/** A tab container with its bar along the top that takes part in the
    binding: the base walk reaches the page it currently shows, which the
    framework keeps as one of its children. */
class MTabbedComponent : public juce::TabbedComponent,
           public EngineBase
{
public:
    MTabbedComponent() : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MTabbedComponent)
};
}
