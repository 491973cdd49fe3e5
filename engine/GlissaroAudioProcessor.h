#pragma once

#include "engine/MEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace talvora
{
/** The host-facing shell: owns one engine and forwards every host call to it,
    adding the host-tempo check in front of the audio callback. One stereo
    output bus, no input bus; 128 parameters whose host ids are 0..127. */
class GlissaroAudioProcessor : public juce::AudioProcessor
{
public:
    GlissaroAudioProcessor();
    ~GlissaroAudioProcessor() override;

    const juce::String getName() const override { return "Talvora"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    // The engine renders in single precision only (no double-precision
    // support is claimed): the framework's double-precision calls stay as
    // they are.
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool supportsMPE() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    /** The one program carries the current sound's name (hosts and
        validators expect every program to have one). */
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    MEngine& getEngine() noexcept { return *engine; }

private:
    std::unique_ptr<MEngine> engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlissaroAudioProcessor)
};
}
