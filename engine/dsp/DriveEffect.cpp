#include "engine/dsp/DriveEffect.h"
#include "engine/dsp/DriveOversampler.h"
#include "engine/dsp/DriveTables.h"
#include "engine/dsp/VectorOps.h"

#include <algorithm>
#include <cmath>

namespace talvora
{
namespace
{
constexpr int factor = DriveOversampler::factor;
constexpr int taps = DriveOversampler::tapsPerPhase;
constexpr int downLength = DriveOversampler::length;

/** Every sample is zero (of either sign). */
bool isSilent (const float* block) noexcept
{
    int nonZero = 0;
    for (int i = 0; i < DriveEffect::blockSize; ++i)
        nonZero |= block[i] != 0.0f ? 1 : 0;
    return nonZero == 0;
}

inline float clampDrive (float value) noexcept
{
    if (! (value == value))
        return 0.0f;
    return value < -100.0f ? -100.0f : (value > 100.0f ? 100.0f : value);
}
}

//==============================================================================
DriveChannel::DriveChannel() noexcept
{
    // Designs the shared filters here, on the constructing thread, never on the audio thread.
    (void) DriveOversampler::get();
    setDrive (0.0f);
}

float DriveChannel::softClip (float v) noexcept
{
    const float c = std::abs (v);

    if (c < 1.0f / 3.0f)
        return 2.0f * v;

    const float sign = v < 0.0f ? -1.0f : 1.0f;

    if (c < 2.0f / 3.0f)
    {
        const float t = 2.0f - 3.0f * c;
        return sign * (3.0f - t * t) / 3.0f;
    }

    return sign;
}

float DriveChannel::rectify (float v, float knee, float k, float offset) noexcept
{
    const float distance = v - knee;

    if (distance == 0.0f)
        return offset + 1.0f / k;

    // (v - a) / (1 - e^(k (a - v))), with expm1 so values next to the knee
    // keep their precision; far below it the term goes to 0, far above to v - a.
    return distance / -std::expm1 (-k * distance) + offset;
}

void DriveChannel::setDrive (float newDrive) noexcept
{
    const auto& tables = DriveTables::get();
    drive = clampDrive (newDrive);
    const float magnitude = std::abs (drive);

    gain = DriveTables::read (tables.gain, magnitude);

    if (drive >= 0.0f)
    {
        curve = softClipper;
        shape = 1.0f;
        bias = -1.0f;
        wetTarget = 1.0f / DriveTables::read (tables.clipperNormaliser, magnitude);
    }
    else
    {
        curve = rectifier;
        shape = DriveTables::read (tables.shape, magnitude);
        bias = DriveTables::read (tables.bias, magnitude);
        wetTarget = 1.0f / DriveTables::read (tables.rectifierNormaliser, magnitude);
    }

    rectifierOffset = bias / (1.0f - std::exp (shape * bias));
    dryGain = gain < 1.0f ? std::cos (gain * 1.57079633f) : 0.0f;
}

void DriveChannel::jumpTo (float newDrive) noexcept
{
    setDrive (newDrive);
    wetGain = wetTarget;
}

float DriveChannel::shapeSample (float v) const noexcept
{
    return curve == rectifier ? rectify (v, bias, shape, rectifierOffset) : softClip (v);
}

void DriveChannel::process (const float* in, float* out) noexcept
{
    const auto& filters = DriveOversampler::get();

    for (int i = 0; i < blockSize; ++i)
    {
        stepWetGain();
        const float input = in[i];

        // The slot the new input replaces holds the input of 8 samples ago:
        // the dry path, delayed like the wet path.
        inputIndex = (inputIndex + 1) & (taps - 1);
        const float delayedDry = inputHistory[inputIndex];
        inputHistory[inputIndex] = inputHistory[inputIndex + taps] = input;

        // All eight phases from the eight newest inputs (newest at the end).
        const float* recent = inputHistory + inputIndex + 1;
        float phases[factor] = {};
        for (int j = 0; j < taps; ++j)
        {
            const float x = recent[taps - 1 - j];
            for (int p = 0; p < factor; ++p)
                phases[p] += filters.up[j][p] * x;
        }

        for (int p = 0; p < factor; ++p)
            phases[p] = shapeSample (phases[p] * gain) * wetGain;

        auto push = [this] (float value) noexcept
        {
            downIndex = (downIndex + 1) & (downLength - 1);
            downHistory[downIndex] = downHistory[downIndex + downLength] = value;
        };

        push (phases[0]);

        // Decimator over the 64 newest oversampled values, in eight lanes.
        const float* window = downHistory + downIndex + 1;   // oldest first
        float lanes[factor] = {};
        for (int start = 0; start < downLength; start += factor)
            for (int lane = 0; lane < factor; ++lane)
                lanes[lane] += filters.down[downLength - 1 - start - lane] * window[start + lane];

        const float wet = ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
        out[i] = dryGain * delayedDry + wet;

        for (int p = 1; p < factor; ++p)
            push (phases[p]);
    }
}

bool DriveChannel::isAtRest() const noexcept
{
    // Zero inputs make every interpolator phase +0, and the decimator's sums
    // of zeros are +0 whatever the zeros' signs: the output is exactly 0 as
    // long as the shaped zero is 0 too (the rectifier's may not quite be).
    if (shapeSample (0.0f * gain) != 0.0f)
        return false;

    for (int i = 0; i < taps; ++i)
        if (inputHistory[i] != 0.0f)
            return false;

    for (int i = 0; i < downLength; ++i)
        if (downHistory[i] != 0.0f)
            return false;

    return true;
}

void DriveChannel::passSilence (float* out) noexcept
{
    // The rings would move on by whole turns (64 inputs in a ring of 8, 512
    // values in a ring of 64) and stay zero; only the wet gain changes, until
    // a step leaves it where it was: every later step would too.
    for (int i = 0; i < blockSize; ++i)
    {
        const float before = wetGain;
        stepWetGain();
        if (wetGain == before)
            break;
    }
    std::fill (out, out + blockSize, 0.0f);
}

//==============================================================================
DriveEffect::DriveEffect() noexcept = default;

void DriveEffect::setSettings (const DriveSettings& settings) noexcept
{
    active = settings.active;
    setDrive (settings.drive);

    if (atOnce.exchange (false))
    {
        driveState = drive;
        VectorOps::fill (work, drive);
        for (auto& channel : channels)
            channel.jumpTo (drive);
    }
}

void DriveEffect::setDrive (float newDrive) noexcept
{
    drive = clampDrive (newDrive);
}

void DriveEffect::process (float** audio) noexcept
{
    if (! active)
        return;

    const float previous = work[0];
    VectorOps::fill (work, drive);
    VectorOps::smooth (driveState, work, 0.9999f);

    if (std::abs (work[0] - previous) >= 1.0e-5f)
        for (auto& channel : channels)
            channel.setDrive (work[0]);

    for (int ch = 0; ch < 2; ++ch)
    {
        auto& channel = channels[ch];
        if (isSilent (audio[ch]) && channel.isAtRest())
            channel.passSilence (audio[ch]);
        else
            channel.process (audio[ch], audio[ch]);
    }
}
}
