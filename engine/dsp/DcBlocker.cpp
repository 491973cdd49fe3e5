#include "engine/dsp/DcBlocker.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace talvora
{
namespace
{
inline float flushed (float state) noexcept
{
    return (state < -1.0e-8f || state > 1.0e-8f) ? state : 0.0f;
}
}

void DcBlocker::setSampleRate (float sampleRate) noexcept
{
    if (! (sampleRate > 2.0f * (float) cornerHz))
        return;

    const auto coefficients = juce::IIRCoefficients::makeHighPass ((double) sampleRate, cornerHz);
    for (int i = 0; i < 5; ++i)
        c[i] = coefficients.coefficients[i];

    active = true;
}

void DcBlocker::reset() noexcept
{
    for (auto& state : states)
        state = {};
}

void DcBlocker::process (float** channels) noexcept
{
    if (! active)
        return;

    // Both channels side by side: each sample waits on the one before it, so
    // two independent chains in one loop overlap their latencies.
    float* left = channels[0];
    float* right = channels[1];
    float l1 = states[0].v1, l2 = states[0].v2;
    float r1 = states[1].v1, r2 = states[1].v2;

    for (int i = 0; i < blockSize; ++i)
    {
        const float inL = left[i], inR = right[i];
        const float outL = c[0] * inL + l1;
        const float outR = c[0] * inR + r1;
        left[i] = outL;
        right[i] = outR;
        l1 = c[1] * inL - c[3] * outL + l2;
        r1 = c[1] * inR - c[3] * outR + r2;
        l2 = c[2] * inL - c[4] * outL;
        r2 = c[2] * inR - c[4] * outR;
    }

    storeStates (0, l1, l2);
    storeStates (1, r1, r2);
}

void DcBlocker::processChannel (int channel, float* samples) noexcept
{
    if (! active || channel < 0 || channel >= numChannels)
        return;

    float v1 = states[channel].v1, v2 = states[channel].v2;

    for (int i = 0; i < blockSize; ++i)
    {
        const float in = samples[i];
        const float out = c[0] * in + v1;
        samples[i] = out;
        v1 = c[1] * in - c[3] * out + v2;
        v2 = c[2] * in - c[4] * out;
    }

    storeStates (channel, v1, v2);
}

void DcBlocker::storeStates (int channel, float v1, float v2) noexcept
{
    // Tiny states are flushed so silence does not decay into denormals; a
    // NaN state is flushed too, so one bad block cannot poison the filter.
    states[channel].v1 = flushed (v1);
    states[channel].v2 = flushed (v2);
}
}
