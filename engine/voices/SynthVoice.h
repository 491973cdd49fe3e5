#pragma once

#include "engine/clouds/MTalvora.h"
#include "engine/parameters/SoundSettings.h"
#include "engine/dsp/AdsrEnvelope.h"
#include "engine/dsp/GainRamp.h"
#include "engine/dsp/GlideRamp.h"
#include "engine/dsp/OscillatorSources.h"
#include "engine/dsp/VoiceFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <atomic>
#include <memory>

namespace talvora
{
class MEngine;
class VoiceRecorder;

/** Plays one note: the key's delay cloud (through two cloud slots, so a
    retriggered note cross-fades from the old cloud to the new one) and the
    classic path of two oscillators, both through the voice filter and shaped
    by the amplitude envelope.

    Everything runs on the audio thread except construction, deletion, the
    sample-rate change and attaching a recorder. */
class SynthVoice
{
public:
    static constexpr int blockSize = 64;

    SynthVoice (MEngine& engine, int index);
    ~SynthVoice();

    /** False, with the voice unchanged, when the key is outside the keyboard
        range or has no playable cloud at this moment. */
    bool startNote (const juce::MidiMessage& note, bool retrigger) noexcept;

    /** Adds the next 64-sample block to two zeroed channels; an idle voice
        leaves them untouched. */
    void render (float** channels, int numChannels, int numSamples = blockSize) noexcept;

    /** render() in steps, so the voice manager can filter several voices
        together: beginRender renders up to the voice filter (false: nothing
        more to do), getPendingFilter names the filter still to run over which
        channels (null when none), finishRender completes the block. The
        channels must stay in place until finishRender. */
    bool beginRender (float** channels, int numChannels) noexcept;
    VoiceFilter* getPendingFilter (float**& channels) noexcept;
    void finishRender() noexcept;

    /** Note-off: the amplitude envelope enters its release. */
    void release() noexcept;
    /** Silences the voice at once, without a release phase. */
    void stopNow() noexcept;

    /** Also resizes the delay rings the voice holds for the new rate. */
    void setSampleRate (double rate);
    /** Message thread, audio held busy: both cloud slots play (or not) the
        delay clouds, and hold delay rings only while they do. Unless frozen,
        a silent voice gives back the pages its loop rings have written (a
        sounding one may still play a loop). */
    void setTalvoraActive (bool on, bool frozen);

    /** True while the voice still copies delay blocks from a pool cloud. */
    bool isCopyingCloud() const noexcept;
    /** True while the voice plays a key whose cloud was not rendered yet when
        the note started: it takes the cloud at its first block after the key's
        render is swapped in, and copies nothing more from the cloud it has. */
    bool isAwaitingCloud() const noexcept { return awaitingCloud && active.load() != 0; }
    bool isSounding() const noexcept { return active.load() != 0 || crossfadeBlocks.load() > 0; }
    /** Nothing to render: silent and no delayed tail pending. */
    bool isIdle() const noexcept { return ! isSounding() && startOffset == 0; }
    int getKey() const noexcept { return noteOn.getNoteNumber(); }
    int getChannel() const noexcept { return noteOn.getChannel(); }
    int getIndex() const noexcept { return index; }

    /** Diagnostic recorder, attached and detached on the message thread while
        the engine is busy. */
    void setRecorder (std::unique_ptr<VoiceRecorder> recorder);

    // State read by the voice manager and the tests.
    std::atomic<int> active { 0 };
    std::atomic<int> crossfadeBlocks { 0 };
    std::atomic<int> parametersChanged { 0 };
    bool releasing = false;
    int startOffset = 0;
    int currentSlot = 0;
    float pitchBendRatio = 1.0f;
    float velocityLevel = 1.0f;
    /** The velocity settings velocityLevel was worked out from. */
    VelocitySettings levelSettings {};
    const AdsrEnvelope& getAmplitude() const noexcept { return amplitude; }
    const GainRamp& getSlotRamp (int slot) const noexcept { return slotRamps[(size_t) slot]; }
    const MTalvora& getCloudSlot (int slot) const noexcept { return *cloudSlots[(size_t) slot]; }
    const OscillatorSources& getOscillators() const noexcept { return oscillators; }

