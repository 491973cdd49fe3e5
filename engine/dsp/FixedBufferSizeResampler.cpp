#include "engine/dsp/FixedBufferSizeResampler.h"
#include "engine/dsp/CubicInterpolation.h"

#include <algorithm>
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
    int unitSteps = 0;
    for (int i = 0; i < 64; ++i)
    {
        positions[i] = p;
        p += rates[i];
        unitSteps += rates[i] == 1.0f ? 1 : 0;
    }

    if (unitSteps == 64 && readPos == std::floor (readPos))
    {
        // Whole positions read at speed 1: the cubic read at a fraction of 0
        // is the sample before each position itself, so copy the samples.
        const int first = ((int) readPos - 1) & ringMask;
        const int head = std::min (64, ringLength - first);
        for (int ch = 0; ch < 2; ++ch)
        {
            const float* src = ring.getReadPointer (ch);
            std::copy (src + first, src + first + head, output[ch]);
            std::copy (src, src + (64 - head), output[ch] + head);
        }
    }
    else
    {
        for (int ch = 0; ch < 2; ++ch)
            interpolateCubic (output[ch], ring.getReadPointer (ch), positions, ringMask);
    }

    readPos = p;

    if (writeCount >= 64 * ringLength)
    {
        writeCount -= 32768;
        readPos -= 32768.0f;
    }
}
}
