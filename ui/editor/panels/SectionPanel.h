#pragma once

#include "ui/editor/EngineBase.h"
#include "ui/widgets/MComboBox.h"
#include "ui/widgets/RotaryKnob.h"

#include <memory>

namespace talvora
{
/** The frame every section panel shares: a fixed-layout component whose
    knobs, captions and toggle buttons are set up alike, that re-reads the
    engine in update once at attach and after every engine change message.
    Panels keep no state of their own; update sets everything without
    notification, so it never calls back into the panel's handlers.

    The panel listens to its knobs from construction; a knob adds its own
    listener at attach, later, and JUCE calls the newest slider listener
    first, so the knob has written its value to the engine when the panel's
    sliderValueChanged runs. */
class SectionPanel : public juce::Component,
                     public EngineBase,
                     public juce::Slider::Listener
{
public:
    static constexpr int knobWidth = 42, knobHeight = 52;
    static constexpr int toggleSize = 25;

    SectionPanel() = default;

    void paint (juce::Graphics&) override {}

    // EngineBase: attach walks the children, then reads the engine once.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { update(); }
    void attach() override;

    void sliderValueChanged (juce::Slider*) override {}

protected:
    /** A knob of the style, bound to (id, subIndex), with its value box below
        (requested width boxWidth, 14 high; the slider keeps it within the
        knob's 42 pixels) and this panel as its listener. */
    std::unique_ptr<RotaryKnob> makeKnob (const juce::String& style, int boxWidth, int id, int subIndex,
                                          const juce::String& tooltip);
    /** A caption in Quicksand bold of the size, centred unless told otherwise. */
    std::unique_ptr<juce::Label> makeCaption (const juce::String& text, float size = 13.0f,
                                              juce::Justification justification = juce::Justification::centred);
    /** An empty 25 x 25 text button that toggles on click, grey in both states. */
    std::unique_ptr<juce::TextButton> makeToggle (const juce::String& tooltip, juce::Button::Listener& listener);
    /** A combo box named "new component" with the tooltip and the listener;
        the panel adds its items and any further settings. */
    std::unique_ptr<MComboBox> makeComboBox (const juce::String& tooltip, MComboBox::Listener& listener);

    /** The switch value of a toggle state. */
    static float switchValue (const juce::Button& button) { return button.getToggleState() ? 1.0f : 0.0f; }
    /** Reads an engine value (sub-index 0). */
    float read (int id) const;
    /** Writes an engine value (sub-index 0), notifying the host. */
    void write (int id, float value);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionPanel)
};

/** Sets up a section caption: the font, justification and colours every
    caption of the section area and its panels shares. */
void setUpCaption (juce::Label& label, float size, juce::Justification justification);
}
