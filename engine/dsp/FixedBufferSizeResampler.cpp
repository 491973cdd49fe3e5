#include "engine/dsp/FixedBufferSizeResampler.h"
#include "engine/dsp/CubicInterpolation.h"

#include <cmath>

namespace talvora
{
FixedBufferSizeResampler::FixedBufferSizeResampler()
    : ring (2, ringLength)
{
    ring.clear();
}

void FixedBufferSizeResampler::resetResampler()
{
    ring.clear();
    writeCount = 0;
    readPos = 0.0f;
}

void FixedBufferSizeResampler::renderBlock()
{
    const int start = writeCount & ringMask;
    float* windows[2] = { ring.getWritePointer (0, start), ring.getWritePointer (1, start) };
    juce::FloatVectorOperations::clear (windows[0], 64);
    juce::FloatVectorOperations::clear (windows[1], 64);
    processFixedBlock (windows, 2, 64);
    writeCount += 64;
}

void FixedBufferSizeResampler::process (float** output, const float* rates)
{
    float sum = 0.0f;
    for (int i = 0; i < 64; ++i)
        sum += rates[i];

    const int s = (int) (sum + 0.5f);
    const int rounded = (int) std::nearbyint (readPos);

    const int k = (s - (writeCount - rounded)) / 64 + 1;
    for (int b = 0; b < k; ++b)
        renderBlock();

    // The lead above does not always cover the cubic read's look-ahead at
    // uneven rates: keep rendering until the stream reaches one sample past the
    // last position this call reads. A runaway rate is bounded by the ring.
    const double lastNeeded = std::floor ((double) readPos + (double) sum) + 2.0;
    for (int guard = 0; (double) writeCount <= lastNeeded && guard < ringLength / 64 - 2; ++guard)
        renderBlock();

    float positions[64];
    float p = readPos;
    for (int i = 0; i < 64; ++i)
    {
        positions[i] = p;
        p += rates[i];
    }

    for (int ch = 0; ch < 2; ++ch)
        interpolateCubic (output[ch], ring.getReadPointer (ch), positions, ringMask);

    readPos = p;

    if (writeCount >= 64 * ringLength)
    {
        writeCount -= 32768;
        readPos -= 32768.0f;
    }
}
}
