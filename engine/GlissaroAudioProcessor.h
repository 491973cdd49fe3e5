#pragma once

#include "engine/MEngine.h"
#include "engine/OfflinePaceDetector.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace talvora
{
/** The host-facing shell: owns one engine and forwards every host call to it,
    adding the host-tempo check in front of the audio callback. One stereo
    output bus, no input bus; 128 parameters whose host ids are 0..127.
    A VST2 host that cannot say whether it renders offline is judged by the
    pace of its blocks (OfflinePaceDetector). */
class GlissaroAudioProcessor : public juce::AudioProcessor,
                               public juce::VSTCallbackHandler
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

    // VSTCallbackHandler: the VST2 wrapper hands over the host's callback.
    void handleVstHostCallbackAvailable (std::function<VstHostCallbackType>&& callback) override;
    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32, juce::pointer_sized_int, void*, float) override { return 0; }

    /** The clock the pace of a VST2 host's blocks is measured with (nanoseconds; a steady clock unless a test sets one). */
    void setPaceClock (std::function<std::int64_t()> clock) { paceClock = std::move (clock); }

private:
    /** Whether the coming block is rendered offline by the host's pace: only
        for a VST2 host that answers "unknown" when asked for its process level. */
    bool judgeHostPace (int numSamples);

    std::unique_ptr<MEngine> engine;
    std::function<VstHostCallbackType> hostCallback;
    std::function<std::int64_t()> paceClock;
    OfflinePaceDetector pace;
    /** The host's answer to the process-level question, asked on the first block after prepareToPlay; -1 not yet. */
    std::atomic<int> hostProcessLevel { -1 };
    bool pacing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlissaroAudioProcessor)
};
}
