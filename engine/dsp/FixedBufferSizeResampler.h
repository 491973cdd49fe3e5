#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace talvora
{
/** Plays a stream of 64-sample stereo blocks at a speed given per sample.
    Blocks are pulled from the derived class on demand into a 1024-sample ring
    and read back through a 4-point cubic interpolation. */
class FixedBufferSizeResampler
{
public:
    static constexpr int ringLength = 1024;
    static constexpr int ringMask = ringLength - 1;

    FixedBufferSizeResampler();
    virtual ~FixedBufferSizeResampler() = default;

    /** Writes 64 samples per channel (2 channels) reading at the given rates. */
    void process (float** output, const float* rates);

    /** Clears the ring and restarts both counters (a voice taking a new cloud). */
    void resetResampler();

    int getWriteCount() const noexcept { return writeCount; }
    float getReadPosition() const noexcept { return readPos; }

protected:
    /** Renders one block of 2 x 64 samples into the ring, zeroed on entry. */
    virtual void processFixedBlock (float** channels, int numChannels, int numSamples) = 0;

private:
    void renderBlock();

    juce::AudioBuffer<float> ring;
    int writeCount = 0;
    float readPos = 0.0f;
};
}
