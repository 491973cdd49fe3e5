#pragma once

#include "engine/persistence/ModelFile.h"
#include "engine/parameters/SoundSettings.h"
#include "engine/voices/TalvoraModulation.h"
#include "engine/dsp/DcBlocker.h"
#include "engine/dsp/FixedBufferSizeResampler.h"
#include "engine/dsp/GainRamp.h"
#include "engine/dsp/LadderFilter.h"
#include "engine/dsp/OscillatorSources.h"
#include "engine/dsp/TalvoraSettings.h"

#include <juce_core/juce_core.h>
#include <atomic>
#include <memory>

namespace talvora
{
class DelayNetwork;
class MEngine;

/** One key's delay cloud: its own two oscillators make a mono source that
    passes a DC blocker and the pre-filter into the delay network (32 taps
    and the freeze loop); an output gain ramp and a DC blocker follow.

    A pool cloud is a job of the render pool's worker: it pre-renders the first
    "Talv-Render" milliseconds of the cloud in silence so the cloud sounds
    complete the moment its key is played. A voice cloud takes over a pool
    cloud's state at note start (its delay history copied lazily) and plays on
    live; as a resampler it is read at the speed glide and pitch bend ask for.

    Threads: a pool cloud renders on the worker only while it is queued, and is
    reset on the message thread only while nothing renders it. A voice cloud
    lives on the audio thread and allocates nothing there. */
class MTalvora : public juce::ThreadPoolJob,
                 public FixedBufferSizeResampler
{
public:
    static constexpr int blockSize = 64;

    /** Render-pool states of a cloud. */
    enum JobState { idle = 0, queued = 1, rendered = 2, current = 3 };
    /** copyFrom modes: restart from the engine (0), new note (1), settings
        update while playing (2), legato note (3). */
    enum CopyMode { restartCopy = 0, noteCopy = 1, settingsCopy = 2, legatoCopy = 3 };

    MTalvora (MEngine& engine, int key);
    ~MTalvora() override;

    int getKey() const noexcept { return key; }

    //==========================================================================
    // Pool side (worker thread; reset and rate changes on the message thread)
    /** Resets the cloud to the engine's settings and pre-renders it. A job told
        to stop renders nothing and ends idle, so a skipped or cut-short render
        is never swapped in. */
    juce::ThreadPoolJob::JobStatus runJob() override;
    /** Re-reads the engine's settings (clearing the delay lines while active);
        does nothing once the job is told to stop. */
    void reset();
    /** pitchOnly: only the loop's speed follows "Talv-Time"; otherwise the
        loop length for the key's note, the model's tap times and the stores. */
    void setPitchAndModel (bool pitchOnly);
    /** Takes the cloud settings (mode as in copyFrom), the density with them. */
    void applySettings (const TalvoraSettings& settings, int mode) noexcept;
    /** Number of taps heard and the output gain that keeps the level. */
    void setDensity (int density, bool immediate) noexcept;
    /** The network, gain ramp, DC blockers, filter and oscillators (message
        thread, nothing rendering). */
    void setSampleRate (float rate);
    /** True while any delay store still copies blocks from another cloud. */
    bool anyBlocksMissing() const noexcept;

    std::atomic<int> jobState { idle };
    /** The engine's sound count when the cloud last read the sound. */
    std::atomic<std::uint32_t> soundCount { 0 };
    std::atomic<int> renderRequests { 0 };
    /** A finished render since the last reset: a note playing the cloud
        sounds complete. Set by the worker, cleared by reset. */
    std::atomic<bool> holdsRender { false };
    /** Calls the render off from any thread without a lock (the thread pool's
        own stop signal runs the job's listeners under a lock): a queued render
        is skipped and a running one ends, both idle. Cleared when queued. */
    std::atomic<bool> calledOff { false };

    //==========================================================================
    // Voice side (audio thread)
    /** Restarts (0), takes over a pool cloud (1 new note, 3 legato) or updates
        its settings (2). sound is the engine's sound as the voice copied it:
        its density always counts, and all of it when the pool cloud is null. */
    void copyFrom (const MTalvora* poolCloud, int mode, const SoundSettings& sound) noexcept;
    /** copyFrom for a pool cloud that the voice holds by reference. */
    void takeOver (const MTalvora& source, int mode, const SoundSettings& sound) noexcept;

    /** Message thread, nothing rendering: a voice cloud's delay rings for the
        current rate while on (DelayNetwork::allocateVoiceStores), none while off. */
    void setVoiceStores (bool on, bool loopInUse);

    /** Every delay block counts as present from now on: nothing more is copied. */
    void stopCopying() noexcept;
    bool isCopying() const noexcept { return anyBlocksMissing(); }

    /** The cloud's own pitch ratio (pitch bend when the clouds are not
        resampled): both oscillators and the loop's note follow it. */
    void setPitchRatio (float ratio) noexcept;

    /** The playing voice's normalised Env-1 block (null: the cloud's own). */
    void setVoiceEnv1 (const float* env1) noexcept { voiceEnv1 = env1; }

    /** Adds one 64-sample stereo block played at the per-sample rates; adds
        nothing while the cloud is inactive. */
    void render (float** channels, const float* rates) noexcept;

    /** One block of the cloud; stereoOut is null while pre-rendering. */
    void renderBlock (float** stereoOut) noexcept;

    std::atomic<bool> active { false };

    /** The cloud's LFO, Env-2 and own Env-1: what its oscillators, filters and
        delays (and a voice playing it) are modulated by. */
    TalvoraModulation modulation;

    //==========================================================================
    // What the delay network and the tests read
    const TalvoraSettings& getSettings() const noexcept { return settings; }
    /** This block's LFO, Env-1 (the voice's when one plays the cloud) and Env-2. */
    ModulationBlocks getModulationBlocks() const noexcept { return modulation.getBlocks (voiceEnv1); }
    DelayNetwork& getNetwork() noexcept { return *network; }
    const DelayNetwork& getNetwork() const noexcept { return *network; }
    const GainRamp& getOutputGain() const noexcept { return outputGain; }
    int getWindowPosition() const noexcept { return windowPos; }

    /** Tap paths the density opens: clamp (d, 0, 8) times (1 + clamp (d - 8k, 0, 8))
        for k = 1..3; densities below 1 count as 1. */
    static int pathCount (int density) noexcept;
    /** 1 / sqrt (paths), with the paths halved (at least 1) when windowed; 1 for
        the Dirac source. */
    static float densityGain (int density, bool windowed, bool dirac) noexcept;

protected:
    void processFixedBlock (float** channels, int numChannels, int numSamples) override;

private:
    float getSampleRate() const noexcept;
    bool shouldStopRendering() const noexcept { return shouldExit() || calledOff.load(); }
    /** The freeze loop's length in samples. */
    float getLoopSamples() const noexcept;
    /** The grain length of the windowed source, a multiple of 64, at least 64. */
    int getWindowLength (float loopSamples) const noexcept;
    void applyFeedbackRatio() noexcept;
    void takeOscillators (const OscillatorPair& oscillators, int mode) noexcept;
    void renderSources() noexcept;
    bool preRollWindowed();
    bool preRollPlain();

    MEngine& engine;
    const float* voiceEnv1 = nullptr;
    int key;
    float pitchRatio = 1.0f;
    int windowPos = 0;

    TalvoraSettings settings;
    std::unique_ptr<DelayNetwork> network;
    OscillatorSources sources;
    GainRamp outputGain { 0.0f };
    DcBlocker inputDc, outputDc;
    LadderFilter preFilter;
    float mono[blockSize] = {};
    float playback[2][blockSize] = {};

    JUCE_DECLARE_NON_COPYABLE (MTalvora)
};
}
