/*
 * Implements the helpers declared in Spectrum.h: an iterative in-place radix-2 FFT, a magnitude
 * spectrum built on it, and a zero-crossing frequency estimator that needs no FFT.
 */
#include "support/Spectrum.h"

#include <cmath>

namespace talvora::test
{
void fft (std::vector<std::complex<double>>& data)
{
    const size_t n = data.size();

    // Bit-reversal permutation: j holds the reversed index of i, incremented from the top bit
    // down, and swapping only when i < j moves each pair once; for n = 8, i = 1 gives j = 4.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (data[i], data[j]);
    }

    // Butterfly passes over block lengths 2, 4, ... n; w steps through the twiddle factors by
    // repeated multiplication with step.
    for (size_t length = 2; length <= n; length <<= 1)
    {
        const double angle = -2.0 * M_PI / (double) length;
        const std::complex<double> step (std::cos (angle), std::sin (angle));

        for (size_t start = 0; start < n; start += length)
        {
            std::complex<double> w (1.0, 0.0);
            for (size_t k = 0; k < length / 2; ++k)
            {
                const auto a = data[start + k];
                const auto b = data[start + k + length / 2] * w;
                data[start + k] = a + b;
                data[start + k + length / 2] = a - b;
                w *= step;
            }
        }
    }
}

std::vector<double> magnitudeSpectrum (const float* samples, int n)
{
    std::vector<std::complex<double>> data ((size_t) n);
    for (int i = 0; i < n; ++i)
        data[(size_t) i] = samples[i];

    fft (data);

    // Bins 0 to n/2 are enough for real input; with the 2/n scale the DC and Nyquist bins read
    // double their amplitude.
    std::vector<double> magnitudes ((size_t) n / 2 + 1);
    for (size_t k = 0; k < magnitudes.size(); ++k)
        magnitudes[k] = std::abs (data[k]) * 2.0 / n;
    return magnitudes;
}

double estimateFrequency (const std::vector<float>& samples, double sampleRate, int skip)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (size_t i = (size_t) skip + 1; i < samples.size(); ++i)
    {
        const double a = samples[i - 1], b = samples[i];
        if (a > 0.0 && b <= 0.0)
        {
            // a / (a - b) is where the line between the two samples crosses zero; a = 0.3, b =
            // -0.1 gives t = i - 1 + 0.75.
            const double t = (double) (i - 1) + a / (a - b);
            if (crossings == 0)
                first = t;
            last = t;
            ++crossings;
        }
    }

    if (crossings < 2)
        return 0.0;

    // crossings - 1 whole periods lie between the first and last crossing; 11 crossings 1000
    // samples apart at 48000 Hz give 480 Hz.
    return sampleRate * (crossings - 1) / (last - first);
}
}
