#pragma once

#include "ui/editor/EngineBase.h"

#include <functional>
#include <optional>

namespace talvora
{
class MPopupMenu;
struct ParameterSlot;

/** The knob of the synthesis panels and the header: a slider whose value is
    the normalised (0..1) value of one engine parameter, drawn from a film
    strip of 128 frames chosen by its style name. A bound knob writes every
    change to the engine, wraps drags in host gestures, asks for delay-cloud
    re-renders when its parameter shapes the clouds, offers a MIDI-learn menu
    on right-click and resets its parameter to the default on Ctrl-click.
    The owning panel sets style, tooltip, colours and bounds, and binds the
    knob (parameterId, subIndex) before the tree is attached. */
class RotaryKnob : public juce::Slider,
                   public EngineBase,
                   private juce::Slider::Listener
{
public:
    static constexpr int numFrames = 128;
    /** The cloud size: never a host gesture; one full re-render at drag end. */
    static constexpr int cloudSizeId = 90;

    explicit RotaryKnob (const juce::String& styleName);
    ~RotaryKnob() override;

    /** The embedded strip of a style name (exact, case-sensitive); the
        disabled strip for any other name. */
    static const char* getStripResourceName (const juce::String& styleName);
    /** Decimal places of a parameter step: 0 for 1, 1 for 0.1, 2 for 0.25,
        negative for 10 or more, 7 for 0 or finer steps. */
    static int getStepDecimals (float step);

    /** Reads the bound parameter into the slider. */
    void updateFromEngine (bool sendNotification);

    /** The right-click menu's single item for the bound slot's MIDI-learn
        state; empty when the knob has no slot. */
    MPopupMenu createMidiLearnMenu();
    /** What the menu's choice does: learning starts (or a warning shows when
        the parameter needs extended automation that is off), stops, or the
        controller is detached; 0 (dismissed) does nothing. */
    void midiLearnMenuClosed (int result);

    // EngineBase
    void attach() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { updateFromEngine (false); }

    // Slider
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;
    double snapValue (double attemptedValue, DragMode) override;
    void lookAndFeelChanged() override;

    int parameterId = -1;
    int subIndex = -1;
    bool rendersTalvora = false;
    /** Paints nothing while set (the LFO rate knob while the LFO is synced). */
    bool hidden = false;

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    /** The bound slot, or null when unbound, unattached or the id has none. */
    ParameterSlot* getSlot() const noexcept;
    void resetToDefault();
    void showMidiLearnMenu();
    void writeToEngine (double value);

    /** The number in a typed text: a number, optionally followed by the
        knob's unit; "-inf", what a dB knob shows at its bottom, is the bottom
        of the range. None for any other text (see readTypedNumber). */
    std::optional<double> readTypedNumber (const juce::String& text, const ParameterSlot* slot) const;
    /** The engine value a typed text stands for: its number kept in the
        range and, for whole-number steps, cut toward zero as drags are. */
    std::optional<double> typedEngineValue (const juce::String& text, const ParameterSlot& slot) const;
    /** Where the slider stands for an engine value: its normalised value on
        the slider's interval. */
    double sliderPositionOf (double value, const ParameterSlot& slot) const;
    /** The value box's text is taken: the slider reads it, then the typed
        number itself is written, never the slider position it lands on. */
    void takeTypedText (const juce::String& text, const std::function<void()>& sliderReadsText);

    juce::Image filmStrip;
    int frameWidth = 0, frameHeight = 0;
    /** Set while a reset refreshes the slider: panels hear the change, the
        engine keeps the value just written instead of the slider's rounded one. */
    bool holdingBackWrite = false;
    /** The typed engine value still to be written while the value box's
        text is taken. The slider holds normalised values on an interval of
        0.0001, which lands most numbers a little beside themselves (500 Hz
        would be stored as 499.9): the engine gets the number as typed. */
    std::optional<double> typedValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotaryKnob)
};
}
