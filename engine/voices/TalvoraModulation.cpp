/*
 * Keeps one cloud's LFO and Env-2 in step with another module or with the engine's records, and
 * renders them one block at a time into buffers the voice reads. Env-2 is rendered before the LFO
 * because the LFO takes both envelope blocks as input. getBlocks makes the same Env-1 choice that
 * render passed to the LFO.
 */
#include "engine/voices/TalvoraModulation.h"
#include "engine/MEngine.h"

namespace talvora
{
TalvoraModulation::TalvoraModulation (MEngine* e) noexcept : engine (e)
{
    // The engine is handed to both sources as their signal context.
    const SignalContext* context = e;
    lfo.setContext (context);
    env2.setContext (context);
}

void TalvoraModulation::update (const TalvoraModulation* source, int mode) noexcept
{
    if (source != nullptr)
    {
        lfo.copyFrom (source->lfo, mode);
        env2.copyFrom (source->env2, mode);
    }
    else if (engine != nullptr)
    {
        const auto sound = engine->getSound();
        // sound is a value copy taken once, so the LFO and Env-2 settings come from the same
        // snapshot.
        update (sound.lfo[0], sound.env2, mode);
    }
}

void TalvoraModulation::update (const LfoSettings& lfoSettings, const Env2Settings& env2Settings, int mode) noexcept
{
    lfo.copyFrom (lfoSettings, mode);
    env2.copyFrom (env2Settings, mode);
}

void TalvoraModulation::render (const float* voiceEnv1) noexcept
{
    render (voiceEnv1, true, true);
}

void TalvoraModulation::render (const float* voiceEnv1, bool lfoRead, bool env2Read) noexcept
{
    // A nonzero env2Depth means the LFO reads env2Block, so Env-2 is rendered even when nobody
    // else reads it; skipping would feed the LFO stale values.
    if (env2Read || lfo.getSettings().env2Depth != 0.0f)
        env2.render (env2Block);
    else
        env2.skipBlock();

    // A null voiceEnv1 falls back to env1Block, so a cloud with no voice still gives the LFO an
    // Env-1 block.
    const float* env1 = voiceEnv1 != nullptr ? voiceEnv1 : env1Block;
    if (lfoRead)
        lfo.render (lfoBlock, env1, env2Block);
    else
        lfo.skipBlock (env1, env2Block);
}

ModulationBlocks TalvoraModulation::getBlocks (const float* voiceEnv1) const noexcept
{
    return { lfoBlock, voiceEnv1 != nullptr ? voiceEnv1 : env1Block, env2Block };
}
}
