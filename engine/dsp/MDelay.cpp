#include "engine/dsp/MDelay.h"

#include "engine/dsp/BlockStore.h"
#include "engine/dsp/CubicInterpolation.h"
#include "engine/dsp/VectorOps.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace talvora
{
namespace
{
    /** One-pole smoothing of the modulation offsets. */
    constexpr float offsetSmoothing = 0.999f;

    /** Asks for the cache lines of the ring samples start..start + count - 1 (wrapping). */
    inline void prefetchRange (const float* ring, int start, int count, int mask) noexcept
    {
        constexpr int floatsPerLine = 16;
        for (int i = 0; i < count; i += floatsPerLine)
            __builtin_prefetch (ring + ((start + i) & mask));
        __builtin_prefetch (ring + ((start + count - 1) & mask));
    }
}

void MDelayBase::setSampleRate (float newRate)
{
    if (std::isfinite (newRate) && newRate > 0.0f)
        sampleRate = newRate;
}

void MDelayBase::setDelayTime (float ms)
{
    delayMs = std::isfinite (ms) ? std::clamp (ms, 0.0f, maxDelayMs) : 0.0f;
}

int MDelayBase::storeSamplesFor (float ms, float rate, bool modulated) noexcept
{
    if (! std::isfinite (ms) || ms < 0.0f)
        ms = 0.0f;
    if (! std::isfinite (rate) || rate <= 0.0f)
        rate = 44100.0f;
    const double samples = std::ceil ((double) ms * rate / 1000.0 * (modulated ? modulationHeadroom : 1.0f));
    return (int) std::min (samples, 1.0e9) + readReach + 1;
}

void MDelayBase::computeOffsets (const DelayModulationRatios& ratios, float delaySamples) noexcept
{
    // The offsets are held for eight samples, so the one-pole smoothing has a
    // closed form within each run: s(i) = x + c^(i+1) (s0 - x). That keeps the
    // samples of a run independent of each other.
    // Built at compile time, so the first block takes no initialisation guard.
    static constexpr auto decay = [] {
        std::array<float, 8> p {};
        double c = 1.0;
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = (float) (c *= (double) offsetSmoothing);
        return p;
    }();

    const int s = (index < 0 || (index & 1) != 0) ? 1 : 0;
    float state = offsetState;
    for (int j = 0; j < 8; ++j)
    {
        const float target = delaySamples - delaySamples * ratios.inverse[s][j];
        const float distance = state - target;
        for (int i = 0; i < 8; ++i)
            offsets[8 * j + i] = target + decay[(size_t) i] * distance;
        state = offsets[8 * j + 7];
    }
    offsetState = std::isfinite (state) ? state : 0.0f;
}

void MDelayBase::copyBaseFrom (const MDelayBase& other) noexcept
{
    sampleRate = other.sampleRate;
    delayMs = other.delayMs;
    side = other.side;
    spread = other.spread;
    silentBlocks = other.silentBlocks;
    modulated = other.modulated;
    offsetState = other.offsetState;
}

MDelay::MDelay (int groupIndex, int tapIndex) noexcept
    : MDelayBase (groupIndex * 8 + tapIndex), group (groupIndex), tap (tapIndex)
{
    setPan (panFor (0.0f, (index & 1) != 0));
}

void MDelay::setSampleRate (float newRate)
{
    MDelayBase::setSampleRate (newRate);
    onGain.samplesPerMs = fadeGain.samplesPerMs = sampleRate / 1000.0f;
}

void MDelay::reset()
{
    delayMs = 0.0f;
    silentBlocks = 0;
    offsetState = 0.0f;
    modulated = true;
    side = index % 2;
}

MDelay::Pan MDelay::panFor (float newSpread, bool oddIndex) noexcept
{
    Pan pan;
    pan.spread = std::isfinite (newSpread) ? std::clamp (newSpread, -1.0f, 1.0f) : 0.0f;
    // Equal power: odd taps lean left, even taps right.
    const float s = oddIndex ? 1.0f : -1.0f;
    const float c = std::clamp (0.5f + s * pan.spread / 2.0f, 0.0f, 1.0f);
    pan.left = std::sqrt (c);
    pan.right = std::sqrt (1.0f - c);
    return pan;
}

void MDelay::setPan (const Pan& pan) noexcept
{
    spread = pan.spread;
    leftGain = pan.left;
    rightGain = pan.right;
}

void MDelay::startFadeIn (float ms) noexcept
{
    silentBlocks = (int) std::nearbyint (getDelaySamples()) / blockSize;
    if (ms > 0.0f)
    {
        fadeGain.setTarget (0.0f, true);
        fadeGain.rampMs = ms;
        fadeGain.setTarget (1.0f, false);
    }
    else
        fadeGain.setTarget (1.0f, true);
}

void MDelay::readPlain() noexcept
{
    const int length = store->getLength();
    const int mask = length - 1;
    const int maxDelay = std::max (0, length - readReach + 1);
    const int delay = std::clamp ((int) std::nearbyint (getDelaySamples()), 0, maxDelay);
    const int first = store->getWritePos() - delay - blockSize;

    store->fetchRange (first, first + blockSize - 1);

    const float* ring = store->getSamples();
    const int start = first & mask;
    const int head = std::min (blockSize, length - start);
    std::copy (ring + start, ring + start + head, out);
    std::copy (ring, ring + (blockSize - head), out + head);
}

void MDelay::readModulated (const DelayModulationRatios& ratios) noexcept
{
    const int length = store->getLength();
    const float delay = getDelaySamples();
    computeOffsets (ratios, delay);

    // Effective delay per sample: at least one sample (never the sample being
    // written) and short enough that the cubic read's reach stays in the ring.
    // (A NaN offset gives the longest delay.)
    // A whole position p reads ring[p - 1]: sample k (time w - 64 + k) reads
    // at w - 63 + k - d, which is exactly d samples back.
    const float maxDelay = (float) std::max (1, length - readReach + 1);
    const int base = store->getWritePos() - (blockSize - 1);
    float positions[blockSize];
    for (int k = 0; k < blockSize; ++k)
    {
        const float wanted = delay - offsets[k];
        const float shortEnough = wanted < maxDelay ? wanted : maxDelay;
        const float d = shortEnough > 1.0f ? shortEnough : 1.0f;
        positions[k] = (float) (base + k) - d;
    }

    store->fetchForCubicRead (positions);
    interpolateCubic (out, store->getSamples(), positions, length - 1);
}

void MDelay::prefetchRead (int writePosition) const noexcept
{
    if (silentBlocks > 0 || store == nullptr || ! store->hasSamples())
        return;
    // Where this block's read starts: exactly for a plain read, within the
    // smoothed modulation offset for a modulated one (its two samples before).
    const int length = store->getLength();
    const float delay = std::clamp (getDelaySamples() - offsetState, 0.0f, (float) length);
    if (! std::isfinite (delay))
        return;
    prefetchRange (store->getSamples(), writePosition - (int) delay - blockSize - 2, blockSize + 4, length - 1);
}

void MDelay::render (float* accumulator, float** stereoOut, const DelayModulationRatios& ratios) noexcept
{
    if (silentBlocks > 0)
    {
        --silentBlocks;
        return;
    }

    if (store == nullptr || ! store->hasSamples())
        VectorOps::fill (out, 0.0f);
    else if (modulated && ratios.active)
        readModulated (ratios);
    else
        readPlain();

    fadeGain.processMono (out);
    VectorOps::add (accumulator, out);

    if (stereoOut == nullptr || (! onGain.isRamping() && onGain.current == 0.0f))
        return;

    if (onGain.isRamping() || std::abs (onGain.current) <= 1.0e-5f)
    {
        VectorOps::copyScaled (stereo[0], out, leftGain);
        VectorOps::copyScaled (stereo[1], out, rightGain);
        float* channels[2] = { stereo[0], stereo[1] };
        onGain.processStereo (channels);
        VectorOps::add (stereoOut[0], stereo[0]);
        VectorOps::add (stereoOut[1], stereo[1]);
        return;
    }

    // A settled density gain in one pass, rounded step by step as the path
    // above: pan, then the gain unless it is (within 1e-5 of) 1, then the sum.
    if (std::abs (onGain.current - 1.0f) <= 1.0e-5f)
        addPanned (stereoOut, 1.0f, false);
    else
        addPanned (stereoOut, onGain.current, true);
}

void MDelay::addPanned (float** stereoOut, float gain, bool applyGain) noexcept
{
    float* left = stereoOut[0];
    float* right = stereoOut[1];
    const float l = leftGain, r = rightGain;
    if (applyGain)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            left[i] += (out[i] * l) * gain;
            right[i] += (out[i] * r) * gain;
        }
    }
    else
    {
        for (int i = 0; i < blockSize; ++i)
        {
            left[i] += out[i] * l;
            right[i] += out[i] * r;
        }
    }
}

void MDelay::copyStateFrom (const MDelay& other) noexcept
{
    copyBaseFrom (other);
    onGain = other.onGain;
    fadeGain = other.fadeGain;
    leftGain = other.leftGain;
    rightGain = other.rightGain;
}
}
