#pragma once

#include <cstdint>

/*  Numbers the host and the plug-in agree on for the one processing
    component: the field number of each port, the MIDI node kinds and the
    channel mask meaning every channel. The processing side reads its ports
    by these field numbers. */
namespace aax_layout
{
enum Field : int32_t
{
    audioOutputField = 0,
    bufferLengthField = 1,
    processorField = 2,
    bypassField = 3,
    midiInputField = 4,
    midiOutputField = 5
};

/** Size of the bypass value the host delivers on its data-in port. */
constexpr uint32_t bypassPacketSize = 4;

enum MidiNodeType : int32_t
{
    midiNodeInput = 0,
    midiNodeOutput = 1
};

constexpr uint32_t allMidiChannels = 0xFFFFu;
}
