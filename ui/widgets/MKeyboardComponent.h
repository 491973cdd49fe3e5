#pragma once

#include "ui/editor/EngineBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <functional>

namespace talvora
{
/** A horizontal piano strip over a MidiKeyboardState: the keys it shows down
    are the state's, the keys pressed with the mouse (one note per mouse
    source, glissando while dragging) or with mapped computer keys go to the
    engine's editor-note queue. The audio thread takes them from there, plays
    them and puts them into the state, so the strip shows what the engine
    really received.

    The range always starts at 36 (a C). Notes go out on the engine's MIDI
    channel, or on channel 1 when the engine listens to all. Notes held with
    computer keys outlast focus moves inside the keyboard's window: the
    keyboard hears every key that reaches the window, so their releases still
    end them; only when the window itself loses the keyboard to another
    window or program, where the releases would go, do they end at once.
    Drawing is left to the subclass. Message thread only; the state's
    listener callbacks come from the audio thread and only raise a flag. */
class MKeyboardComponent : public juce::Component,
                           public juce::ChangeBroadcaster,
                           public juce::Timer,
                           public EngineBase
{
public:
    static constexpr int rangeStartKey = 36;
    static constexpr int timerIntervalMs = 50;
    static constexpr int maxMouseSources = 32;

    explicit MKeyboardComponent (juce::MidiKeyboardState& state);
    ~MKeyboardComponent() override;

    /** The range start is always rangeStartKey, whatever lowest is. */
    void setAvailableRange (int lowest, int highest);
    int getRangeStart() const noexcept { return rangeStart; }
    int getRangeEnd() const noexcept { return rangeEnd; }

    void setKeyWidth (float width);
    float getKeyWidth() const noexcept { return keyWidth; }
    void setLowestVisibleKey (float note);
    float getLowestVisibleKey() const noexcept { return firstKey; }
    int getBlackKeyLength() const noexcept { return blackKeyLength; }

    /** The key's rectangle in this component (white keys full height,
        black keys blackKeyLength long). */
    juce::Rectangle<int> getKeyBounds (int note) const;
    /** The key under the point and its position velocity (top soft, bottom
        loud); -1 when there is none. */
    int findKeyAt (juce::Point<int> position, float& positionVelocity) const;
    /** The channel notes go out on: the engine's when it is 1..16, else 1. */
    int getOutputChannel() const;

    /** Maps a computer key (with exactly its modifiers) to a note offset from
        keyMappingOctave x 12. */
    void addKeyMapping (const juce::KeyPress& key, int noteOffset);
    /** Plays and releases the mapped notes by which keys are down (newest
        mapping first); true when any note changed. */
    bool updateKeyNotes (const std::function<bool (const juce::KeyPress&)>& isDown);

    // The state as shown
    bool isKeyShownDown (int note) const { return state.isNoteOnForChannels (midiInChannelMask, note); }
    /** Whether any mouse source is over the key. */
    bool isKeyHovered (int note) const noexcept;

    // Component
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void parentHierarchyChanged() override;

    // Timer: repaints keys whose state changed, follows the mouse sources and
    // ends the computer-key notes once the window has lost the keyboard.
    void timerCallback() override;

    static constexpr int keyMappingOctave = 4;
    static constexpr int octaveForMiddleC = 3;

protected:
    void repaintKey (int note);

    juce::MidiKeyboardState& state;
    int midiInChannelMask = 0xffff;
    /** Keys drawn down at the last paint, so the timer repaints only changes. */
    std::array<bool, 128> keysDrawnDown {};

private:
    void updateNoteUnderMouse (juce::Point<int> position, bool isDown, int source);
    void pressNote (int note, float velocity);
    void releaseNote (int note);
    bool isHeldByMouse (int note) const;
    /** updateKeyNotes, or with mayPress false only the releases. */
    bool changeKeyNotes (const std::function<bool (const juce::KeyPress&)>& isDown, bool mayPress);

    int rangeStart = 0, rangeEnd = 127;
    float firstKey = 48.0f;
    float keyWidth = 16.0f;
    int blackKeyLength = 1;
    int midiChannel = 1;
    float velocity = 1.0f;

    std::array<int, maxMouseSources> mouseOverNotes, mouseDownNotes;
    bool watchingMouse = false;
    std::atomic<bool> stateChanged { false };

    /** Hears the state (audio or message thread) and only raises the flag. A
        member of its own rather than the component itself: the audio thread
        may call it while a subclass's destructor runs, before this class's
        destructor has taken it off the state's list, and a member stays
        whole until then. */
    struct StateListener : juce::MidiKeyboardState::Listener
    {
        explicit StateListener (std::atomic<bool>& f) : flag (f) {}
        void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override { flag.store (true); }
        void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override { flag.store (true); }
        std::atomic<bool>& flag;
    };
    StateListener stateListener { stateChanged };

    /** Whether the keyboard's window has the keyboard focus of the desktop. */
    bool windowHasKeyboard() const;
    bool holdsKeyNotes() const;

    /** Hears the keys that reach the keyboard's window while another of its
        components has the focus (a knob just clicked, a value box): releases
        end the notes of their keys. It never takes a key from the window. */
    struct WindowKeyListener : juce::KeyListener
    {
        explicit WindowKeyListener (MKeyboardComponent& k) : keyboard (k) {}
        bool keyPressed (const juce::KeyPress&, juce::Component*) override { return false; }
        bool keyStateChanged (bool, juce::Component*) override;
        MKeyboardComponent& keyboard;
    };
    WindowKeyListener windowKeys { *this };
    juce::Component::SafePointer<juce::Component> keyWindow;

    juce::Array<juce::KeyPress> keyPresses;
    juce::Array<int> keyPressNotes;
    std::array<bool, 128> keysPressed {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MKeyboardComponent)
};
}
