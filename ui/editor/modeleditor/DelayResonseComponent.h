#pragma once

#include "ui/editor/modeleditor/MResponseDisplay.h"

namespace talvora
{
/** The grey frame of the model editor's arrival-time plot; the plot fills it. */
class DelayResonseComponent : public juce::Component,
                              public EngineBase
{
public:
    DelayResonseComponent();

    void paint (juce::Graphics&) override;
    void resized() override;

    // EngineBase: update redraws the plot.
    void update() override;

    MResponseDisplay display;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayResonseComponent)
};
}