    /** The glide's start interval: previous key - key, kept within one octave
        of its pitch class when it is wider than 12 semitones. */
    static int foldGlideInterval (int interval) noexcept;
    /** Frequency ratio of the pitch wheel (0..16383, 8192 = centre) at the given depth in semitones. */
    static float pitchBendRatioFor (int wheel, float depthSemitones) noexcept;
    /** 1 - b + b * curve[velocity] with b = velocity amount / 100. */
    static float velocityLevelFor (int velocity, const VelocitySettings& settings) noexcept;

    /** The engine values a voice copies at note start and at every refresh. */
    struct Settings
    {
        MixSettings mix;
        VcfSettings vcf;
        float velocityAmount = 100.0f;
        float glideMs = 0.0f;
    };
    const Settings& getSettings() const noexcept { return settings; }

private:
    enum SetUpMode { freshStart = 1, refresh = 2, retriggerStart = 3 };

    void setUpNote (int mode, const MTalvora* cloud) noexcept;
    void applyPitchBend() noexcept;
    /** The block up to the voice filter, then the rest: into blockChannels. */
    void beginBlock() noexcept;
    void finishBlock() noexcept;
    void renderClassic (float** channels, const ModulationBlocks& modulation) noexcept;
    /** Whether the cloud slot, the oscillators or the voice filter read the
        LFO and Env-2 in this block. */
    void findModulationReaders (const MTalvora& slot, bool& lfoRead, bool& env2Read) const noexcept;
    void takeOscillatorSettings (int mode, const OscillatorPair& settingsPair) noexcept;
    void takeEnvelopeChanges() noexcept;
    /** The wet path rises from silence over 10 ms, as a fresh note's cloud does. */
    void fadeInCloud (float wet) noexcept;
    /** The key's cloud, once rendered, for a note that started without it. */
    void takeRenderedCloud() noexcept;
    /** The other cloud slot becomes current: it fades in over ms while the
        current one fades out and copies nothing more. */
    void crossfadeToOtherSlot (float ms) noexcept;
    void endNote() noexcept;

    MEngine& engine;
    const int index;
    std::array<std::unique_ptr<MTalvora>, 2> cloudSlots;
    std::unique_ptr<VoiceRecorder> recorder;
    juce::MidiMessage noteOn;
    Settings settings;
    double sampleRate = 44100.0;
    bool cloudsOn = false, frozenClouds = false;
    bool awaitingCloud = false;
    int pitchWheel = 8192;
    int velocity = 0;
    /** The Env-1 change count (of the engine's published sound) this voice has taken. */
    uint32_t envelopeChangesSeen = 0;

    OscillatorSources oscillators;
    VoiceFilter filter;
    GainRamp dryRamp { 0.5f }, wetRamp { 0.5f };
    std::array<GainRamp, 2> slotRamps { GainRamp { 1.0f }, GainRamp { 0.0f } };
    AdsrEnvelope amplitude;

    GlideRamp glide;

    float delayBlock[2][blockSize] = {};
    /** Between beginRender and finishRender: where the voice adds its block
        (outChannels), where the block renders (blockChannels: the same, or
        delayBlock while the voice sounds late), and what is left to do. */
    float* outChannels[2] = {};
    float* blockChannels[2] = {};
    bool blockStarted = false, filterPending = false;
    /** Samples of this block that finishRender copies out after the late tail (0: not late). */
    int lateHead = 0;
    float classicBlock[blockSize] = {};
    float glideBlock[blockSize] = {};
    float amplitudeBlock[blockSize] = {};
    float env1Block[blockSize] = {};
    float rates[2][blockSize] = {};
    float slotBlocks[2][2][blockSize] = {};
};
}
