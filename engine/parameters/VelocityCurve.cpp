#include "engine/parameters/VelocityCurve.h"

#include <cmath>

namespace talvora
{
float VelocityCurve::exponentFor (float sensitivity) noexcept
{
    const float x = (sensitivity + 100.0f) * 0.005f;
    return x > 0.5f ? 1.0f / ((x - 0.5f) * 6.0f + 1.0f)
                    : (0.5f - x) * 6.0f + 1.0f;
}

void VelocityCurve::build (float sensitivity) noexcept
{
    const float k = exponentFor (std::isfinite (sensitivity) ? sensitivity : 0.0f);
    for (int i = 0; i < 128; ++i)
        gains[(std::size_t) i] = std::pow ((float) i / 128.0f, k);
}
}
