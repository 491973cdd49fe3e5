#pragma once

#include "engine/dsp/DelayModulation.h"
#include "engine/dsp/GainRamp.h"

namespace talvora
{
class BlockStore;

/** What every delay of a cloud shares: its time, its side (index parity), its
    spread, the silent blocks after a restart, whether it follows the delay
    modulation, and the smoothing state of its modulation offsets. It reads the
    BlockStore its network gives it. */
class MDelayBase
{
public:
    static constexpr int blockSize = 64;
    /** Samples a read needs beyond the delay: the block itself and the cubic
        read's two samples before and one after. */
    static constexpr int readReach = blockSize + 3;
    /** The store headroom for modulation: one semitone longer than the delay
        (deeper modulation is limited to the ring). */
    static constexpr float modulationHeadroom = 1.0594631f;

    explicit MDelayBase (int delayIndex) noexcept : index (delayIndex) {}
    virtual ~MDelayBase() = default;

    virtual void setSampleRate (float newRate);
    virtual void reset() = 0;
    /** Stores the delay in ms (non-finite or negative counts as 0, at most maxDelayMs). */
    virtual void setDelayTime (float ms);

    float getDelayMs() const noexcept { return delayMs; }
    /** The delay in samples at the current rate. */
    float getDelaySamples() const noexcept { return delayMs * sampleRate / 1000.0f; }
    float getSampleRate() const noexcept { return sampleRate; }
    int getIndex() const noexcept { return index; }

    void setStore (BlockStore* newStore) noexcept { store = newStore; }
    BlockStore* getStore() const noexcept { return store; }

    /** Ring length a store needs for a delay of ms at rate: the delay (with
        the modulation headroom when modulated) plus the read's reach. */
    static int storeSamplesFor (float ms, float rate, bool modulated = true) noexcept;

    static constexpr float maxDelayMs = 10000.0f;

    float sampleRate = 44100.0f;
    float delayMs = 0.0f;
    int side = -1;
    float spread = 0.0f;
    int silentBlocks = 0;
    bool modulated = true;
    float offsetState = 0.0f;
    float out[blockSize] {};
    float offsets[blockSize] {};

protected:
    /** Fills offsets with this delay's modulation offsets for a delay of D
        samples (held for eight samples each) and smooths them. */
    void computeOffsets (const DelayModulationRatios& ratios, float delaySamples) noexcept;

    /** Copies the fields every delay shares (not the store or the index). */
    void copyBaseFrom (const MDelayBase& other) noexcept;

    BlockStore* store = nullptr;
    int index;
};

/** One of the 32 taps: reads its group's store D samples back (modulated
    through a cubic read, otherwise a plain copy), fades in after a restart and
    pans left or right by its index. Its density gain applies to the stereo
    output only, so muted taps still feed the later groups. */
class MDelay : public MDelayBase
{
public:
    MDelay (int group, int tap) noexcept;

    void setSampleRate (float newRate) override;
    /** Delay 0, counters and smoothing 0, modulated, side = index parity. */
    void reset() override;

    /** A spread (clamped to -1..1 so the gains stay real) with the pan gains
        it gives a tap on one side. */
    struct Pan
    {
        float spread = 0.0f, left = 0.70710678f, right = 0.70710678f;
    };
    static Pan panFor (float spread, bool oddIndex) noexcept;

    /** Sets spread and the pan gains, as panFor gives them for this tap's index parity. */
    void setPan (const Pan& pan) noexcept;

    /** Silent blocks for the delay, then the mono fade from 0 to 1 over ms (at once when ms <= 0). */
    void startFadeIn (float ms) noexcept;

    /** Asks for the ring memory this block's read will touch, given the
        store's write position after this block's write. Reads nothing. */
    void prefetchRead (int writePosition) const noexcept;

    /** Renders one block: adds the mono output to accumulator and, when
        stereoOut is not null, the panned output to both of its channels. */
    void render (float* accumulator, float** stereoOut, const DelayModulationRatios& ratios) noexcept;

    /** Takes over another tap's settings, counters, smoothing state and both ramps. */
    void copyStateFrom (const MDelay& other) noexcept;

    float getLeftGain() const noexcept { return leftGain; }
    float getRightGain() const noexcept { return rightGain; }

    GainRamp onGain { 1.0f };
    GainRamp fadeGain { 0.0f };
    int group, tap;

private:
    void readPlain() noexcept;
    void readModulated (const DelayModulationRatios& ratios) noexcept;
    /** Adds out, panned and times gain (when applyGain), to both channels. */
    void addPanned (float** stereoOut, float gain, bool applyGain) noexcept;

    float leftGain = 0.70710678f, rightGain = 0.70710678f;
    float stereo[2][blockSize] {};
};
}
