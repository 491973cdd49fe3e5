#pragma once

#include <cmath>
#include <vector>

namespace talvora::test
{
/** length samples of amplitude * sin (2 pi frequency t), starting at phase 0. */
inline std::vector<float> sine (double frequency, double sampleRate, double amplitude, int length)
{
    std::vector<float> out ((size_t) length);
    for (int i = 0; i < length; ++i)
        out[(size_t) i] = (float) (amplitude * std::sin (2.0 * M_PI * frequency * i / sampleRate));
    return out;
}
}
