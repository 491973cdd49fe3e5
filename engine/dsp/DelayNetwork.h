#pragma once

#include "engine/dsp/BlockStore.h"
#include "engine/dsp/DelayModulation.h"
#include "engine/dsp/MDelay.h"
#include "engine/dsp/MFeedbackDelay.h"

#include <array>
#include <cstddef>

namespace talvora
{
/** The delay cloud's network: four groups of eight taps in series (group 0
    reads the source, each later group the echoes of all earlier groups), every
    tap panned by its index into the stereo output, plus the feedback loop that
    holds the frozen source. Five stores: 0-3 for the groups, 4 for the loop.

    Used by one thread at a time (the render worker for a pool cloud, the
    audio thread for a voice). The only cross-thread access is a lazy copy from
    another network's stores (copyFrom), whose source must stay unchanged while
    anyBlocksMissing() is true.

    Typical use by a cloud:
      setup (off the audio thread): setSampleRate; a voice: allocateVoiceStores
        while the clouds are on, releaseStores while they are off;
      at each pool render: clearStores, resetDelays, setDensity (d, true),
        setModulatedTaps, setSpread, setTapDelays, allocateCloudStores (active,
        frozen), [loop: getFeedback().setDelayTime, pre-roll through
        getStore (feedbackStore)], startFadeIn, then renderFeedbackLoop (frozen)
        and render per block;
      on a voice at note start: markAllPresent, copyFrom (poolNetwork, mode),
        then render per block. */
class DelayNetwork
{
public:
    static constexpr int blockSize = 64;
    static constexpr int numGroups = 4;
    static constexpr int tapsPerGroup = 8;
    static constexpr int numTaps = numGroups * tapsPerGroup;
    static constexpr int numStores = numGroups + 1;
    static constexpr int feedbackStore = numGroups;
    static constexpr float voiceGroupStoreMs = 10000.0f;
    /** Blocks each store copies per render beyond what its reads need, so a
        lazy copy always ends (about 1.5 s for a loop store at 44.1 kHz). */
    static constexpr int catchUpBlocksPerRender = 4;

    DelayNetwork();
    DelayNetwork (const DelayNetwork&) = delete;
    DelayNetwork& operator= (const DelayNetwork&) = delete;

    /** The rate of the network, the loop and every tap (and their ramps). */
    void setSampleRate (float rate);
    float getSampleRate() const noexcept { return sampleRate; }

    /** Voice networks: memory for group stores of 10000 ms and a loop store
        of 5000 ms, as untouched zero pages, so a ring costs resident memory
        only where a copy or a write reaches it. A store whose memory is large
        enough is left as it is, so a copy under way goes on. Unless loopInUse,
        the pages the loop store has written are given back. */
    void allocateVoiceStores (bool loopInUse = true);

    /** Frees all five stores. */
    void releaseStores();

    /** Pool networks. Inactive: the five stores are freed. Active: each group
        store gets its longest tap delay with the read's reach (and the
        modulation headroom for modulated taps, so setModulatedTaps comes
        first); the loop's store gets 5000 ms when frozen and is freed
        otherwise. Allocates only when the memory held is too small. */
    void allocateCloudStores (bool active, bool frozen);

    /** Zeroes every store and sets its write position to 0. */
    void clearStores();

    /** Resets the loop and all 32 taps (delays 0, counters and smoothing 0). */
    void resetDelays();

    /** Tap i gets scale x modelTimesMs[i] ms with scale = sizeScale (sizePercent). */
    void setTapDelays (const float* modelTimesMs, float sizePercent);
    void setTapDelay (int index, float ms);

    /** "Talv-Size" / 100 clamped to 0.1..1 (not finite counts as 1). */
    static float sizeScale (float sizePercent) noexcept;

    /** Tap k sounds in the stereo output when k < density (below 1 counts as 1);
        the change ramps over 100 ms unless immediate. */
    void setDensity (int density, bool immediate);

    /** Tap k follows the delay modulation when k < n. */
    void setModulatedTaps (int n);

    /** Every tap's spread ("Talv-Spread" / 100). */
    void setSpread (float spread);

    /** Before a pre-render: every tap stays silent for as many whole blocks as
        its delay, then fades in over ms (at once when ms <= 0). */
    void startFadeIn (float ms);

    /** One block: writes mono into store 0, then runs the four groups with mono
        as the accumulator (it ends as the sum of all taps). Adds the panned taps
        into stereoOut (2 channels, may be null while pre-rendering). Does nothing
        when store 0 is empty. A store still copying also copies a few blocks
        ahead (catchUpBlocksPerRender). */
    void render (float** stereoOut, float* mono, const DelayModulation& modulation);

    /** The frozen path: adds the loop into mono, then writes mono into the
        loop's store. */
    void renderFeedbackLoop (float* mono, const DelayModulation& modulation);

    /** Takes over src: the lazy copy (or, when not lazy, a full copy) of the
        five stores, the loop with mode (1 = new note resets its ratio) and every
        tap's settings, counters, smoothing state and ramps. Allocates nothing. */
    void copyFrom (const DelayNetwork& src, int mode, bool lazy = true);

    /** True while any store still copies (the loop's store is asked first). Any thread. */
    bool anyBlocksMissing() const noexcept;

    /** Ends every store's copy. */
    void markAllPresent();

    BlockStore& getStore (int i) noexcept { return stores[(size_t) i]; }
    const BlockStore& getStore (int i) const noexcept { return stores[(size_t) i]; }
    MFeedbackDelay& getFeedback() noexcept { return feedback; }
    const MFeedbackDelay& getFeedback() const noexcept { return feedback; }
    MDelay& getTap (int i) noexcept { return taps[(size_t) i]; }
    const MDelay& getTap (int i) const noexcept { return taps[(size_t) i]; }

    /** Bytes of sample and flag memory held by the five stores. */
    size_t getMemoryBytes() const noexcept;

private:
    std::array<BlockStore, numStores> stores;
    MFeedbackDelay feedback;
    std::array<MDelay, numTaps> taps;
    float sampleRate = 44100.0f;
};
}
