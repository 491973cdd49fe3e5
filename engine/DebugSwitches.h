#pragma once

#include <atomic>

namespace talvora
{
/** Process-wide diagnostic switches, fixed at these values (nothing in the
    product changes them). The oscillator always smooths its pitch and shape,
    the drive always oversamples and the LFO always swings both ways. */
struct DebugSwitches
{
    static constexpr bool recordVoices = false;
    static constexpr double delaySmoothing = (double) 0.999f;
    static constexpr bool resampleTest = true;
    static constexpr bool avoidReallocating = true;
    static constexpr int numContinuousParams = 3;
    static constexpr float impulseFadeIn = 0.0f;
    static constexpr float generatorParameters[3] = { 0.0f, 0.0f, 0.0f };
    static constexpr bool filterSaturation = false;
    static constexpr bool copyBuffersInChunks = true;
};
}
