#pragma once

namespace talvora
{
/** The drive's 8x oversampling filters, designed once: a 64-tap Kaiser-
    windowed sinc low-pass (cutoff 0.75 of the base rate's Nyquist, beta 6.4)
    used as an 8-phase interpolator and as the decimator. Together they delay
    the signal by 8 base-rate samples. */
struct DriveOversampler
{
    static constexpr int factor = 8;
    static constexpr int length = 64;
    static constexpr int tapsPerPhase = length / factor;
    static constexpr int latency = 8;

    /** up[j][p] = 8 h[8 j + p] / sum (h): tap j (0 = newest input) of phase p. */
    float up[tapsPerPhase][factor];
    /** down[k] = h[k] / sum (h), k = 0 for the newest oversampled value. */
    float down[length];

    static const DriveOversampler& get();

    /** The windowed-sinc prototype, unnormalised. */
    static void designPrototype (double* h);

    /** Modified Bessel function of order 0 (Abramowitz and Stegun 9.8.1/9.8.2). */
    static double besselI0 (double x) noexcept;

private:
    DriveOversampler();
};
}
