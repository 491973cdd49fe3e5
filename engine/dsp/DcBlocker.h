#pragma once

namespace talvora
{
/** A pair of 10 Hz second-order high-pass filters (the framework's Butterworth
    high-pass coefficients, run in transposed direct form II) that keeps its
    coefficients and states in plain fields, so a cloud can copy a running
    blocker. Until a sample rate is set the filters pass the signal unchanged.

    Not thread-safe: the owner changes the rate only while nothing renders. */
class DcBlocker
{
public:
    static constexpr int blockSize = 64;
    static constexpr int numChannels = 2;
    static constexpr double cornerHz = 10.0;

    void setSampleRate (float sampleRate) noexcept;
    void reset() noexcept;

    /** 64 samples of both channels, in place. */
    void process (float** channels) noexcept;

    /** 64 samples of one channel (0 or 1) through that channel's filter. */
    void processChannel (int channel, float* samples) noexcept;

    bool isActive() const noexcept { return active; }

private:
    struct State
    {
        float v1 = 0.0f, v2 = 0.0f;
    };

    void storeStates (int channel, float v1, float v2) noexcept;

    float c[5] = { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    State states[numChannels];
    bool active = false;
};
}
