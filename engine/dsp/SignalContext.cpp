/*
 * Helpers that read a possibly null SignalContext, falling back to 44100 Hz and to no silent
 * blocks.
 */
#include "engine/dsp/SignalContext.h"

#include "engine/dsp/ControlMath.h"

namespace talvora
{
double sampleRateOf (const SignalContext* context) noexcept
{
    return ControlMath::validSampleRate (context != nullptr ? context->getSampleRate() : 44100.0);
}

int earlySilentBlocks (const SignalContext* context, float earlyPercent) noexcept
{
    if (context == nullptr || ! context->isTalvoraActive())
        return 0;

    const double renderMs = ControlMath::clampOr (context->getRenderMs(), 0.0f, 1.0e7f, 0.0f);
    const double early = ControlMath::clampOr (earlyPercent, 0.0f, 100.0f, 100.0f);
    const double silentMs = renderMs * (1.0 - early / 100.0);

    // Example: render 5000 ms at early 80 % leaves 1000 ms of silence, which at 48000 Hz is 48000
    // samples, or 750 blocks.
    return ControlMath::msToSamples (sampleRateOf (context), silentMs) / 64;
}
}
