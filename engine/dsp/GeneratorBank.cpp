/*
 * Drives whichever of the seven noise and chaos generators is current. pushShape maps the
 * oscillator's shape onto the Pulse and Brown parameters, or passes the three debug sliders to any
 * other generator. render pulls 64 samples from that generator and scales them to floats. Both
 * find the generator through get(), so with an index outside 0..6 pushShape does nothing and
 * render writes silence.
 */
#include "engine/dsp/GeneratorBank.h"

#include "engine/DebugSwitches.h"
#include "engine/dsp/ControlMath.h"
#include "engine/dsp/VectorOps.h"

namespace talvora
{
namespace
{
    // Scales a 0..1 control to 0..32767, truncating toward zero: 1.0 gives 32767 and 0.5 gives
    // 16383.
    int32_t truncScaled (float v) noexcept { return (int32_t) (v * 32767.0f); }
}

GeneratorBank::GeneratorBank() noexcept
    : generators { &whiteNoise, &pinkNoise, &brownNoise, &pulses, &bellNoise, &cubeMap, &henonMap }
{
    resetAll();
}

ombri::Algo* GeneratorBank::get (int index) noexcept
{
    return index >= 0 && index < numGenerators ? generators[index] : nullptr;
}

void GeneratorBank::resetAll() noexcept
{
    for (auto* g : generators)
        g->reset();
}

void GeneratorBank::pushShape (float shape) noexcept
{
    using ombri::wrap16;
    shape = ControlMath::clampOr (shape, 0.0f, 1.0f, 0.0f);

    switch (current)
    {
        case pulse:
            // Shape 0: the densest one-sample clicks; shape 1: the sparsest, longest.
            pulses.setParam (0, wrap16 (truncScaled (1.0f - shape)));
            // At shape 0.25, parameter 0 gets 24575 and parameter 1 gets 8191.
            pulses.setParam (1, wrap16 (truncScaled (shape)));
            break;

        case brown:
            // Above a shape of about 0.9922 the step wraps to a negative value of
            // nearly the same size: the walk reverses with unchanged spread.
            brownNoise.setParam (0, wrap16 (255 + truncScaled (shape)));
            break;

        default:
            if (auto* g = get (current))
                for (int i = 0; i < 3; ++i)
                {
                    const float slider = ControlMath::clampOr (DebugSwitches::generatorParameters[i], 0.0f, 1.0f, 0.0f);
                    const int16_t value = wrap16 (truncScaled (slider));

                    // Only a value that differs from the last one sent for that slot reaches
                    // setParam, so an unmoved slider costs nothing per block.
                    if (value != cachedParameters[i])
                    {
                        cachedParameters[i] = value;
                        g->setParam (i, value);
                    }
                }
            break;
    }
}

void GeneratorBank::render (float* out) noexcept
{
    auto* g = get (current);

    if (g == nullptr)
    {
        VectorOps::fill (out, 0.0f);
        return;
    }

    for (int i = 0; i < VectorOps::blockSize; ++i)
        out[i] = (float) g->next();

    VectorOps::scale (out, 1.0f / 32768.0f);
}
}
