/*
 * Turns the settings and the modulation blocks into one 64-sample block of sound.
 * computeModulation fills the per-sample pitch and shape buffers from the base note, the bend,
 * coarse, fine and the scaled LFO and envelope blocks. It also runs any restart that reset left
 * pending. render then smooths toward those buffers and passes them, by wave, to the wavetable
 * oscillator, the generator bank or the Dirac source. computeModulation must therefore run before
 * render in each block.
 */
#include "engine/dsp/Oscillator.h"
#include "engine/dsp/ControlMath.h"
#include "engine/dsp/VectorOps.h"
#include "engine/dsp/WavetableBank.h"

#include <algorithm>
#include <cmath>

namespace talvora
{
namespace
{
using ControlMath::clampOr;

// A modulated pitch stays within notes 12..132; the stored level stays within 0..10.
constexpr float lowestModulatedNote = 12.0f;
constexpr float highestModulatedNote = 132.0f;
constexpr float maxGain = 10.0f;

/** dst += block * depth, skipped for a missing block or a zero depth. */
void addScaled (float* dst, float* work, const float* block, float depth) noexcept
{
    // A null block counts as zeros, so skipping it adds the same as adding nothing.
    if (block == nullptr || depth == 0.0f)
        return;

    // The input block is const, so the scaled copy goes through the work scratch buffer.
    VectorOps::copyScaled (work, block, depth);
    VectorOps::add (dst, work);
}
}

Oscillator::Oscillator() noexcept
{
    wavetable.reset (sampleRate);
}

void Oscillator::setResources (const OscillatorResources& newResources) noexcept
{
    resources = newResources;
    // The Dirac source is rebound on every change of resources, so it follows the engine's factory
    // samples.
    dirac.setSamples (resources.factorySamples);
}

void Oscillator::setSampleRate (float newSampleRate) noexcept
{
    sampleRate = (float) ControlMath::validSampleRate (newSampleRate);
    wavetable.setSampleRate (sampleRate);
    // For example, 48000 Hz gives the level ramp 48 samples per ms.
    gainRamp.samplesPerMs = sampleRate / 1000.0f;
}

float Oscillator::getUsableGain() const noexcept
{
    return clampOr (settings.gain, 0.0f, maxGain, 0.0f);
}

float Oscillator::getUsableShape() const noexcept
{
    // Shape is stored in percent; 50 becomes 0.5.
    return clampOr (settings.shape, 0.0f, 100.0f, 0.0f) / 100.0f;
}

void Oscillator::reset (float newSampleRate, float newNote) noexcept
{
    // Only coarse and the Env-1 depth survive the reset; every other setting returns to its
    // default.
    const float keptCoarse = settings.coarse;
    const float keptEnv1Depth = settings.env1Depth;
    settings = OscillatorSettings {};
    settings.coarse = keptCoarse;
    settings.env1Depth = keptEnv1Depth;
    // The first computeModulation sees this flag and calls restart with that block's first pitch.
    restartPending = true;

    setSampleRate (newSampleRate);
    wavetable.reset (sampleRate);
    dirac.restart();

    note = newNote;
    shapeNow = getUsableShape();
    gainRamp.setTarget (getUsableGain(), true);
}

void Oscillator::restart (float newNote) noexcept
{
    // computeModulation has already cleared the flag, so a disabled oscillator drops its restart
    // and keeps its old smoother state.
    if (! settings.enabled)
        return;

    note = newNote;
    // Starting the smoother at the block's first shape means the shape does not glide from a stale
    // value.
    shapeNow = shapeBuffer[0];
    generators.resetAll();
    dirac.restart();
    gainRamp.setTarget (getUsableGain(), true);
}

void Oscillator::computeModulation (float baseNote, const ModulationBlocks& modulation, const float* extraPitch) noexcept
{
    // A non-positive or non-finite bend counts as 1 (no shift). A ratio of 2 adds 12 semitones.
    // With base 60, coarse 7 and fine 50, x comes to 67.5.
    const float bend = pitchBendRatio > 0.0f && std::isfinite (pitchBendRatio) ? pitchBendRatio : 1.0f;
    const float x = baseNote + 12.0f * std::log2 (bend)
                  + clampOr (settings.coarse, -24.0f, 24.0f, 0.0f)
                  + clampOr (settings.fine, -100.0f, 100.0f, 0.0f) / 100.0f;

    // Depths are in semitones: LFO 0..12, Env-1 -24..24, Env-2 -48..48.
    const float lfoDepth = clampOr (settings.lfoDepth, 0.0f, 12.0f, 0.0f);
    const float env1Depth = clampOr (settings.env1Depth, -24.0f, 24.0f, 0.0f);
    const float env2Depth = clampOr (settings.env2Depth, -48.0f, 48.0f, 0.0f);

    VectorOps::fill (pitch, x);
    if (settings.pitchMod)
    {
        addScaled (pitch, work, modulation.lfo, lfoDepth);
        addScaled (pitch, work, modulation.env1, env1Depth);
        addScaled (pitch, work, modulation.env2, env2Depth);
        // The clamp applies only with pitchMod on, so an unmodulated pitch is not limited to
        // 12..132.
        VectorOps::copyClamped (pitch, pitch, lowestModulatedNote, highestModulatedNote);
    }

    VectorOps::fill (shapeBuffer, getUsableShape());
    if (settings.shapeMod)
    {
        // Each depth is divided by its maximum, so a full depth and a block value of 1 move the
        // shape by 1. An LFO depth of 6 moves it by 0.5.
        addScaled (shapeBuffer, work, modulation.lfo, lfoDepth / 12.0f);
        addScaled (shapeBuffer, work, modulation.env1, env1Depth / 24.0f);
        addScaled (shapeBuffer, work, modulation.env2, env2Depth / 48.0f);
        VectorOps::copyClamped (shapeBuffer, shapeBuffer, 0.0f, 1.0f);
    }

    // Glide is added after the clamp, so it can carry the pitch beyond 12..132.
    if (extraPitch != nullptr)
        VectorOps::add (pitch, extraPitch);

    // The restart runs after glide, so the smoothers start at the full pitch the block begins
    // with.
    if (restartPending)
    {
        restartPending = false;
        restart (pitch[0]);
    }
}

void Oscillator::render() noexcept
{
    // note and shapeNow carry the smoother state from block to block, each moving toward its
    // buffer with coefficient smoothing.
    VectorOps::smoothPair (note, pitch, shapeNow, shapeBuffer, smoothing);

    const int wave = settings.wave;

    if (wave >= OscillatorWave::sine && wave <= OscillatorWave::saw)
    {
        const auto* bank = resources.wavetables;
        // A missing or unbuilt bank gives the wavetable oscillator a null table.
        wavetable.setWavetable (bank != nullptr && bank->isBuilt() ? &bank->getWavetable (wave) : nullptr);
        wavetable.render (pitch, shapeBuffer, output);
    }
    else if (wave > OscillatorWave::saw && wave < OscillatorWave::dirac)
    {
        generators.setCurrent (wave - 4);
        // The generators take only the block's first shape value, not the per-sample buffer.
        generators.pushShape (shapeBuffer[0]);
        generators.render (output);
    }
    else if (wave == OscillatorWave::dirac)
    {
        dirac.render (output);
    }
    // 12 (Off) and any stored value outside 0..12 render nothing.
}

void Oscillator::copyRunningStateFrom (const Oscillator& other) noexcept
{
    // Settings, resources, generators and the ramp's level are not copied. Only the ramp's rate is
    // taken over.
    wavetable = other.wavetable;
    dirac = other.dirac;
    // The Dirac source keeps this oscillator's own factory samples when it has any, and otherwise
    // falls back to the other's.
    dirac.setSamples (resources.factorySamples != nullptr ? resources.factorySamples : other.resources.factorySamples);
    note = other.note;
    shapeNow = other.shapeNow;
    sampleRate = other.sampleRate;
    gainRamp.samplesPerMs = other.gainRamp.samplesPerMs;
    std::copy (other.pitch, other.pitch + blockSize, pitch);
    std::copy (other.shapeBuffer, other.shapeBuffer + blockSize, shapeBuffer);
    std::copy (other.output, other.output + blockSize, output);
}
}
