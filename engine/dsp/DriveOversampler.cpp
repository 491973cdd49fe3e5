/*
 * Builds the drive's oversampling filters once, on the first call to get(). A Kaiser-windowed sinc
 * prototype is divided by its sum, giving the decimator unit DC gain. Each interpolator tap is
 * that value times 8, so the eight phases together sum to 8.
 */
#include "engine/dsp/DriveOversampler.h"

#include <cmath>

namespace talvora
{
double DriveOversampler::besselI0 (double x) noexcept
{
    const double ax = std::abs (x);

    // Below 3.75 a polynomial in (x/3.75)² is used. Above it, a polynomial in 3.75/|x| is scaled
    // by e^|x|/√|x|.
    if (ax < 3.75)
    {
        const double t = (x / 3.75) * (x / 3.75);
        return 1.0 + t * (3.5156229 + t * (3.0899424 + t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813)))));
    }

    const double t = 3.75 / ax;
    return (std::exp (ax) / std::sqrt (ax))
           * (0.39894228 + t * (0.01328592 + t * (0.00225319 + t * (-0.00157565 + t * (0.00916281
              + t * (-0.02057706 + t * (0.02635537 + t * (-0.01647633 + t * 0.00392377))))))));
}

void DriveOversampler::designPrototype (double* h)
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double beta = 6.4;
    // At 8 times the base rate, 0.75π/8 radians per sample is 0.75 of the base rate's Nyquist.
    const double x = 0.75 * pi / factor;
    const double i0Beta = besselI0 (beta);

    for (int k = 0; k < length; ++k)
    {
        // The sinc is centred on k = 32, where 0/0 is replaced by its limit of 1.
        const double offset = x * (k - length / 2);
        const double sinc = k == length / 2 ? 1.0 : std::sin (offset) / offset;

        // The window is centred on 31.9. At k = 0, r ≈ −1.013 makes root negative, so that tap is
        // 0; at k = 63, r ≈ 0.987.
        const double r = (k - 31.9) * 2.0 / (length - 1);
        const double root = 1.0 - r * r;
        double window = root < 0.0 ? 0.0 : besselI0 (beta * std::sqrt (root)) / i0Beta;
        if (! std::isfinite (window))
            window = 0.0;

        h[k] = sinc * window;
    }
}

DriveOversampler::DriveOversampler()
{
    double h[length];
    designPrototype (h);

    double sum = 0.0;
    for (const double tap : h)
        sum += tap;

    for (int k = 0; k < length; ++k)
        down[k] = (float) (h[k] / sum);

    for (int j = 0; j < tapsPerPhase; ++j)
        for (int p = 0; p < factor; ++p)
            up[j][p] = (float) (factor * h[factor * j + p] / sum);
}

const DriveOversampler& DriveOversampler::get()
{
    // Built on the first call; the language makes concurrent first calls wait for it.
    static const DriveOversampler filters;
    return filters;
}
}
