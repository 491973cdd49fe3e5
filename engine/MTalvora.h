#pragma once

#include "engine/dsp/FixedBufferSizeResampler.h"

#include <juce_core/juce_core.h>
#include "engine/TalvoraModulation.h"

#include <atomic>

namespace talvora
{
class MEngine;

/** One key's delay cloud.

    A pool cloud is a job of the render pool's worker: it pre-renders the first
    "Talv-Render" milliseconds of the cloud in silence so the cloud sounds
    complete the moment its key is played. A voice cloud takes over a pool
    cloud's state at note start and plays on live; as a resampler it is read
    at the speed glide and pitch bend ask for. */
class MTalvora : public juce::ThreadPoolJob,
                 public FixedBufferSizeResampler
{
public:
    /** Render-pool states of a cloud. */
    enum JobState { idle = 0, queued = 1, rendered = 2, current = 3 };

    MTalvora (MEngine& engine, int key);
    ~MTalvora() override;

    int getKey() const noexcept { return key; }

    //==========================================================================
    // Pool side (worker and message thread)
    juce::ThreadPoolJob::JobStatus runJob() override;
    /** Re-reads the engine's settings; does nothing once the job is told to stop. */
    void reset();
    /** True while any delay store still copies blocks from another cloud. */
    bool anyBlocksMissing() const noexcept;

    std::atomic<int> jobState { idle };
    std::atomic<int> renderRequests { 0 };

    //==========================================================================
    // Voice side (audio thread)
    /** Takes over the key and state of a pool cloud (1 fresh note, 3 retrigger). */
    void takeOver (const MTalvora& source, int mode) noexcept;

    /** Every delay block counts as present from now on: nothing more is copied. */
    void stopCopying() noexcept { copying.store (false); }
    bool isCopying() const noexcept { return copying.load(); }

    /** The cloud's own pitch ratio (pitch bend when the clouds are not resampled). */
    void setPitchRatio (float ratio) noexcept { pitchRatio = ratio; }
    float getPitchRatio() const noexcept { return pitchRatio; }

    /** Adds one 64-sample stereo block played at the per-sample rates; adds
        nothing while the cloud is inactive. */
    void render (float** channels, const float* rates) noexcept;

    std::atomic<bool> active { false };

    /** The cloud's LFO, Env-2 and own Env-1: what its oscillators, filters and
        delays (and a voice playing it) are modulated by. */
    TalvoraModulation modulation;

protected:
    void processFixedBlock (float** channels, int numChannels, int numSamples) override;

private:
    MEngine& engine;
    int key;
    float pitchRatio = 1.0f;
    std::atomic<bool> copying { false };
};
}
