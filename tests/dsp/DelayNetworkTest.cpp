/*
 * Exercises a delay network, which is a set of taps reading block stores plus a feedback loop, by
 * rendering impulses and hashed noise through it. Each result is checked either against echo
 * positions computed here or against a second network that reached the same point another way: a
 * lazy copy against an eager one, a pool-then-voice split against one long render, and the
 * eight-sample cubic path against the four-sample one. Every network is prepared through
 * preparePool and rendered by absolute block index, so matching block numbers feed identical input
 * and modulation. The last test runs a worker thread and an audio thread that exchange two pool
 * clouds.
 */
#include "engine/dsp/DelayNetwork.h"

#include "support/RealtimeGuard.h"
#include "support/SignalAnalysis.h"
#include "support/VectorPathChoice.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <thread>
#include <vector>

using namespace talvora;

namespace
{
// Every buffer handed to the network is n samples long, so sample k of a concatenated output lies
// in block k / n.
constexpr int n = 64;
// Used by delaySamples and TestModulation; a setup with another sampleRate cannot use delaySamples
// for its expectations.
constexpr float rate = 44100.0f;
using Times = std::array<float, DelayNetwork::numTaps>;

// The inputs preparePool applies. Its defaults are all tap times 0 ms, full size, no modulated
// taps and no fade, with spread 0, which the tests below show gives each side a gain of 0.7071.
struct CloudSetup
{
    Times times {};
    float sizePercent = 100.0f;
    // The density test shows that values of 0 or below behave as 1 heard tap.
    int density = 32;
    float spread = 0.0f;
    int modulatedTaps = 0;
    float fadeMs = 0.0f;
    float sampleRate = rate;
};

/** The steps a pool cloud takes before it pre-renders. */
void preparePool (DelayNetwork& net, const CloudSetup& s)
{
    // The same call order is used for every pool here. The bit-exact comparisons rely on both
    // networks reaching their first render in the same state.
    net.setSampleRate (s.sampleRate);
    net.resetDelays();
    net.setDensity (s.density, true);
    net.setModulatedTaps (s.modulatedTaps);
    net.setSpread (s.spread);
    net.setTapDelays (s.times.data(), s.sizePercent);
    net.allocateCloudStores (true, true);
    net.clearStores();
    net.startFadeIn (s.fadeMs);
}

/** Group 0 echoes at eight times, group 1 tap 0 (index 8) at 7 ms, the rest 0 ms. */
Times impulseModel()
{
    // Value-initialised, so every tap after index 8 stays at 0 ms.
    Times t {};
    const float group0[] = { 3.0f, 6.0f, 8.0f, 11.0f, 13.0f, 17.0f, 19.0f, 23.0f };
    std::copy (std::begin (group0), std::end (group0), t.begin());
    // Index 8 is group 1's first tap. At 7 ms it re-echoes each group-0 echo, for example tap 0 at
    // 132 samples reappears at 132 + 309 = 441.
    t[8] = 7.0f;
    return t;
}

/** A time-varying modulation: LFO sine, Env-2 ramp, Env-1 held at 1 (its depth stays 0). */
struct TestModulation
{
    // These buffers are members because the returned DelayModulation only points into them, so
    // each result stays valid only until the next call to at.
    std::array<float, n> lfo {}, env1 {}, env2 {};
    float lfoDepth = 60.0f, env2Depth = -40.0f, env1Depth = 0.0f;

