#include "engine/dsp/VoiceFilter.h"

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
    resetSmoothing = true;
}

void VoiceFilter::applySettings (const VcfSettings& settings) noexcept
{
    for (auto& core : cores)
    {
        core.setMode (settings.type);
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
    cutoff.addScaled ((float) (key - 60), settings.keyTracking);
    cutoff.finish (cutoffState, resetSmoothing, smoothing);
}

void VoiceFilter::process (float** channels) noexcept
{
    LadderCore::processPair (cores[0], channels[0], cores[1], channels[1], cutoff.get());
}
}
