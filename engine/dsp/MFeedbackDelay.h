#pragma once

#include "engine/dsp/MDelay.h"

namespace talvora
{
/** The loop of a frozen cloud: it holds a whole number of periods of the note
    and is read back into the source block, which is then written into its
    store again. A change of length is made by changing the read speed (the
    ratio), never by jumping. */
class MFeedbackDelay : public MDelayBase
{
public:
    MFeedbackDelay() noexcept : MDelayBase (-1) {}

    /** Modulated, speed factor and ratio 1, delay, drift and smoothing 0. */
    void reset() override;

    using MDelayBase::setDelayTime;
    /** The loop length: ms (at or below 0, or not finite, counts as 25; at most
        the store's 5000 ms) truncated to whole periods of noteHz. A time shorter
        than one period, or a noteHz that is not a positive finite number, gives
        a loop of 0. Without keepCurrent the current length jumps there. */
    void setDelayTime (float ms, bool keepCurrent, float noteHz);

    /** ratio = loop length / timeMs ("Talv-Time" at or below 0 counts as 25):
        the loop then plays back as if timeMs long. */
    void setRatioForTime (float timeMs) noexcept;

    /** Adds the loop into mono (nothing when the loop is shorter than one sample
        or its store is empty). */
    void render (float* mono, const DelayModulationRatios& ratios) noexcept;

    /** Takes over another loop's state; mode 1 (a new note) also sets ratio to 1. */
    void copyStateFrom (const MFeedbackDelay& other, int mode) noexcept;

    /** "Talv-Time" as the loop reads it: at or below 0, or not finite, counts as 25 ms. */
    static float sanitizeTimeMs (float timeMs) noexcept;

    static constexpr float storeMs = 5000.0f;

    float speedFactor = 1.0f;
    float ratio = 1.0f;
    float drift = 0.0f;
    float currentDelay = 0.0f;
    float speedDeviation = 0.0f;

private:
    float positions[blockSize] {};
};
}
