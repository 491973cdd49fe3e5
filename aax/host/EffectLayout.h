#pragma once

#include <cstdint>

/*  Numbers the host and the plug-in agree on for the one processing
    component: the field number of each port, the MIDI node kinds, the
    channel mask meaning every channel, and the stem formats of the audio
    input and output. The processing side reads its ports by these field
    numbers. */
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

/** The effect properties that give the input and output stem formats. */
enum StemFormatProperty : uint32_t
{
    inputStemFormatProperty = 51,
    outputStemFormatProperty = 52
};

/** A stem format: the channel layout in the upper 16 bits, the number of
    channels in the lower 16; layouts up to 12 are known to every host. */
constexpr int32_t stemFormat (uint32_t layout, uint32_t channels)
{
    return int32_t ((layout << 16) | channels);
}

constexpr int32_t noStem = int32_t (0xFFFF0000u);
constexpr int32_t stereoStem = stemFormat (2, 2);
}