    DelayModulation at (int block)
    {
        for (int i = 0; i < n; ++i)
        {
            // Time is taken from the absolute sample index, so block b gets the same modulation in
            // any network, as the continuation tests need.
            const double t = (double) (block * n + i) / rate;
            lfo[(size_t) i] = (float) std::sin (2.0 * M_PI * 3.0 * t);
            env1[(size_t) i] = 1.0f;
            // Env-2 ramps from 0 to 1 over the first 0.25 s, then holds at 1.
            env2[(size_t) i] = (float) std::min (1.0, t * 4.0);
        }
        DelayModulation m;
        m.blocks = { lfo.data(), env1.data(), env2.data() };
        m.lfoDepth = lfoDepth;
        m.env1Depth = env1Depth;
        m.env2Depth = env2Depth;
        return m;
    }
};

// Integer hash of the absolute sample index, scaled from 16 bits into [-0.25, 0.25). Two networks
// fed the same block numbers therefore get identical input.
float noiseAt (int block, int i)
{
    uint32_t x = (uint32_t) (block * n + i) * 2654435761u + 12345u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return ((float) (x & 0xffff) / 32768.0f - 1.0f) * 0.25f;
}

// Per-block buffers appended in order. mono is the buffer given to the network, read back
// afterwards; the density test shows it then holds every tap's echo, heard or not.
struct Output
{
    std::vector<float> left, right, mono;
};

/** Renders blocks firstBlock.. as a frozen cloud does: the loop adds into the
    source block and is written back, then the network runs. Without stereo the
    network pre-renders (no output), as a pool cloud does. */
void renderCloudBlocks (DelayNetwork& net, int firstBlock, int blocks, TestModulation& modulation, Output& out,
                        bool stereo = true)
{
    // Block indices are absolute, so a later call that starts at firstBlock continues both the
    // noise and the modulation seamlessly.
    for (int b = firstBlock; b < firstBlock + blocks; ++b)
    {
        std::array<float, n> mono {}, left {}, right {};
        for (int i = 0; i < n; ++i)
            mono[(size_t) i] = noiseAt (b, i);
        const auto m = modulation.at (b);
        // The loop runs first and works in place on mono, so the taps then read the block with the
        // loop's output added.
        net.renderFeedbackLoop (mono.data(), m);
        float* channels[2] = { left.data(), right.data() };
        // Passing nullptr for the channels leaves left and right at zero, and those zeros are what
        // gets appended.
        net.render (stereo ? channels : nullptr, mono.data(), m);
        out.left.insert (out.left.end(), left.begin(), left.end());
        out.right.insert (out.right.end(), right.begin(), right.end());
        out.mono.insert (out.mono.end(), mono.begin(), mono.end());
    }
}

/** Renders an impulse at sample 0 through the network. */
Output renderImpulse (DelayNetwork& net, int blocks, const DelayModulation& modulation = {}, int impulseBlock = 0)
{
    // Only the taps run here; renderFeedbackLoop is never called. A non-zero impulseBlock lets
    // silent blocks pass before the impulse arrives.
    Output out;
    for (int b = 0; b < blocks; ++b)
    {
        std::array<float, n> mono {}, left {}, right {};
        if (b == impulseBlock)
            mono[0] = 1.0f;
        float* channels[2] = { left.data(), right.data() };
        net.render (channels, mono.data(), modulation);
        out.left.insert (out.left.end(), left.begin(), left.end());
        out.right.insert (out.right.end(), right.begin(), right.end());
        out.mono.insert (out.mono.end(), mono.begin(), mono.end());
    }
    return out;
}

// Rounds to the nearest sample. For example, 7 ms at scale 1 is 308.7, giving 309; 23 ms at scale
// 0.5 is 507.15, giving 507.
int delaySamples (float ms, float scale) { return (int) std::lround ((double) ms * scale * rate / 1000.0); }

/** A crafted pool with every tap at its own time (1..300 ms), a frozen loop
    with an unaligned write position, modulation on 12 taps and a fade under way. */
CloudSetup busyCloud()
{
    CloudSetup s;
    for (int i = 0; i < DelayNetwork::numTaps; ++i)
        s.times[(size_t) i] = 1.0f + (float) ((i * 37) % 300);
    s.density = 20;
    s.spread = 0.4f;
    s.modulatedTaps = 12;
    s.fadeMs = 30.0f;
    return s;
}

void prepareBusyPool (DelayNetwork& net)
{
    preparePool (net, busyCloud());
    net.getFeedback().setDelayTime (50.0f, false, 220.0f);
    // 3037 is 47 blocks and 29 samples, so the loop's write position sits inside a block rather
    // than on a block edge.
    net.getStore (DelayNetwork::feedbackStore).setWritePos (3000 + 37);
}

// Only the voice stores are allocated; whatever the voice plays has to arrive through copyFrom.
std::unique_ptr<DelayNetwork> makeVoiceNetwork (float sampleRate = rate)
{
    auto net = std::make_unique<DelayNetwork>();
    net->setSampleRate (sampleRate);
    net->allocateVoiceStores();
    return net;
}

/** Copies every block a lazy copy has not fetched yet. */
void fetchEverything (DelayNetwork& net)
{
    // A range over the whole ring takes every block a lazy copy still misses. This must run before
    // expectSameStores, because blocks no read reached are still stale.
    for (int i = 0; i < DelayNetwork::numStores; ++i)
        net.getStore (i).fetchRange (0, net.getStore (i).getLength() - 1);
}

void expectSameStores (const DelayNetwork& a, const DelayNetwork& b)
{
    for (int i = 0; i < DelayNetwork::numStores; ++i)
    {
        const auto& x = a.getStore (i);
        const auto& y = b.getStore (i);
        // ASSERT stops on a length mismatch before memcmp could read past the end of the shorter
        // store.
        ASSERT_EQ (x.getLength(), y.getLength()) << "store " << i;
        EXPECT_EQ (x.getWritePos(), y.getWritePos()) << "store " << i;
        EXPECT_EQ (0, std::memcmp (x.getSamples(), y.getSamples(), sizeof (float) * (size_t) x.getLength()))
            << "store " << i;
    }
}
}

