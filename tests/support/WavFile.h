#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace talvora::test
{
/** The samples of a WAV file; an empty buffer when it cannot be read. */
inline juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
    juce::AudioBuffer<float> result;
    if (reader != nullptr)
    {
        result.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&result, 0, result.getNumSamples(), 0, true, true);
    }
    return result;
}
}
