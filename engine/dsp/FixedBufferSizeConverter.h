#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace talvora
{
/** Turns host buffers of any length into render calls of exactly 64 stereo
    samples, handing the audio back with no added latency. Samples rendered
    ahead of need are kept in a ring and handed out first in the next call. */
class FixedBufferSizeConverter
{
public:
    static constexpr int fixedBlockSize = 64;

    FixedBufferSizeConverter() = default;
    virtual ~FixedBufferSizeConverter() = default;

    /** Sizes the ring for the host's maximum block size; restarts it empty. */
    void prepare (int maximumBlockSize);

    /** Renders the host buffer. Blocks longer than the prepared maximum are cut
        into slices that fit, so the ring is never overrun; channels beyond the
        first two are cleared. */
    void process (juce::AudioBuffer<float>& buffer);

    int getPending() const noexcept { return pending; }
    int getRingSize() const noexcept { return ringSize; }
    int getMaximumBlockSize() const noexcept { return maximumBlock; }

protected:
    /** Renders one block; always 2 channels of 64 samples, zeroed on entry. */
    virtual void processFixedBlock (float** channels, int numChannels, int numSamples) = 0;

private:
    void processSlice (float* const* channels, int numChannels, int offset, int numSamples);

    int blockSize = 0;
    int ringSize = 0;
    int maximumBlock = 0;
    juce::AudioBuffer<float> ring;
    juce::AudioBuffer<float> block;
    int pending = 0;
    int readPos = 0;
    int writePos = 0;
};
}
