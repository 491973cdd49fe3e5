#pragma once

#include "ui/editor/panels/SectionPanel.h"

namespace talvora
{
/** A panel of one captioned knob: the caption above, the knob below it. */
class SingleKnobPanel : public SectionPanel
{
public:
    SingleKnobPanel (const juce::String& caption, int id, const juce::String& style, const juce::String& tooltip);
    void resized() override;

    std::unique_ptr<juce::Label> caption;
    std::unique_ptr<RotaryKnob> knob;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleKnobPanel)
};

/** The mix of the two oscillators. */
class VCOMix : public SingleKnobPanel
{
public:
    VCOMix();
};

/** The glide time. */
class GlideComponent : public SingleKnobPanel
{
public:
    GlideComponent();
};

/** The mix of the classic voice and the delay clouds. */
class TalvMix : public SingleKnobPanel
{
public:
    TalvMix();
};
}
