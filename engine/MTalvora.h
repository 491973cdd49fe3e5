#pragma once

#include <atomic>

namespace talvora
{
/** One key's delay cloud: the pool keeps one per key, and every voice keeps two
    players that copy the pool cloud of the key they play.

    Until the cloud synthesis arrives this holds only what the voices rely on:
    the key, the active switch, the take-over of another cloud and the copy
    state of its delay stores. An inactive cloud renders nothing. */
class MTalvora
{
public:
    explicit MTalvora (int key) noexcept : key (key) {}

    int getKey() const noexcept { return key; }

    /** Takes over the key and state of a pool cloud (1 fresh note, 3 retrigger). */
    void takeOver (const MTalvora& source, int mode) noexcept;

    /** Every delay block counts as present from now on: nothing more is copied. */
    void stopCopying() noexcept { copying.store (false); }
    bool isCopying() const noexcept { return copying.load(); }

    /** The cloud's own pitch ratio (pitch bend when the clouds are not resampled). */
    void setPitchRatio (float ratio) noexcept { pitchRatio = ratio; }
    float getPitchRatio() const noexcept { return pitchRatio; }

    /** Plays one 64-sample stereo block at the per-sample rates; adds nothing
        while the cloud is inactive. */
    void render (float** channels, const float* rates) noexcept;

    std::atomic<bool> active { false };

private:
    int key;
    float pitchRatio = 1.0f;
    std::atomic<bool> copying { false };
};
}
