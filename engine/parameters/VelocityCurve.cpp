/*
 * Turns a sensitivity into a curve exponent, and a MIDI velocity into a gain using that exponent.
 */
#include "engine/parameters/VelocityCurve.h"

#include <cmath>

namespace talvora
{
float VelocityCurve::exponentFor (float sensitivity) noexcept
{
    const float x = (sensitivity + 100.0f) * 0.005f;
    // Example: sensitivity 50 gives x = 0.75 and k = 1 / (1.5 + 1) = 0.4.
    return x > 0.5f ? 1.0f / ((x - 0.5f) * 6.0f + 1.0f)
                    : (0.5f - x) * 6.0f + 1.0f;
}

void VelocityCurve::build (float sensitivity) noexcept
{
    exponent = exponentFor (std::isfinite (sensitivity) ? sensitivity : 0.0f);
}

float VelocityCurve::operator[] (int velocity) const noexcept
{
    const int v = velocity < 0 ? 0 : (velocity > 127 ? 127 : velocity);
    // Dividing by 128 makes velocity 127 read as 127/128 rather than 1 before the exponent is
    // applied.
    return std::pow ((float) v / 128.0f, exponent);
}
}
