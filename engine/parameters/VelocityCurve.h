#pragma once

namespace talvora
{
/** The velocity response: gain (v / 128)^k for velocity v, with
    x = (sensitivity + 100) / 200 and k = 1 / ((x - 0.5) * 6 + 1) above
    x = 0.5, else (0.5 - x) * 6 + 1. Sensitivity -100 gives k = 4, 0 a
    straight line, +100 gives k = 0.25. Only the exponent is kept: a voice
    works out its one gain when its note starts, and writing the
    sensitivity costs no more than writing any other value. */
struct VelocityCurve
{
    float exponent = 1.0f;

    explicit VelocityCurve (float sensitivity = 0.0f) noexcept { build (sensitivity); }

    void build (float sensitivity) noexcept;

    /** The gain of a velocity; one outside 0..127 counts as the nearest end. */
    float operator[] (int velocity) const noexcept;

    static float exponentFor (float sensitivity) noexcept;
};
}
