/*
 * Checks filterMidiMessage against a spy target that reports a set channel filter, keys 36 to 84,
 * the pedal state and per-slot controllers. The spy records each call the filter makes as a short
 * word in a trace. Each case builds a fresh spy and presets its learn or learned slot and its
 * pedal. It then sends one message and compares the joined trace and the activity flag. The second
 * test gives the spy a voice holding key 60 from channel 1 while the filter listens on channel 3.
 */
#include "engine/midi/MidiFilter.h"

#include <gtest/gtest.h>
#include <array>

using namespace talvora;

namespace
{
/** Records what the filter asked for, as short words. */
class SpyTarget : public MidiFilterTarget
{
public:
    int channel = 0;
    bool sustain = false;
    bool activity = false;
    // Each slot starts at -1 for no controller. The cases write -2 to put a slot in learn mode and
    // 7 to bind controller 7.
    std::array<int, 128> controllers {};
    juce::StringArray trace;

    // Zero-initialising would bind every slot to controller 0, so all slots are set to -1 here.
    SpyTarget() { controllers.fill (-1); }

    int getMidiChannelFilter() const noexcept override { return channel; }
    // Together with getHighestKey this gives the range 36 to 84: the cases show key 35 rejected
    // and key 84 accepted.
    int getLowestKey() const noexcept override { return 36; }
    int getHighestKey() const noexcept override { return 84; }
    void setMidiActivity() noexcept override { activity = true; }
    void startNote (const juce::MidiMessage& m) noexcept override { trace.add ("on" + juce::String (m.getNoteNumber())); }
    void releaseNote (const juce::MidiMessage& m) noexcept override { trace.add ("off" + juce::String (m.getNoteNumber())); }
    void holdNoteOff (const juce::MidiMessage& m) noexcept override { trace.add ("hold" + juce::String (m.getNoteNumber())); }
    bool isSustainDown() const noexcept override { return sustain; }
    /** The one note a voice holds (key and channel), or -1. */
    int heldKey = -1, heldChannel = -1;
    // Only one held note is modelled, enough for the voice kept from an earlier channel.
    bool isKeyHeldOnChannel (int key, int ch) const noexcept override { return key == heldKey && ch == heldChannel; }
    void setSustain (bool down) noexcept override
    {
        sustain = down;
        // Recorded only when the filter calls setSustain, so the trace shows whether the pedal
        // message reached the target.
        trace.add (down ? "pedal-down" : "pedal-up");
    }
    void setPitchWheel (int v) noexcept override { trace.add ("wheel" + juce::String (v)); }
    int getSlotController (int slot) const noexcept override { return controllers[(size_t) slot]; }
    void setSlotController (int slot, int c) noexcept override
    {
        controllers[(size_t) slot] = c;
        trace.add ("learn" + juce::String (slot) + "=" + juce::String (c));
    }
    void setSlotFromController (int slot, float v) noexcept override
    {
        // Three decimals keep the trace exact, for example 127 gives 1.000 and 0 gives 0.000.
        trace.add ("slot" + juce::String (slot) + "=" + juce::String (v, 3));
    }
};

// Builds a message from the given bytes. n counts them, so a one-byte clock (0xf8) has length 1
// and aftertouch (0xd0, 10) has length 2.
juce::MidiMessage raw (std::initializer_list<int> bytes)
{
    juce::uint8 data[3] {};
    int n = 0;
    for (int b : bytes)
        data[n++] = (juce::uint8) b;
    return juce::MidiMessage (data, n, 0.0);
}
}

