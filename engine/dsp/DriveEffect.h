#pragma once

#include "engine/dsp/DriveSettings.h"

#include <atomic>

namespace talvora
{
/** One channel of the drive: the nonlinearity at 8x the sample rate between
    the polyphase interpolator and the decimator, plus the unprocessed input
    cross-faded in at low drive. The dry input is delayed by the filters'
    8-sample latency, so both paths stay aligned and the cross-fade is flat. */
class DriveChannel
{
public:
    static constexpr int blockSize = 64;
    enum Curve { softClipper = 0, rectifier = 3 };

    DriveChannel() noexcept;

    /** -100..100; values beyond are clamped, NaN counts as 0. */
    void setDrive (float drive) noexcept;

    /** 64 samples; in and out may be the same block. */
    void process (const float* in, float* out) noexcept;

    /** The filters hold nothing but zeros and a zero input shapes to exactly
        zero: a block of silence then comes out as exact zeros. */
    bool isAtRest() const noexcept;

    /** What process() does with a block of silence while at rest, without
        running the filters: the wet gain moves on as it would, and out is
        64 zeros. The channel stays at rest. */
    void passSilence (float* out) noexcept;

    float getGain() const noexcept { return gain; }
    float getDryGain() const noexcept { return dryGain; }
    float getWetTarget() const noexcept { return wetTarget; }
    float getShape() const noexcept { return shape; }
    float getBias() const noexcept { return bias; }
    int getCurve() const noexcept { return curve; }

    /** setDrive, with the wet gain at its target at once instead of gliding there. */
    void jumpTo (float drive) noexcept;

    /** Symmetric soft clipper: 2v below 1/3, a parabola up to 2/3, then 1. */
    static float softClip (float v) noexcept;

    /** Asymmetric exponential rectifier with knee `bias` and exponent factor
        `shape`; `offset` = bias / (1 - e^(shape * bias)) shifts 0 to 0. */
    static float rectify (float v, float bias, float shape, float offset) noexcept;

private:
    float shapeSample (float v) const noexcept;
    void stepWetGain() noexcept { wetGain = wetTarget * 0.0009999871f + wetGain * 0.999f; }

    // Both rings are stored twice over, so the newest values are always one
    // contiguous run: history[index + 1 .. index + length].
    float inputHistory[16] = {};
    int inputIndex = 0;
    float downHistory[128] = {};
    int downIndex = 0;

    float drive = 0.0f;
    float gain = 0.0f;
    float wetTarget = 1.0f;
    float shape = 1.0f;
    float bias = -1.0f;
    float rectifierOffset = 0.0f;
    float dryGain = 1.0f;
    int curve = softClipper;
    float wetGain = 1.0f;
};

/** The engine's stereo distortion on the mixed voices: soft clipping for
    positive drive, exponential rectification for negative. The drive value
    glides towards its target (about 10000 samples' time constant) and the
    curves are re-read once per block. Runs on the audio thread only, but for
    takeNextSettingsAtOnce. */
class DriveEffect
{
public:
    static constexpr int blockSize = 64;

    DriveEffect() noexcept;

    /** Copied in by the engine when its parameters change. */
    void setSettings (const DriveSettings& settings) noexcept;
    /** Any thread: the next settings copied in hold at once, without the
        glide, for a whole new sound (a preset or a host state): its first
        notes sound as every later one, not through the drive of the sound
        before (or the drive 0 of a fresh instance). */
    void takeNextSettingsAtOnce() noexcept { atOnce.store (true); }
    void setDrive (float newDrive) noexcept;
    bool isActive() const noexcept { return active; }

    /** 64 samples of two channels in place; nothing while inactive. A
        channel at rest that receives silence skips its filters (an idle
        instance costs next to nothing) and gives the same zeros. */
    void process (float** channels) noexcept;

    const DriveChannel& getChannel (int index) const noexcept { return channels[index & 1]; }

private:
    DriveChannel channels[2];
    float driveState = 0.0f;
    float work[blockSize] = {};
    bool active = false;
    float drive = 0.0f;
    std::atomic<bool> atOnce { false };
};
}
