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
    for (int channel = 0; channel < numChannels; ++channel)
        processChannel (channel, channels[channel]);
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

    // Tiny states are flushed so silence does not decay into denormals; a
    // NaN state is flushed too, so one bad block cannot poison the filter.
    states[channel].v1 = flushed (v1);
    states[channel].v2 = flushed (v2);
}
}