TEST (MidiFilter, CasesInOrder)
{
    struct Case
    {
        const char* what;
        int channelFilter;
        bool sustainDown;
        int learningSlot;   // a slot in learn mode, or -1
        int learnedSlot;    // a slot that learned controller 7, or -1
        juce::MidiMessage message;
        const char* expectedTrace;
        bool expectedActivity;
    };

    // Pitch-wheel bytes are LSB then MSB: 0x00, 0x40 gives 0x40 * 128 = 8192, and 0x7f, 0x7f gives
    // 16383. The learn case fixes the order: learn, then the slot value, then the pedal.
    const Case cases[] {
        { "note-on on the selected channel", 3, false, -1, -1, juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100), "on60", true },
        { "note-on on another channel", 3, false, -1, -1, juce::MidiMessage::noteOn (4, 60, (juce::uint8) 100), "", false },
        { "clock is ignored silently", 3, false, -1, -1, raw ({ 0xf8 }), "", false },
        { "clock in omni is ignored too", 0, false, -1, -1, raw ({ 0xf8 }), "", false },
        { "active sensing", 0, false, -1, -1, raw ({ 0xfe }), "", false },
        { "system message with a channel set", 5, false, -1, -1, raw ({ 0xf2, 0, 0 }), "", false },
        { "key below range", 0, false, -1, -1, juce::MidiMessage::noteOn (1, 35, (juce::uint8) 100), "", true },
        { "note-off below range", 0, false, -1, -1, juce::MidiMessage::noteOff (1, 35), "", true },
        { "lowest and highest keys", 0, false, -1, -1, juce::MidiMessage::noteOn (1, 84, (juce::uint8) 1), "on84", true },
        { "note-off", 0, false, -1, -1, juce::MidiMessage::noteOff (1, 60), "off60", true },
        { "note-on velocity 0 is a note-off", 0, false, -1, -1, raw ({ 0x90, 60, 0 }), "off60", true },
        { "note-off held by the pedal", 0, true, -1, -1, juce::MidiMessage::noteOff (1, 60), "hold60", true },
        { "all notes off never acts", 0, false, 5, -1, juce::MidiMessage::controllerEvent (1, 123, 0), "", false },
        { "pedal 64 presses", 0, false, -1, -1, juce::MidiMessage::controllerEvent (1, 64, 64), "pedal-down", true },
        { "pedal 63 releases", 0, true, -1, -1, juce::MidiMessage::controllerEvent (1, 64, 63), "pedal-up", true },
        { "learning slot takes the pedal too", 0, false, 5, -1, juce::MidiMessage::controllerEvent (1, 64, 127), "learn5=64 slot5=1.000 pedal-down", true },
        { "learned controller feeds its slot", 0, false, -1, 9, juce::MidiMessage::controllerEvent (1, 7, 0), "slot9=0.000", true },
        { "other controller", 0, false, -1, 9, juce::MidiMessage::controllerEvent (1, 8, 10), "", true },
        { "pitch wheel centre", 0, false, -1, -1, raw ({ 0xe0, 0x00, 0x40 }), "wheel8192", true },
        { "pitch wheel top", 0, false, -1, -1, raw ({ 0xe0, 0x7f, 0x7f }), "wheel16383", true },
        { "aftertouch is ignored after activity", 0, false, -1, -1, raw ({ 0xd0, 10 }), "", true },
    };

    for (const auto& c : cases)
    {
        SpyTarget spy;
        spy.channel = c.channelFilter;
        spy.sustain = c.sustainDown;
        // -2 marks the slot as waiting to learn, as the learn cases require.
        if (c.learningSlot >= 0)
            spy.controllers[(size_t) c.learningSlot] = -2;
        if (c.learnedSlot >= 0)
            spy.controllers[(size_t) c.learnedSlot] = 7;

        filterMidiMessage (c.message, spy);

        // An empty trace joins to an empty string, which is what every ignored message must give.
        EXPECT_EQ (spy.trace.joinIntoString (" "), juce::String (c.expectedTrace)) << c.what;
        // Activity is checked separately, because a rejected note still counts as activity while
        // clock and all-notes-off do not.
        EXPECT_EQ (spy.activity, c.expectedActivity) << c.what;
    }
}

TEST (MidiFilter, ANoteBegunBeforeTheChannelChangedStillEnds)
{
    // The filter is set to channel 3; a voice holds key 60 from channel 1.
    struct Case
    {
        const char* what;
        bool sustainDown;
        juce::MidiMessage message;
        const char* expectedTrace;
    };

    // Only messages that end the held note reach the target from channel 1: its note-off, or the
    // pedal release while the pedal is down. A new note-on, another key or channel, a pedal press,
    // or a release while the pedal is up leaves the trace empty.
    const Case cases[] {
        { "its note-off", false, juce::MidiMessage::noteOff (1, 60), "off60" },
        { "its note-on with velocity 0", false, raw ({ 0x90, 60, 0 }), "off60" },
        { "its note-off while the pedal is down", true, juce::MidiMessage::noteOff (1, 60), "hold60" },
        { "the pedal let go on the old channel", true, juce::MidiMessage::controllerEvent (1, 64, 0), "pedal-up" },
        { "another key", false, juce::MidiMessage::noteOff (1, 61), "" },
        { "the key on a third channel", false, juce::MidiMessage::noteOff (2, 60), "" },
        { "a note-on", false, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), "" },
        { "the pedal pressed", false, juce::MidiMessage::controllerEvent (1, 64, 127), "" },
        { "the pedal let go while up", false, juce::MidiMessage::controllerEvent (1, 64, 0), "" },
    };

    for (const auto& c : cases)
    {
        SpyTarget spy;
        spy.channel = 3;
        spy.sustain = c.sustainDown;
        // The held key and channel match the note-off cases above, but differ from the filter's
        // channel 3.
        spy.heldKey = 60;
        spy.heldChannel = 1;

        filterMidiMessage (c.message, spy);

        EXPECT_EQ (spy.trace.joinIntoString (" "), juce::String (c.expectedTrace)) << c.what;
    }
}
