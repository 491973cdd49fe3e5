#include "engine/dsp/LadderCore.h"

#include <cmath>

namespace talvora
{
LadderCore::LadderCore() noexcept
{
    setCoefficients (1000.0f, 0.0f);
}

void LadderCore::reset() noexcept
{
    s1 = s2 = s3 = s4 = 0.0f;
}

void LadderCore::setSampleRate (float rate) noexcept
{
    if (rate > 0.0f && std::isfinite (rate))
        sampleRate = rate;
}

void LadderCore::setMode (int newMode) noexcept
{
    if (newMode == mode)
        return;

    mode = newMode;
    reset();

    if (! FilterTypes::isValid (newMode))
        return;

    const auto& row = FilterTypes::rows[newMode];
    tapIn = row.tapIn;
    tap1 = row.tap1;
    tap2 = row.tap2;
    tap3 = row.tap3;
    tap4 = row.tap4;
    inputBoost = row.inputBoost;
}

void LadderCore::setResonance (float newResonance) noexcept
{
    resonance = newResonance > 0.0f ? (newResonance < maxResonance ? newResonance : maxResonance) : 0.0f;
}

void LadderCore::setCoefficients (float cutoffHz, float r) noexcept
{
    float warped = 3.14159265f * cutoffHz / sampleRate;
    warped = warped > 0.0f ? (warped < maxWarpedCutoff ? warped : maxWarpedCutoff) : 0.0f;

    g = std::tan (warped);
    G = g / (1.0f + g);
    G2 = G * G;

    const float k = 4.0f * r;
    feedback = k / (1.0f + g);
    inputScale = 1.0f / (1.0f + k * G2 * G2);
}

float LadderCore::tick (float input) noexcept
{
    const float x = (1.0f + inputBoost * resonance) * input;
    const float sum = G2 * G * s1 + G2 * s2 + G * s3 + s4;
    const float u = saturate ((x - feedback * sum) * inputScale);

    const float y1 = s1 + G * (u - s1);
    s1 = 2.0f * y1 - s1 + 1e-18f;
    const float y2 = s2 + G * (y1 - s2);
    s2 = 2.0f * y2 - s2 + 1e-18f;
    const float y3 = s3 + G * (y2 - s3);
    s3 = 2.0f * y3 - s3 + 1e-18f;
    const float y4 = s4 + G * (y3 - s4);
    s4 = 2.0f * y4 - s4 + 1e-18f;

    return tapIn * u + tap1 * y1 + tap2 * y2 + tap3 * y3 + tap4 * y4;
}

void LadderCore::processBlock (float* samples, const float* cutoffHz) noexcept
{
    for (int start = 0; start < blockSize; start += coefficientInterval)
    {
        setCoefficients (cutoffHz[start], resonance);

        for (int i = start; i < start + coefficientInterval; ++i)
            samples[i] = tick (samples[i]);
    }
}

void LadderCore::processPair (LadderCore& first, float* firstSamples,
                              LadderCore& second, float* secondSamples, const float* cutoffHz) noexcept
{
    for (int start = 0; start < blockSize; start += coefficientInterval)
    {
        first.setCoefficients (cutoffHz[start], first.resonance);
        second.setCoefficients (cutoffHz[start], second.resonance);

        for (int i = start; i < start + coefficientInterval; ++i)
        {
            firstSamples[i] = first.tick (firstSamples[i]);
            secondSamples[i] = second.tick (secondSamples[i]);
        }
    }
}

void LadderCore::copyStatesFrom (const LadderCore& other) noexcept
{
    s1 = other.s1;
    s2 = other.s2;
    s3 = other.s3;
    s4 = other.s4;
}
}
