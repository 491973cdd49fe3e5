#include "engine/dsp/DelayNetwork.h"

#include "engine/dsp/VectorOps.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace talvora
{
namespace
{
    template <size_t... I>
    std::array<MDelay, sizeof...(I)> makeTaps (std::index_sequence<I...>)
    {
        return { MDelay ((int) I / DelayNetwork::tapsPerGroup, (int) I % DelayNetwork::tapsPerGroup)... };
    }
}

DelayNetwork::DelayNetwork()
    : taps (makeTaps (std::make_index_sequence<numTaps>()))
{
    for (auto& t : taps)
    {
        t.setStore (&stores[(size_t) t.group]);
        t.reset();
    }
    feedback.setStore (&stores[feedbackStore]);
    feedback.reset();
}

void DelayNetwork::setSampleRate (float rate)
{
    if (! std::isfinite (rate) || rate <= 0.0f)
        return;
    sampleRate = rate;
    feedback.setSampleRate (rate);
    for (auto& t : taps)
        t.setSampleRate (rate);
}

void DelayNetwork::allocateVoiceStores (bool loopInUse)
{
    for (int g = 0; g < numGroups; ++g)
        stores[(size_t) g].reserve (MDelayBase::storeSamplesFor (voiceGroupStoreMs, sampleRate));
    // The loop's ring stays reserved whatever "Talv-Freeze" says, so a cloud
    // rendered frozen can always be taken over; while nothing loops it holds no pages.
    auto& loop = stores[feedbackStore];
    loop.reserve (MDelayBase::storeSamplesFor (MFeedbackDelay::storeMs, sampleRate));
    if (! loopInUse)
        loop.returnWrittenPages();
}

void DelayNetwork::releaseStores()
{
    for (auto& s : stores)
        s.release();
}

void DelayNetwork::allocateCloudStores (bool active, bool frozen)
{
    if (! active)
    {
        releaseStores();
        return;
    }

    // Only the frozen cloud reads or writes its loop.
    if (frozen)
        stores[feedbackStore].allocate (MDelayBase::storeSamplesFor (MFeedbackDelay::storeMs, sampleRate));
    else
        stores[feedbackStore].release();

    for (int g = 0; g < numGroups; ++g)
    {
        // The longest reach among the group's taps; a group whose delays are
        // all 0 ms gets no ring, and its taps stay silent.
        int needed = 0;
        for (int t = 0; t < tapsPerGroup; ++t)
        {
            const auto& tap = taps[(size_t) (g * tapsPerGroup + t)];
            if (tap.getDelayMs() > 0.0f)
                needed = std::max (needed, MDelayBase::storeSamplesFor (tap.getDelayMs(), sampleRate, tap.modulated));
        }
        stores[(size_t) g].allocate (needed);
    }
}

void DelayNetwork::clearStores()
{
    for (auto& s : stores)
        s.clear();
}

void DelayNetwork::resetDelays()
{
    feedback.reset();
    for (auto& t : taps)
        t.reset();
}

float DelayNetwork::sizeScale (float sizePercent) noexcept
{
    if (! std::isfinite (sizePercent))
        return 1.0f;
    return std::clamp (sizePercent / 100.0f, 0.1f, 1.0f);
}

void DelayNetwork::setTapDelays (const float* modelTimesMs, float sizePercent)
{
    const float scale = sizeScale (sizePercent);
    for (int i = 0; i < numTaps; ++i)
        taps[(size_t) i].setDelayTime (scale * modelTimesMs[i]);
}

void DelayNetwork::setTapDelay (int index, float ms)
{
    if (index >= 0 && index < numTaps)
        taps[(size_t) index].setDelayTime (ms);
}

void DelayNetwork::setDensity (int density, bool immediate)
{
    density = std::max (1, density);
    for (int k = 0; k < numTaps; ++k)
        taps[(size_t) k].onGain.setTarget (k < density ? 1.0f : 0.0f, immediate);
}

void DelayNetwork::setModulatedTaps (int n)
{
    for (int k = 0; k < numTaps; ++k)
        taps[(size_t) k].modulated = k < n;
}

void DelayNetwork::setSpread (float spread)
{
    // The gains depend on the side only: worked out once for each, not per
    // tap (every voice takes the spread again at every change).
    const MDelay::Pan pans[2] = { MDelay::panFor (spread, false), MDelay::panFor (spread, true) };
    for (auto& t : taps)
        t.setPan (pans[t.getIndex() & 1]);
}

void DelayNetwork::startFadeIn (float ms)
{
    for (auto& t : taps)
        t.startFadeIn (ms);
}

void DelayNetwork::render (float** stereoOut, float* mono, const DelayModulation& modulation)
{
    for (auto& s : stores)
        s.fetchAhead (catchUpBlocksPerRender);

    if (! stores[0].hasSamples())
        return;

    const auto ratios = DelayModulationRatios::from (modulation);

    // Each tap reads its ring far from every other: ask for all of that memory
    // at once, so the waits overlap instead of following one another.
    for (auto& t : taps)
    {
        const auto& s = stores[(size_t) t.group];
        if (s.hasSamples())
            t.prefetchRead ((s.getWritePos() + blockSize) & (s.getLength() - 1));
    }

    stores[0].write (mono);
    VectorOps::fill (mono, 0.0f);

    // Group g reads the echoes of all groups before it.
    for (int g = 0; g < numGroups; ++g)
    {
        if (g >= 1 && stores[(size_t) g].hasSamples())
            stores[(size_t) g].write (mono);

        for (int t = 0; t < tapsPerGroup; ++t)
            taps[(size_t) (g * tapsPerGroup + t)].render (mono, stereoOut, ratios);
    }
}

void DelayNetwork::renderFeedbackLoop (float* mono, const DelayModulation& modulation)
{
    feedback.render (mono, DelayModulationRatios::from (modulation));
    stores[feedbackStore].write (mono);
}

void DelayNetwork::copyFrom (const DelayNetwork& src, int mode, bool lazy)
{
    if (&src == this)
        return;

    for (int i = 0; i < numStores; ++i)
    {
        // A ring too large for this network's memory cannot be taken over: stay silent.
        if (! stores[(size_t) i].copyFrom (src.stores[(size_t) i], lazy))
            stores[(size_t) i].allocate (0);
    }

    sampleRate = src.sampleRate;
    feedback.copyStateFrom (src.feedback, mode);
    for (int k = 0; k < numTaps; ++k)
        taps[(size_t) k].copyStateFrom (src.taps[(size_t) k]);
}

bool DelayNetwork::anyBlocksMissing() const noexcept
{
    for (const auto& s : stores)
        if (s.missingBlocks() > 0)
            return true;
    return false;
}

void DelayNetwork::markAllPresent()
{
    for (auto& s : stores)
        s.markAllPresent();
}

size_t DelayNetwork::getMemoryBytes() const noexcept
{
    size_t bytes = 0;
    for (const auto& s : stores)
        bytes += s.getMemoryBytes();
    return bytes;
}
}