TEST (DelayNetworkTest, ImpulseEchoesArriveAtTheScaledTimesWithEqualPowerPans)
{
    struct Case { float sizePercent, scale, spread, evenLeft, evenRight; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Size 5 % maps to scale 0.1 and NaN maps to scale 1. Spread 0.5 gives gains 0.5 and 0.866,
    // and spread 1 gives 0 and 1. Each pair keeps left² + right² = 1.
    for (auto c : { Case { 100.0f, 1.0f, 0.0f, 0.70710678f, 0.70710678f },
                    Case { 50.0f, 0.5f, 0.5f, 0.5f, 0.8660254f },
                    Case { 5.0f, 0.1f, 1.0f, 0.0f, 1.0f },
                    Case { nan, 1.0f, 0.0f, 0.70710678f, 0.70710678f } })
    {
        SCOPED_TRACE (c.sizePercent);
        DelayNetwork net;
        CloudSetup s;
        s.times = impulseModel();
        s.sizePercent = c.sizePercent;
        // Density 9 makes all eight group-0 taps and tap 8 audible.
        s.density = 9;
        s.spread = c.spread;
        preparePool (net, s);
        const int blocks = 24;
        const auto out = renderImpulse (net, blocks);

        // Group-0 tap i echoes at its time; tap 8 echoes every group-0 echo 7 ms later.
        std::map<int, std::pair<float, float>> expected;
        // Odd taps take the mirrored pair of gains. Echoes landing on the same sample add
        // together.
        auto add = [&] (int at, int tapIndex) {
            const bool odd = (tapIndex & 1) != 0;
            expected[at].first += odd ? c.evenRight : c.evenLeft;
            expected[at].second += odd ? c.evenLeft : c.evenRight;
        };
        for (int i = 0; i < 8; ++i)
        {
            const int d = delaySamples (s.times[(size_t) i], c.scale);
            add (d, i);
            add (d + delaySamples (s.times[8], c.scale), 8);
        }

        // Every sample absent from the map must be silent, which rules out stray echoes and
        // smearing.
        for (int k = 0; k < blocks * n; ++k)
        {
            const auto it = expected.find (k);
            const float l = it != expected.end() ? it->second.first : 0.0f;
            const float r = it != expected.end() ? it->second.second : 0.0f;
            ASSERT_NEAR (out.left[(size_t) k], l, 1e-5f) << "sample " << k;
            ASSERT_NEAR (out.right[(size_t) k], r, 1e-5f) << "sample " << k;
        }
    }
}

TEST (DelayNetworkTest, DensityDecidesWhichTapsAreHeardWhileAllFeedTheLaterGroups)
{
    // Group 0 as in the impulse model, every tap of group 1 at 29 ms.
    Times times = impulseModel();
    std::fill (times.begin() + 8, times.begin() + 16, 29.0f);
    // 29 ms is 1278.9 samples, which rounds to 1279.
    const int groupOneDelay = delaySamples (29.0f, 1.0f);

    struct Case { int density, heard; };
    for (auto c : { Case { 1, 1 }, Case { 0, 1 }, Case { -4, 1 }, Case { 3, 3 }, Case { 8, 8 } })
    {
        SCOPED_TRACE (c.density);
        DelayNetwork net;
        CloudSetup s;
        s.times = times;
        s.density = c.density;
        preparePool (net, s);
        const auto out = renderImpulse (net, 40);

        for (int i = 0; i < 8; ++i)
        {
            const size_t d = (size_t) delaySamples (s.times[(size_t) i], 1.0f);
            // A group-0 tap reaches the left channel only when its index is below the density, yet
            // it always adds 1 to mono.
            EXPECT_NEAR (out.left[d], i < c.heard ? 0.70710678f : 0.0f, 1e-6f) << "tap " << i;
            EXPECT_NEAR (out.mono[d], 1.0f, 1e-6f) << "tap " << i;
            // Group 1 is never heard here, but its eight taps still echo in the sum.
            const size_t later = d + (size_t) groupOneDelay;
            EXPECT_EQ (out.left[later], 0.0f);
            // The eight group-1 taps share one time, so each group-0 echo returns eightfold in
            // mono.
            EXPECT_NEAR (out.mono[later], 8.0f, 1e-5f);
        }
        // rms × √N is the square root of the summed squares. Only heard group-0 echoes, each
        // 0.7071, reach the left channel, giving 0.7071 × √heard.
        EXPECT_NEAR (test::rms (out.left.data(), (int) out.left.size()) * std::sqrt ((double) out.left.size()),
                     0.70710678 * std::sqrt ((double) c.heard), 1e-5);
    }
}

TEST (DelayNetworkTest, FeedbackLoopHoldsWholePeriodsOfTheNote)
{
    struct Case { float ms, hz; double periods; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // At 100 ms and 445 Hz there are 44.5 periods, held as 44, which is 4360.45 samples. A delay
    // of 0, -3 or NaN ms yields 11 periods, as 25 ms would (11.125). 25 ms at 27.5 Hz is under one
    // period, so it gives 0. 6000 ms at 441.3 Hz gives 2206 periods.
    for (auto c : { Case { 100.0f, 445.0f, 44.0 }, Case { 0.0f, 445.0f, 11.0 }, Case { -3.0f, 445.0f, 11.0 },
                    Case { nan, 445.0f, 11.0 }, Case { 6000.0f, 441.3f, 2206.0 }, Case { 25.0f, 27.5f, 0.0 },
                    Case { 100.0f, 0.0f, 0.0 }, Case { 100.0f, nan, 0.0 } })
    {
        MFeedbackDelay loop;
        loop.setSampleRate (rate);
        loop.reset();
        loop.setDelayTime (c.ms, false, c.hz);
        const double expected = c.periods * (std::isfinite (c.hz) && c.hz > 0.0f ? rate / c.hz : 0.0);
        EXPECT_NEAR (loop.getDelaySamples(), expected, 0.01) << c.ms << " ms at " << c.hz << " Hz";
        // Right after a reset the current delay already equals the target, so there is no glide
        // from an earlier value.
        EXPECT_NEAR (loop.currentDelay, expected, 0.01);
    }

    // An impulse in the loop comes round every 4360.45 samples at 44.1 kHz;
    // the cubic read keeps its sum, and its centroid moves by the fractional part.
    DelayNetwork net;
    preparePool (net, CloudSetup {});
    net.getFeedback().setDelayTime (100.0f, false, 445.0f);
    std::vector<float> out;
    for (int b = 0; b < 350; ++b)
    {
        std::array<float, n> mono {};
        if (b == 0)
            mono[0] = 1.0f;
        // Only the loop runs, and each block is written back with the loop's repeat added to it.
        net.renderFeedbackLoop (mono.data(), {});
        out.insert (out.end(), mono.begin(), mono.end());
    }
    for (int k = 1; k <= 5; ++k)
    {
        const double centre = k * 4360.449;
        double sum = 0.0, moment = 0.0;
        // A window of ±16 samples covers the spread of the cubic read, so the sum and centroid
        // include the whole repeat.
        for (int i = (int) centre - 16; i <= (int) centre + 16; ++i)
        {
            sum += out[(size_t) i];
            moment += out[(size_t) i] * i;
        }
        EXPECT_NEAR (sum, 1.0, 1e-4) << "repeat " << k;
        EXPECT_NEAR (moment / sum, centre, 0.01) << "repeat " << k;
    }
}

TEST (DelayNetworkTest, LazyCopyRendersBitIdenticallyToAnEagerCopy)
{
    TestModulation modulation;
    DelayNetwork pool;
    prepareBusyPool (pool);
    Output ignored;
    // The pool pre-renders without output so that its stores fill, just as a pool cloud would
    // before a voice copies it.
    renderCloudBlocks (pool, 0, 40, modulation, ignored, false);

    auto lazy = makeVoiceNetwork();
    auto eager = makeVoiceNetwork();
    lazy->copyFrom (pool, 1, true);
    eager->copyFrom (pool, 1, false);
    // Right after a lazy copy some blocks are still missing, so the comparison really exercises
    // fetching on demand.
    EXPECT_TRUE (lazy->anyBlocksMissing());
    EXPECT_FALSE (eager->anyBlocksMissing());

    Output a, b;
    renderCloudBlocks (*lazy, 40, 80, modulation, a);
    renderCloudBlocks (*eager, 40, 80, modulation, b);
    // Requiring non-silent output keeps the equality checks below from passing trivially.
    EXPECT_GT (test::rms (a.left.data(), (int) a.left.size()), 1e-3);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
    EXPECT_EQ (a.mono, b.mono);
}

TEST (DelayNetworkTest, VoiceSideAllocatesNothing)
{
    TestModulation modulation;
    DelayNetwork pool;
    prepareBusyPool (pool);
    Output ignored;
    renderCloudBlocks (pool, 0, 10, modulation, ignored, false);
    auto voice = makeVoiceNetwork();
    // Reserving before the guard keeps vector growth inside the helper out of the allocation
    // count.
    ignored.left.reserve (1 << 16);
    ignored.right.reserve (1 << 16);
    ignored.mono.reserve (1 << 16);
    ignored.left.clear();
    ignored.right.clear();
    ignored.mono.clear();

    test::RealtimeGuard guard;
    // Ends any earlier copy before the new one starts, as the audio thread does when a note ends.
    voice->markAllPresent();
    voice->copyFrom (pool, 1);
    voice->setDensity (3, false);
    renderCloudBlocks (*voice, 10, 20, modulation, ignored);
    renderCloudBlocks (*voice, 30, 5, modulation, ignored);
    EXPECT_EQ (guard.getAllocations(), 0);
}

TEST (DelayNetworkTest, PoolRenderThenVoiceCopyEqualsOneLongRender)
{
    constexpr int poolBlocks = 40, voiceBlocks = 70;
    TestModulation modulation;

    DelayNetwork whole;
    prepareBusyPool (whole);
    Output wholeOut;
    renderCloudBlocks (whole, 0, poolBlocks, modulation, wholeOut, false);
    // The single network changes density at the same block where the voice starts with it, so the
    // two outputs can match.
    whole.setDensity (5, false);
    renderCloudBlocks (whole, poolBlocks, voiceBlocks, modulation, wholeOut);

    DelayNetwork pool;
    prepareBusyPool (pool);
    Output poolOut, voiceOut;
    renderCloudBlocks (pool, 0, poolBlocks, modulation, poolOut, false);
    auto voice = makeVoiceNetwork();
    voice->copyFrom (pool, 1);
    voice->setDensity (5, false);
    renderCloudBlocks (*voice, poolBlocks, voiceBlocks, modulation, voiceOut);

    const auto tail = [&] (const std::vector<float>& v) {
        return std::vector<float> (v.end() - voiceBlocks * n, v.end());
    };
    EXPECT_EQ (voiceOut.left, tail (wholeOut.left));
    EXPECT_EQ (voiceOut.right, tail (wholeOut.right));
    EXPECT_EQ (voiceOut.mono, tail (wholeOut.mono));

    // Blocks the voice never read still hold old samples until they are fetched, so the stores
    // only match afterwards.
    fetchEverything (*voice);
    EXPECT_FALSE (voice->anyBlocksMissing());
    expectSameStores (*voice, whole);
}

TEST (DelayNetworkTest, ReadsStayInsideTheRingForLongDelaysAndDeepModulation)
{
    // A delay just below a power of two: the echo comes exactly once, at its
    // time, whether the tap reads plainly or through the modulated cubic read.
    const float ms = 1023.0f / 44.1f;
    std::array<float, n> silent {};
    for (int modulatedTaps : { 0, 1 })
    {
        DelayNetwork net;
        CloudSetup s;
        s.times[0] = ms;
        s.modulatedTaps = modulatedTaps;
        preparePool (net, s);
        DelayModulation m;
        // A silent LFO with a non-zero depth sends the modulated tap through its cubic read
        // without moving its delay.
        m.blocks.lfo = silent.data();
        m.lfoDepth = 50.0f;
        const auto out = renderImpulse (net, 20, m);
        // The check starts at 1 because the other taps at 0 ms echo the impulse at sample 0.
        for (int k = 1; k < 20 * n; ++k)
            ASSERT_NEAR (out.mono[(size_t) k], k == 1023 ? 1.0f : 0.0f, 1e-3f) << "sample " << k << " modulated " << modulatedTaps;
    }

    // Modulation that asks for a delay far longer than the ring is held at
    // the longest delay the ring holds, never wrapping onto recent samples.
    DelayNetwork net;
    CloudSetup s;
    s.times[0] = 10.0f;
    s.modulatedTaps = 1;
    preparePool (net, s);
    std::array<float, n> up {};
    up.fill (1.0f);
    DelayModulation deep;
    deep.blocks.lfo = up.data();
    deep.lfoDepth = 1.0e5f;
    const int start = 100;
    const auto out = renderImpulse (net, start + 40, deep, start);
    // The tap is expected to stop at the store length minus readReach plus 1.
    const int longest = net.getStore (0).getLength() - MDelayBase::readReach + 1;
    std::vector<float> after (out.mono.begin() + start * n + 1, out.mono.end());
    // after starts one sample past the impulse, so index longest - 1 lies exactly longest samples
    // after it.
    ASSERT_EQ (test::firstSampleAbove (after.data(), (int) after.size(), 1e-3), longest - 1);
    EXPECT_NEAR (after[(size_t) longest - 1], 1.0f, 1e-3f);
}

TEST (DelayNetworkTest, EightAndFourSampleCubicReadsRenderTheSameCloud)
{
    if (! test::VectorPathChoice (true).wideAvailable)
        GTEST_SKIP() << "this processor has no eight-sample path";

    // The pool's stores are only as long as their longest tap, so reads keep
    // straddling the ring end; the loop reads through the cubic read too.
    struct Case { const char* name; int modulatedTaps; float lfoDepth, env2Depth; float sizePercent; };
    for (auto c : { Case { "every tap, gentle", 32, 60.0f, -40.0f, 100.0f },
                    Case { "some taps, deep", 12, 900.0f, 300.0f, 100.0f },
                    Case { "every tap, short times", 32, 200.0f, 0.0f, 3.0f },
                    Case { "loop only", 0, 100.0f, 50.0f, 100.0f } })
    {
        SCOPED_TRACE (c.name);
        Output rendered[2];
        // Path 0 forces the eight-sample read and path 1 the four-sample read.
        for (int path = 0; path < 2; ++path)
        {
            test::VectorPathChoice chosen (path == 0);
            TestModulation modulation;
            modulation.lfoDepth = c.lfoDepth;
            modulation.env2Depth = c.env2Depth;
            auto setup = busyCloud();
            setup.modulatedTaps = c.modulatedTaps;
            setup.sizePercent = c.sizePercent;
            DelayNetwork net;
            preparePool (net, setup);
            net.getFeedback().setDelayTime (50.0f, false, 220.0f);
            renderCloudBlocks (net, 0, 300, modulation, rendered[path]);
        }
        EXPECT_GT (test::rms (rendered[0].left.data(), (int) rendered[0].left.size()), 1e-3);
        EXPECT_EQ (rendered[0].left, rendered[1].left);
        EXPECT_EQ (rendered[0].right, rendered[1].right);
        EXPECT_EQ (rendered[0].mono, rendered[1].mono);
    }
}

TEST (DelayNetworkTest, BadStoredValuesStayHarmless)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    DelayNetwork net;

    // Spread beyond its range still gives real, equal-power gains.
    struct SpreadCase { float spread, evenLeft, evenRight; };
    // Spread is clamped to its ends, and NaN falls back to the centre. Odd taps take the mirrored
    // gains.
    for (auto c : { SpreadCase { 3.0f, 0.0f, 1.0f }, SpreadCase { -7.0f, 1.0f, 0.0f },
                    SpreadCase { nan, 0.70710678f, 0.70710678f } })
    {
        net.setSpread (c.spread);
        EXPECT_NEAR (net.getTap (0).getLeftGain(), c.evenLeft, 1e-6f) << c.spread;
        EXPECT_NEAR (net.getTap (0).getRightGain(), c.evenRight, 1e-6f) << c.spread;
        EXPECT_NEAR (net.getTap (1).getLeftGain(), c.evenRight, 1e-6f) << c.spread;
    }

    // Size and tap times are clamped where they are read.
    EXPECT_EQ (DelayNetwork::sizeScale (-50.0f), 0.1f);
    EXPECT_EQ (DelayNetwork::sizeScale (inf), 1.0f);
    net.setTapDelay (0, nan);
    net.setTapDelay (1, -5.0f);
    net.setTapDelay (2, 1.0e9f);
    EXPECT_EQ (net.getTap (0).getDelayMs(), 0.0f);
    EXPECT_EQ (net.getTap (1).getDelayMs(), 0.0f);
    EXPECT_EQ (net.getTap (2).getDelayMs(), MDelayBase::maxDelayMs);

    // "Talv-Time" at or below 0 counts as 25 ms for the loop's ratio.
    auto& loop = net.getFeedback();
    loop.setSampleRate (rate);
    loop.setDelayTime (100.0f, false, 445.0f);
    for (float time : { 0.0f, -10.0f, nan })
    {
        // The ratio equals the loop delay in ms divided by 25 in every case, so zero, negative and
        // NaN times all count as 25 ms.
        loop.setRatioForTime (time);
        EXPECT_FLOAT_EQ (loop.ratio, loop.getDelayMs() / 25.0f) << time;
    }

    // A loop shorter than one sample adds nothing; it still writes the block.
    CloudSetup s;
    s.times = impulseModel();
    s.modulatedTaps = 32;
    preparePool (net, s);
    // 25 ms at 27.5 Hz holds zero periods, so the loop adds nothing to the block.
    net.getFeedback().setDelayTime (25.0f, false, 27.5f);
    std::array<float, n> ones {};
    ones.fill (1.0f);
    net.renderFeedbackLoop (ones.data(), {});
    for (float x : ones)
        ASSERT_EQ (x, 1.0f);

    // Non-finite input, modulation and depths never reach a store or the output.
    std::array<float, n> wild {};
    // Every sample is NaN, infinity or 1e6, in a repeating pattern of three.
    for (int i = 0; i < n; ++i)
        wild[(size_t) i] = (i % 3 == 0) ? nan : (i % 3 == 1 ? inf : 1.0e6f);
    DelayModulation m;
    m.blocks = { wild.data(), wild.data(), wild.data() };
    m.lfoDepth = inf;
    m.env1Depth = 100.0f;
    m.env2Depth = -1.0e9f;
    net.getFeedback().setDelayTime (40.0f, false, 440.0f);
    // Both a NaN ratio and, from block 30, an enormous one are applied while the loop is running.
    net.getFeedback().ratio = nan;
    for (int b = 0; b < 60; ++b)
    {
        if (b == 30)
            net.getFeedback().ratio = 1.0e30f; // the loop races to its target
        std::array<float, n> mono = wild, left {}, right {};
        float* channels[2] = { left.data(), right.data() };
        net.renderFeedbackLoop (mono.data(), m);
        net.render (channels, mono.data(), m);
        ASSERT_TRUE (test::allFinite (left.data(), n) && test::allFinite (right.data(), n)
                     && test::allFinite (mono.data(), n)) << "block " << b;
    }
    // Beyond the output, the stores themselves must contain only finite samples.
    for (int i = 0; i < DelayNetwork::numStores; ++i)
        EXPECT_TRUE (test::allFinite (net.getStore (i).getSamples(), net.getStore (i).getLength())) << i;
}

TEST (DelayNetworkTest, VoiceCopiesLazilyWhileTheWorkerRendersTheOtherCloud)
{
    // Two pool clouds of one key: the worker renders the one not playable;
    // the audio thread exchanges them only while its voice copies nothing,
    // starts notes on the playable one and checks the lazy copy against an
    // eager one. A low rate keeps the stores small.
    constexpr float lowRate = 4000.0f;
    CloudSetup setup = busyCloud();
    setup.sampleRate = lowRate;
    // Times four times longer at the low rate still give far fewer samples than at 44.1 kHz.
    for (auto& t : setup.times)
        t *= 4.0f;

    std::array<std::unique_ptr<DelayNetwork>, 2> clouds { std::make_unique<DelayNetwork>(), std::make_unique<DelayNetwork>() };
    std::atomic<DelayNetwork*> playable { clouds[0].get() }, rendering { clouds[1].get() };
    // A handshake flag: the worker sets 1 after rendering and the audio thread sets 0 after
    // exchanging. Each side acts only on the other's value, so the two never touch the same cloud
    // at once.
    std::atomic<int> rendered { 0 };
    std::atomic<bool> stop { false };
    std::atomic<int> renders { 0 }, busyPolls { 0 };

    auto voice = makeVoiceNetwork (lowRate);
    auto reference = makeVoiceNetwork (lowRate);

    auto renderPool = [&] (DelayNetwork& net, int seed) {
        TestModulation modulation;
        preparePool (net, setup);
        Output ignored;
        // The seed offsets the block numbers, so each render of a cloud gets different noise and
        // modulation.
        renderCloudBlocks (net, seed, 12, modulation, ignored, false);
    };
    renderPool (*clouds[0], 0);

    std::thread worker ([&] {
        int seed = 1;
        while (! stop.load())
        {
            busyPolls += voice->anyBlocksMissing() ? 1 : 0; // the scheduler's test
            if (rendered.load() == 0)
            {
                renderPool (*rendering.load(), seed++);
                rendered.store (1);
                ++renders;
            }
            else
                std::this_thread::yield();
        }
    });

    int mismatches = 0, swaps = 0, notes = 0;
    std::thread audio ([&] {
        TestModulation modulation;
        int block = 0, noteEnd = 0;
        // At least 600 blocks, and on until the worker has delivered twice:
        // a busy machine may leave it waiting for its turn; the bound sits far
        // above what any machine needs.
        for (int step = 0; step < 600 || (swaps < 2 && step < 600000); ++step)
        {
            if (step >= noteEnd)
                voice->markAllPresent(); // the note ends: its copy stops
            // The clouds are only exchanged while the voice copies nothing. A lazy voice still
            // fetching from the cloud it was given must not see the worker prepare that cloud
            // again.
            if (rendered.load() == 1 && ! voice->anyBlocksMissing())
            {
                DelayNetwork* p = playable.load();
                playable.store (rendering.load());
                rendering.store (p);
                rendered.store (0);
                ++swaps;
            }
            if (step >= noteEnd)
            {
                // Both copies start from the same cloud at the same block, so the lazy voice has
                // to match the eager reference sample for sample.
                voice->copyFrom (*playable.load(), 1, true);
                reference->copyFrom (*playable.load(), 1, false);
                // Notes last 10 to 59 blocks. Step 0 ends at 10, and step 10 ends at 10 + 10 + 70
                // mod 50, which is 40.
                noteEnd = step + 10 + (step * 7) % 50;
                ++notes;
            }
            Output a, b;
            renderCloudBlocks (*voice, block, 1, modulation, a);
            renderCloudBlocks (*reference, block, 1, modulation, b);
            ++block;
            mismatches += (a.left != b.left || a.right != b.right) ? 1 : 0;
        }
    });

    audio.join();
    // stop is set only after the audio thread has finished, so the worker keeps delivering for as
    // long as it is polled.
    stop.store (true);
    worker.join();

    EXPECT_EQ (mismatches, 0);
    EXPECT_GT (swaps, 1);
    EXPECT_GT (notes, 5);
    EXPECT_GT (renders.load(), 1);
    (void) busyPolls.load();
}
