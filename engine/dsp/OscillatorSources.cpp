/*
 * Holds the two oscillators of a voice, a cloud or the engine's master copy, and fans shared calls
 * out to both. setKey turns the key into a note, through the tuning when one is set, and start
 * resets both oscillators at that note. copyFrom takes another copy's settings and, outside
 * settingsCopy mode, its running state, then retargets each gain ramp. render sums the enabled
 * oscillators into the caller's block, each after its own gain ramp.
 */
#include "engine/dsp/OscillatorSources.h"
#include "engine/parameters/TuningTable.h"
#include "engine/dsp/VectorOps.h"

#include <cmath>

namespace talvora
{
void OscillatorSources::setResources (const OscillatorResources& newResources) noexcept
{
    resources = newResources;
    for (auto& oscillator : oscillators)
        oscillator.setResources (resources);
}

void OscillatorSources::setSampleRate (float sampleRate) noexcept
{
    for (auto& oscillator : oscillators)
        oscillator.setSampleRate (sampleRate);
}

OscillatorPair OscillatorSources::getSettings() const noexcept
{
    return { oscillators[0].settings, oscillators[1].settings };
}

void OscillatorSources::setKey (int newKey) noexcept
{
    key = newKey;
    note = (float) newKey;

    // Without a tuning the note is the key number itself, so key 60 gives note 60.
    if (resources.tuning == nullptr)
        return;

    const float frequency = resources.tuning->getTunedFrequency (newKey);
    // A zero, negative or non-finite tuned frequency keeps the key number as the note instead of
    // passing it to frequencyToNote.
    if (frequency > 0.0f && std::isfinite (frequency))
        note = frequencyToNote (frequency);
}

void OscillatorSources::start (float sampleRate, int newKey) noexcept
{
    setKey (newKey);
    for (auto& oscillator : oscillators)
        oscillator.reset (sampleRate, note);
}

void OscillatorSources::copyFrom (const OscillatorSources& source, int mode) noexcept
{
    // A copy built without wavetables adopts the source's resources before it renders what it
    // copies.
    if (resources.wavetables == nullptr && source.resources.wavetables != nullptr)
        setResources (source.resources);

    for (int i = 0; i < numOscillators; ++i)
    {
        auto& oscillator = oscillators[i];
        const auto& from = source.oscillators[i];
        oscillator.settings = from.settings;

        // A settings refresh keeps this copy's running state and lets the level glide to the new
        // gain, while the other modes take the source's state and jump to it.
        if (mode == settingsCopy)
        {
            oscillator.getGainRamp().setTarget (oscillator.getUsableGain(), false);
            continue;
        }

        oscillator.copyRunningStateFrom (from);
        oscillator.getGainRamp().setTarget (oscillator.getUsableGain(), true);
    }
}

void OscillatorSources::setPitchBendRatio (float ratio) noexcept
{
    for (auto& oscillator : oscillators)
        oscillator.pitchBendRatio = ratio;
}

void OscillatorSources::render (float* out, const float* extraPitch, const ModulationBlocks& modulation) noexcept
{
    for (auto& oscillator : oscillators)
    {
        // A disabled oscillator adds nothing, and its gain ramp does not advance.
        if (! oscillator.settings.enabled)
            continue;

        // Each oscillator works in its own cleared buffer, which is added to out only after its
        // gain ramp.
        float* block = oscillator.getOutput();
        VectorOps::fill (block, 0.0f);
        oscillator.computeModulation (note, modulation, extraPitch);
        oscillator.render();
        oscillator.getGainRamp().processMono (block);
        VectorOps::add (out, block);
    }
}

bool OscillatorSources::playsDirac() const noexcept
{
    return oscillators[0].settings.wave == OscillatorWave::dirac || oscillators[1].settings.wave == OscillatorWave::dirac;
}
}
