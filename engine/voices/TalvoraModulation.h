#pragma once

#include "engine/dsp/AdsrEnvelope.h"
#include "engine/dsp/LFO.h"
#include "engine/dsp/ModulationBlocks.h"
#include "engine/dsp/StageEnvelope.h"

#include <array>

namespace talvora
{
class MEngine;

/** The modulation sources of one delay cloud, and so of each cloud slot of a
    voice: the LFO, Env-2 and, for a cloud that no voice plays, its own Env-1
    (the second amplitude envelope and the env1Block it fills).

    Every block the owner renders Env-2, then the LFO (whose rate follows
    Env-1 and Env-2); the oscillators, the voice filter and the cloud read the
    three blocks. Rendered by the thread that renders its owner; allocates
    nothing. */
class TalvoraModulation
{
public:
    static constexpr int blockSize = 64;

    /** engine: the sample rate, the cloud settings and the master LFO and Env-2
        records; may be null (a fixed 44.1 kHz context, default settings). */
    explicit TalvoraModulation (MEngine* engine = nullptr) noexcept;

    TalvoraModulation (const TalvoraModulation&) = delete;
    TalvoraModulation& operator= (const TalvoraModulation&) = delete;

    /** The LFO and Env-2 take their settings from source's, or from the
        engine's LFO record 0 and Env-2 record when source is null, with the
        mode: 0 copy and restart, 1 and 3 copy (running state too), 2 settings
        only. Without an engine and a source nothing changes. */
    void update (const TalvoraModulation* source, int mode) noexcept;
    /** The same from settings records the caller has already copied. */
    void update (const LfoSettings& lfoSettings, const Env2Settings& env2Settings, int mode) noexcept;

    /** One block: Env-2 into env2Block, then the LFO into lfoBlock. voiceEnv1 is
        the playing voice's normalised Env-1; null for a cloud without a voice,
        which uses its own env1Block. */
    void render (const float* voiceEnv1) noexcept;

    /** One block of which only the sources somebody reads are computed; the
        others move on as they would (so they are right when read later) and
        their blocks keep old values. Env-2 is computed for the LFO too while
        the LFO's rate follows it. */
    void render (const float* voiceEnv1, bool lfoRead, bool env2Read) noexcept;

    /** The three blocks as the oscillators and filters read them. */
    ModulationBlocks getBlocks (const float* voiceEnv1) const noexcept;

    float lfoBlock[blockSize] = {};
    float env1Block[blockSize] = {};
    float env2Block[blockSize] = {};

    LFO lfo;
    /** The second one is the amplitude envelope of a cloud without a voice. */
    std::array<AdsrEnvelope, 2> envelopes;
    StageEnvelope env2;

private:
    MEngine* engine = nullptr;
};
}
