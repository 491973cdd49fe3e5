#pragma once

#include <array>
#include <cstddef>

namespace talvora
{
/** The velocity response: entry i = (i / 128)^k, with x = (sensitivity + 100) / 200
    and k = 1 / ((x - 0.5) * 6 + 1) above x = 0.5, else (0.5 - x) * 6 + 1.
    Sensitivity -100 gives k = 4, 0 a straight line, +100 gives k = 0.25. */
struct VelocityCurve
{
    std::array<float, 128> gains {};

    explicit VelocityCurve (float sensitivity = 0.0f) noexcept { build (sensitivity); }

    void build (float sensitivity) noexcept;

    float operator[] (int velocity) const noexcept
    {
        return gains[(std::size_t) (velocity < 0 ? 0 : (velocity > 127 ? 127 : velocity))];
    }

    static float exponentFor (float sensitivity) noexcept;
};
}
