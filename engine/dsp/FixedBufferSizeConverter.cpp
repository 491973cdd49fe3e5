/*
 * Adapts host buffers of any length to fixed 64-sample stereo renders through a ring. prepare
 * sizes the ring and resets the positions, process cuts the host buffer into slices, and each
 * slice renders just enough whole blocks ahead of readPos before copying the slice out. pending
 * counts rendered samples not yet handed out.
 */
#include "engine/dsp/FixedBufferSizeConverter.h"

namespace talvora
{
void FixedBufferSizeConverter::prepare (int maximumBlockSize)
{
    if (block.getNumChannels() != 2 || block.getNumSamples() != fixedBlockSize)
        block.setSize (2, fixedBlockSize);

    blockSize = fixedBlockSize;
    maximumBlock = juce::jmax (0, maximumBlockSize);
    // The ring holds the largest slice plus four blocks and stays a multiple of 64, so a block at
    // writePos never straddles the ring's end; a maximum of 512 gives (8 + 4) * 64 = 768.
    const int newRingSize = (maximumBlock / fixedBlockSize + 4) * fixedBlockSize;

    if (newRingSize != ringSize || ring.getNumChannels() != 2)
    {
        ring.setSize (2, newRingSize);
        ringSize = newRingSize;
    }
    ring.clear();

    readPos = 0;
    writePos = 0;
    pending = 0;
}

void FixedBufferSizeConverter::process (juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    const int totalChannels = buffer.getNumChannels();
    const int c = juce::jmin (2, totalChannels);

    // An unprepared ring or an empty buffer yields silence and renders nothing.
    if (ringSize == 0 || n <= 0)
    {
        buffer.clear();
        return;
    }

    // Only the first two channels carry the synth; further outputs stay silent.
    for (int ch = c; ch < totalChannels; ++ch)
        buffer.clear (ch, 0, n);

    // A slice never exceeds the prepared maximum (at least one block), so the
    // ring always holds what a slice renders ahead.
    const int sliceLimit = juce::jmax (fixedBlockSize, maximumBlock);
    float* const* channels = buffer.getArrayOfWritePointers();

    for (int offset = 0; offset < n; offset += sliceLimit)
        processSlice (channels, c, offset, juce::jmin (sliceLimit, n - offset));
}

void FixedBufferSizeConverter::processSlice (float* const* channels, int c, int offset, int n)
{
    int k = 0;
    // Whole blocks needed beyond pending, rounded up: pending 0 and n 100 give k = 2 (128
    // samples); when pending already covers n, no block renders.
    if (pending < n)
        k = (fixedBlockSize + (n - pending) - 1) / fixedBlockSize;

    for (int b = 0; b < k; ++b)
    {
        block.clear();
        float* blockChannels[2] = { block.getWritePointer (0), block.getWritePointer (1) };
        processFixedBlock (blockChannels, 2, fixedBlockSize);

        for (int ch = 0; ch < c; ++ch)
        {
            if (block.hasBeenCleared())
                juce::FloatVectorOperations::clear (ring.getWritePointer (ch, writePos), fixedBlockSize);
            else
                juce::FloatVectorOperations::copy (ring.getWritePointer (ch, writePos),
                                                   block.getReadPointer (ch), fixedBlockSize);
        }

        writePos += fixedBlockSize;
        // writePos moves in steps of 64 through a multiple of 64, so it reaches ringSize exactly
        // and wraps to 0.
        if (writePos >= ringSize)
            writePos = 0;
    }

    // The leftover from the example above is 128 - 100 = 28, which the next slice reads first.
    pending = k * fixedBlockSize - (n - pending);

    // Copy out in at most two runs around the ring's end.
    int remaining = n;
    int out = offset;
    while (remaining > 0)
    {
        // A run stops at the ring's end; readPos then wraps and the rest comes from the start.
        const int run = juce::jmin (remaining, ringSize - readPos);
        for (int ch = 0; ch < c; ++ch)
            juce::FloatVectorOperations::copy (channels[ch] + out, ring.getReadPointer (ch, readPos), run);
        readPos += run;
        if (readPos >= ringSize)
            readPos = 0;
        out += run;
        remaining -= run;
    }
}
}
