/*
 * Routes one raw MIDI message to the target's methods; each early return means the message does
 * nothing further, and only messages past the channel test mark MIDI activity. Data bytes missing
 * from a short message read as 0.
 */
#include "engine/midi/MidiFilter.h"

namespace talvora
{
void filterMidiMessage (const juce::MidiMessage& message, MidiFilterTarget& target) noexcept
{
    const int size = message.getRawDataSize();
    if (size <= 0)
        return;

    const auto* raw = message.getRawData();
    const int status = raw[0];

    // Active sensing, clock, continue, start, stop.
    if (status == 0xfe || status == 0xf8 || status == 0xfb || status == 0xfa || status == 0xfc)
        return;

    const int kind = status & 0xf0;
    const int data1 = size > 1 ? raw[1] : 0;
    const int data2 = size > 2 ? raw[2] : 0;

    // All notes off is never acted on (hosts send it liberally at transport stops).
    if (kind == 0xb0 && data1 == 123)
        return;

    const int wantedChannel = target.getMidiChannelFilter();
    if (wantedChannel > 0)
    {
        // System messages get channel 0, which never equals a wanted 1..16, so with a filter set
        // they stop here.
        const int channel = status >= 0xf0 ? 0 : (status & 0x0f) + 1;
        if (channel != wantedChannel)
        {
            // A note begun before the channel changed (the editor's menu, a
            // preset) still ends, or it would sound for ever.
            const bool noteOff = kind == 0x80 || (kind == 0x90 && data2 == 0);
            // A pedal-up on another channel releases a held pedal, yet the message itself still
            // returns below.
            if (kind == 0xb0 && data1 == 64 && data2 <= 63 && target.isSustainDown())
                target.setSustain (false);
            if (! (noteOff && target.isKeyHeldOnChannel (data1, channel)))
                return;
        }
    }

    target.setMidiActivity();

    // Statuses 0x80..0x9f; a note-on with velocity 0 counts as a release, held back while the
    // pedal is down.
    if (status < 0xa0 && status >= 0x80)
    {
        if (data1 < target.getLowestKey() || data1 > target.getHighestKey())
            return;

        if (kind == 0x90 && data2 > 0)
            target.startNote (message);
        else if (target.isSustainDown())
            target.holdNoteOff (message);
        else
            target.releaseNote (message);
        return;
    }

    if (kind == 0xe0)
    {
        // Fourteen bits, low byte first: data1 = 0, data2 = 64 gives 8192, the centre.
        target.setPitchWheel (data2 * 128 + data1);
        return;
    }

    if (kind == 0xb0)
    {
        // Every slot is checked, so a controller learned by several slots moves all of them, and a
        // learning slot takes this controller and its value at once.
        for (int slot = 0; slot < 128; ++slot)
        {
            const int learned = target.getSlotController (slot);
            if (learned == -2)
            {
                target.setSlotController (slot, data1);
                target.setSlotFromController (slot, (float) data2 / 127.0f);
            }
            else if (learned == data1)
            {
                target.setSlotFromController (slot, (float) data2 / 127.0f);
            }
        }

        if (data1 == 64)
            target.setSustain (data2 > 63);
    }
}
}
