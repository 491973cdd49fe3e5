/*
 * Passes sample rate, note resets, mode and resonance to both ladder cores, and builds one
 * smoothed cutoff block per block from the base cutoff plus the modulation sources. process and
 * processTogether then filter with that buffer, so computeCutoff must run before them in each
 * block. processTogether groups voices so their cores run as lanes of one ladder pass.
 */
#include "engine/dsp/VoiceFilter.h"

#include <algorithm>

namespace talvora
{
void VoiceFilter::setSampleRate (float sampleRate) noexcept
{
    for (auto& core : cores)
        core.setSampleRate (sampleRate);
}

void VoiceFilter::startNote() noexcept
{
    for (auto& core : cores)
        core.reset();
    // The next computeCutoff hands this to finish, so smoothing restarts from the note's first
    // value.
    resetSmoothing = true;
}

void VoiceFilter::applySettings (const VcfSettings& settings) noexcept
{
    for (auto& core : cores)
    {
        core.setMode (settings.type);
        // Percent is scaled linearly onto 0..maxResonance; for example, 50% gives half of
        // maxResonance.
        core.setResonance (settings.resonancePercent / 100.0f * LadderCore::maxResonance);
    }
}

void VoiceFilter::computeCutoff (const ModulationBlocks& modulation, const VcfSettings& settings, int velocity, int key) noexcept
{
    cutoff.start (settings.cutoffHz);
    cutoff.addLfo (modulation.lfo, settings.lfoDepth);
    cutoff.addEnvelope (modulation.env1, settings.env1Depth);
    cutoff.addEnvelope (modulation.env2, settings.env2Depth);
    cutoff.addScaled ((float) velocity, settings.velocityDepth);
    // Key 60 adds nothing; key 72 adds 12 times keyTracking.
    cutoff.addScaled ((float) (key - 60), settings.keyTracking);
    cutoff.finish (cutoffState, resetSmoothing, smoothing);
}

void VoiceFilter::process (float** channels) noexcept
{
    LadderCore::processPair (cores[0], channels[0], cores[1], channels[1], cutoff.get());
}

void VoiceFilter::processTogether (VoiceFilter* const* filters, float** const* channels, int count) noexcept
{
    // Each voice takes two lanes, left and right.
    constexpr int voicesPerRun = LadderCore::maxLanes / 2;
    for (int first = 0; first < count; first += voicesPerRun)
    {
        // The last run takes whatever voices remain.
        const int voices = std::min (voicesPerRun, count - first);
        if (voices == 1)
        {
            // One voice alone: its own two chains side by side are quicker.
            filters[first]->process (channels[first]);
            continue;
        }

        LadderCore* cores[LadderCore::maxLanes];
        float* samples[LadderCore::maxLanes];
        const float* cutoffs[LadderCore::maxLanes];
        for (int v = 0; v < voices; ++v)
        {
            VoiceFilter& filter = *filters[first + v];
            for (int ch = 0; ch < 2; ++ch)
            {
                cores[2 * v + ch] = &filter.cores[ch];
                samples[2 * v + ch] = channels[first + v][ch];
                // Both lanes of a voice read the same cutoff buffer.
                cutoffs[2 * v + ch] = filter.cutoff.get();
            }
        }
        LadderCore::processLanes (cores, samples, cutoffs, 2 * voices);
    }
}
}
