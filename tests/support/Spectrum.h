#pragma once

#include <complex>
#include <vector>

namespace talvora::test
{
/** In-place radix-2 FFT; the size must be a power of two. */
void fft (std::vector<std::complex<double>>& data);

/** Magnitudes of bins 0..n/2 of a real signal (n a power of two), no window,
    scaled so that a full-period sine of amplitude a shows a in its bin. */
std::vector<double> magnitudeSpectrum (const float* samples, int n);

/** Frequency from the falling zero crossings of a signal, each located by
    linear interpolation; the mean period over all crossings after `skip`
    samples. Returns 0 when fewer than two crossings are found. */
double estimateFrequency (const std::vector<float>& samples, double sampleRate, int skip = 0);
}
