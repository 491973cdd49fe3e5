/*
 * Per block, builds the cloud's cutoff buffer from the base cutoff plus LFO and Env-2 modulation
 * and smooths it with the kept state. It then sets resonance and mode and filters in place.
 */
#include "engine/dsp/LadderFilter.h"

namespace talvora
{
void LadderFilter::process (float* mono, const TalvoraSettings& settings, const ModulationBlocks& modulation) noexcept
{
    if (! settings.filterActive)
        return;

    cutoff.start (settings.cutoffHz);
    cutoff.addLfo (modulation.lfo, settings.filterModLfo);
    cutoff.addEnvelope (modulation.env2, settings.filterModEnv2);
    cutoff.finish (cutoffState, resetSmoothing, smoothing);

    // 50 % gives a resonance of 0.55.
    core.setResonance (settings.resonancePercent / 100.0f * LadderCore::maxResonance);
    core.setMode (settings.filterType);
    core.processBlock (mono, cutoff.get());
}

void LadderFilter::copyStateFrom (const LadderFilter& other) noexcept
{
    core.copyStatesFrom (other.core);
    cutoffState = other.cutoffState;
    resetSmoothing = other.resetSmoothing;
}
}
