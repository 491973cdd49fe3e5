#pragma once

#include "engine/dsp/CutoffBuffer.h"
#include "engine/dsp/LadderCore.h"
#include "engine/dsp/ModulationBlocks.h"
#include "engine/dsp/TalvoraSettings.h"

namespace talvora
{
/** A delay cloud's pre-filter: one ladder core on the mono source, its cutoff
    ("Talv-Cutoff") modulated by the cloud's LFO and Env-2. */
class LadderFilter
{
public:
    /** Follows the engine's sample rate with the cloud's other rate-dependent parts. */
    void setSampleRate (float sampleRate) noexcept { core.setSampleRate (sampleRate); }

    /** The cutoff smoothing restarts from the next block's first value. */
    void restartSmoothing() noexcept { resetSmoothing = true; }
    /** The poles start from silence. */
    void clearPoles() noexcept { core.reset(); }

    /** Filters 64 samples in place; nothing unless "Talv-Filter Active" is on. */
    void process (float* mono, const TalvoraSettings& settings, const ModulationBlocks& modulation) noexcept;

    /** Takes another pre-filter's pole states and cutoff smoothing (a voice's
        cloud taking over a pool cloud). */
    void copyStateFrom (const LadderFilter& other) noexcept;

    const LadderCore& getCore() const noexcept { return core; }
    const float* getCutoff() const noexcept { return cutoff.get(); }

    static constexpr float smoothing = 0.91f;

private:
    LadderCore core;
    CutoffBuffer cutoff;
    float cutoffState = 127.0f;
    bool resetSmoothing = false;
};
}
