// The engine as the standalone program's device callback: the device's start
// prepares it at the device's rate, MIDI from the inputs arrives through the
// MIDI collector, and what reaches the device never leaves [-1, 1], however
// loud the synthesizer is inside.

#include "engine/MEngine.h"
#include "engine/voices/VoiceManager.h"

#include <gtest/gtest.h>

namespace talvora
{
namespace
{
/** A device that is never opened: it only tells its rate and buffer size. */
struct StubDevice : juce::AudioIODevice
{
    StubDevice (double r, int b) : juce::AudioIODevice ("Stub", "Stub"), rate (r), bufferSize (b) {}

    juce::StringArray getOutputChannelNames() override { return { "L", "R" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { rate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { bufferSize }; }
    int getDefaultBufferSize() override { return bufferSize; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    double rate;
    int bufferSize;
};
}

TEST (StandaloneDeviceCallback, PlaysTheInputsNotesAtTheDeviceRateAndClipsAtTheDevice)
{
    MEngine engine (nullptr);
    StubDevice device (48000.0, 256);
    engine.audioDeviceAboutToStart (&device);
    EXPECT_TRUE (engine.prepared);
    EXPECT_EQ (engine.getSampleRate(), 48000.0);
    EXPECT_EQ (engine.blockSize, 256);

    // As loud as the sound gets: a low drive (its dry and driven paths add
    // up, where a high drive clips and scales down), +6 dB, a chord of eight notes.
    engine.setValue (104, 1.0f, 0);
    engine.setValue (105, 10.0f, 0);
    engine.setValue (4, 6.0f, 0);
    for (int note = 48; note < 72; note += 3)
    {
        auto on = juce::MidiMessage::noteOn (1, note, (juce::uint8) 127);
        on.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
        engine.midiCollector.addMessageToQueue (on);   // as a MIDI input thread does
    }

    juce::AudioBuffer<float> output (2, 256);
    const float* const* noInputs = nullptr;
    float peakInside = 0.0f, peakOutside = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        output.clear();
        engine.audioDeviceIOCallbackWithContext (noInputs, 0, output.getArrayOfWritePointers(), 2, 256, {});
        peakInside = juce::jmax (peakInside, engine.outputLevel[0].load(), engine.outputLevel[1].load());
        for (int ch = 0; ch < 2; ++ch)
            peakOutside = juce::jmax (peakOutside, output.getMagnitude (ch, 0, 256));
    }

    EXPECT_EQ (engine.getVoiceManager().getNumSoundingVoices(), 8) << "the collector's notes reached the voices";
    ASSERT_GT (peakInside, 1.0f) << "the sound must clip inside for this test to show anything";
    EXPECT_LE (peakOutside, 1.0f);
    EXPECT_GT (peakOutside, 0.5f);
}
}
