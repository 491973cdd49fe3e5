/*
 * Produces a glide's pitch offset block by block. start() turns a signed distance and the glide
 * time into a whole-block sample count, an exponential rate and a linear step. render() advances
 * both curves per sample, blends them by the global curve and counts down to 0.
 */
#include "engine/dsp/GlideRamp.h"

#include "engine/GlobalSettings.h"
#include "engine/dsp/ControlMath.h"
#include "engine/dsp/VectorOps.h"

#include <cmath>

namespace talvora
{
void GlideRamp::setSampleRate (double newSampleRate) noexcept
{
    sampleRate = (float) ControlMath::validSampleRate (newSampleRate);
}

void GlideRamp::start (float semitones) noexcept
{
    constexpr int n = VectorOps::blockSize;

    // The negated comparison also catches NaN, so tiny, NaN or infinite distances all end a
    // running glide.
    if (! (std::abs (semitones) >= 1.0e-5f) || ! std::isfinite (semitones))
    {
        remainingSamples = 0;
        return;
    }

    upward = semitones >= 0.0f;
    const float d = std::abs (semitones);
    expValue = linearValue = d;

    const float ms = ControlMath::clampOr (glideMs, 0.0f, 1.0e7f, 0.0f);
    // Rounded down to whole blocks: 4410 samples become 68 * 64 = 4352, and a glide shorter than
    // one block gets no samples.
    remainingSamples = ControlMath::msToSamples (sampleRate, ms) / n * n;

    expRate = ControlMath::logRampRate (0.001f, d + 0.001f, remainingSamples);
    linearIncrement = remainingSamples > 0 ? -d / (float) remainingSamples : 0.0f;
}

void GlideRamp::render (float* out) noexcept
{
    constexpr int n = VectorOps::blockSize;

    if (remainingSamples < 1)
    {
        VectorOps::fill (out, 0.0f);
        return;
    }

    const float curve = ControlMath::clampOr (GlobalSettings::portamentoCurve.load (std::memory_order_relaxed),
                                              0.0f, 100.0f, 100.0f);
    const float k = curve / 100.0f;

    for (int i = 0; i < n; ++i)
    {
        // A curve of 100 gives the exponential alone, 0 the straight line, and 50 the mean of the
        // two.
        out[i] = (expValue - 0.001f) * k + (1.0f - k) * linearValue;
        expValue *= 1.0f + expRate;
        linearValue += linearIncrement;
    }

    if (! upward)
        VectorOps::scale (out, -1.0f);

    remainingSamples -= n;
    if (remainingSamples <= 0)
    {
        remainingSamples = 0;
        expValue = linearValue = 0.0f;
    }
}
}
