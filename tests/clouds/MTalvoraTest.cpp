#include "engine/MEngine.h"
#include "engine/clouds/MTalvora.h"
#include "engine/dsp/DelayNetwork.h"
#include "engine/dsp/OscillatorSettings.h"
#include "support/RealtimeGuard.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <vector>

using namespace talvora;

namespace
{
constexpr int n = MTalvora::blockSize;
constexpr float rate = 44100.0f;

/** Render milliseconds that give exactly the given number of pre-render blocks. */
float renderMsForBlocks (int blocks)
{
    return ((float) blocks * n + 0.5f) * 1000.0f / rate;
}

/** An engine with the clouds on and a short cloud: fast-paced model at 10 %,
    so every group's taps speak within the first blocks. The engine is built
    once for the suite (it is slow to build); each test starts from the
    initial sound. */
struct MTalvoraTest : ::testing::Test
{
    static void SetUpTestSuite() { sharedEngine = new MEngine (nullptr); }
    static void TearDownTestSuite()
    {
        delete sharedEngine;
        sharedEngine = nullptr;
    }

    MTalvoraTest()
    {
        engine.talvoraActive.store (true);
        engine.changeSound ([] (SoundSettings& s)
        {
            s = SoundSettings();
            auto& t = s.talvora;
            t.modelIndex = 1;
            t.sizePercent = 10.0f;
            t.renderMs = renderMsForBlocks (20);
            t.density = 32;
        });
    }

    std::unique_ptr<MTalvora> makePoolCloud (int key = 60)
    {
        auto cloud = std::make_unique<MTalvora> (engine, key);
        cloud->setSampleRate (rate);
        return cloud;
    }

    /** A cloud as a voice holds one: stores for the longest delays, not yet
        playing any key. */
    std::unique_ptr<MTalvora> makeVoiceCloud()
    {
        auto cloud = std::make_unique<MTalvora> (engine, 127);
        cloud->setSampleRate (rate);
        cloud->getNetwork().allocateVoiceStores();
        cloud->active.store (true);
        return cloud;
    }

    /** VCO-1 alone as a sine, frozen into a loop of timeMs. */
    void freezeSine (float timeMs, float renderMs)
    {
        engine.changeSound ([=] (SoundSettings& s)
        {
            s.oscillators[0].wave = OscillatorWave::sine;
            s.oscillators[0].gain = 1.0f;
            s.oscillators[1].enabled = false;
            s.talvora.freeze = true;
            s.talvora.timeMs = timeMs;
            s.talvora.renderMs = renderMs;
        });
    }

    /** Renders blocks into out (appended, interleaved by channel blocks), with the
        modulation rendered before each block as the job and the voice do. */
    static void renderBlocks (MTalvora& cloud, int blocks, std::vector<float>& out)
    {
        float left[n], right[n];
        float* channels[2] = { left, right };
        for (int b = 0; b < blocks; ++b)
        {
            cloud.modulation.render (nullptr);
            cloud.renderBlock (channels);
            out.insert (out.end(), left, left + n);
            out.insert (out.end(), right, right + n);
        }
    }

    static std::vector<float> storeContents (const BlockStore& store)
    {
        const float* s = store.getSamples();
        return s == nullptr ? std::vector<float>() : std::vector<float> (s, s + store.getLength());
    }

    static MEngine* sharedEngine;
    MEngine& engine = *sharedEngine;
};

MEngine* MTalvoraTest::sharedEngine = nullptr;
}

//==============================================================================
TEST (MTalvoraDensity, PathsAndGainsFollowTheDensity)
{
    struct Case { int density; bool windowed; bool dirac; int paths; float gain; };
    const Case cases[] = {
        { 1, false, false, 1, 1.0f },
        { 8, false, false, 8, 1.0f / std::sqrt (8.0f) },
        { 9, false, false, 16, 0.25f },
        { 32, false, false, 5832, 1.0f / std::sqrt (5832.0f) },   // about 0.0131
        { 32, true, false, 5832, 1.0f / std::sqrt (2916.0f) },    // about 0.0185
        { 1, true, false, 1, 1.0f },                                // half a path counts as one
        { 32, false, true, 5832, 1.0f },                            // Dirac: full level
        { 0, false, false, 1, 1.0f },                               // below 1 counts as 1
        { -5, true, false, 1, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.density);
        EXPECT_EQ (MTalvora::pathCount (c.density), c.paths);
        EXPECT_NEAR (MTalvora::densityGain (c.density, c.windowed, c.dirac), c.gain, 1e-6f);
    }
}

TEST_F (MTalvoraTest, DensityReachesTheOutputGainAndTheTaps)
{
    engine.changeSound ([] (SoundSettings& s) { s.talvora.density = 9; });
    auto cloud = makePoolCloud();
    cloud->reset();
    EXPECT_NEAR (cloud->getOutputGain().target, 0.25f, 1e-6f);
    EXPECT_EQ (cloud->getNetwork().getTap (8).onGain.target, 1.0f);
    EXPECT_EQ (cloud->getNetwork().getTap (9).onGain.target, 0.0f);

    engine.changeSound ([] (SoundSettings& s) { s.oscillators[1].wave = OscillatorWave::dirac; });
    cloud->reset();
    EXPECT_EQ (cloud->getOutputGain().target, 1.0f);
}

//==============================================================================
TEST_F (MTalvoraTest, InactiveCloudRendersSilenceAndItsJobOnlyResets)
{
    engine.talvoraActive.store (false);
    auto cloud = makePoolCloud();
    ASSERT_FALSE (cloud->active.load());
    cloud->jobState.store (MTalvora::queued);
    cloud->renderRequests.store (3);

    EXPECT_EQ (cloud->runJob(), juce::ThreadPoolJob::jobHasFinished);
    EXPECT_EQ (cloud->jobState.load(), MTalvora::rendered);
    EXPECT_EQ (cloud->renderRequests.load(), 0);
    for (int s = 0; s < DelayNetwork::numStores; ++s)
        EXPECT_FALSE (cloud->getNetwork().getStore (s).hasSamples());

    std::vector<float> out;
    renderBlocks (*cloud, 8, out);
    for (float x : out)
        ASSERT_EQ (x, 0.0f);
}

TEST_F (MTalvoraTest, JobToldToStopRendersNothingAndEndsIdle)
{
    auto cloud = makePoolCloud();
    cloud->jobState.store (MTalvora::queued);
    cloud->renderRequests.store (2);
    cloud->signalJobShouldExit();

    cloud->runJob();
    // A skipped render must never be swapped in as if it had happened.
    EXPECT_EQ (cloud->jobState.load(), MTalvora::idle);
    EXPECT_EQ (cloud->renderRequests.load(), 2);
    EXPECT_FALSE (cloud->getNetwork().getStore (0).hasSamples());
}

TEST_F (MTalvoraTest, RenderTimeZeroStartsFromSilence)
{
    engine.changeSound ([] (SoundSettings& s) { s.talvora.renderMs = 0.0f; });
    auto cloud = makePoolCloud();
    cloud->runJob();
    ASSERT_EQ (cloud->jobState.load(), MTalvora::rendered);

    for (int s = 0; s < DelayNetwork::numGroups; ++s)
    {
        const auto& store = cloud->getNetwork().getStore (s);
        ASSERT_TRUE (store.hasSamples());
        EXPECT_EQ (store.getWritePos(), 0);
        for (float x : storeContents (store))
            ASSERT_EQ (x, 0.0f);
    }

    // The echoes fall after the note: silence until the shortest tap (45.7 ms
    // at 10 %: 201 samples) has passed, then the cloud speaks.
    std::vector<float> out;
    renderBlocks (*cloud, 40, out);
    for (int i = 0; i < 2 * n * 3; ++i)
        ASSERT_EQ (out[(size_t) i], 0.0f) << i;
    double energy = 0.0;
    for (float x : out)
        energy += (double) x * x;
    EXPECT_GT (energy, 0.0);
}

TEST_F (MTalvoraTest, ModelOutsideTheTableLeavesTheTapTimes)
{
    auto cloud = makePoolCloud();
    cloud->reset();
    const auto& network = cloud->getNetwork();
    std::vector<float> before;
    for (int i = 0; i < DelayNetwork::numTaps; ++i)
        before.push_back (network.getTap (i).getDelayMs());
    EXPECT_NEAR (before[0], 45.739f * 0.1f, 1e-3f);

    for (int model : { -1, 64, 1000 })
    {
        auto settings = engine.getSound().talvora;
        settings.modelIndex = model;
        cloud->applySettings (settings, MTalvora::settingsCopy);
        cloud->setPitchAndModel (false);
        for (int i = 0; i < DelayNetwork::numTaps; ++i)
            ASSERT_EQ (network.getTap (i).getDelayMs(), before[(size_t) i]) << model << " tap " << i;
    }

    auto settings = engine.getSound().talvora;
    settings.modelIndex = 0;
    cloud->applySettings (settings, MTalvora::settingsCopy);
    cloud->setPitchAndModel (false);
    EXPECT_NEAR (network.getTap (0).getDelayMs(), 1324.61f * 0.1f, 1e-2f);
}

//==============================================================================
TEST_F (MTalvoraTest, FrozenLoopJoinsWithoutAClick)
{
    // Middle C frozen into a 100 ms loop: the loop holds whole periods (26, a
    // fractional 4382.5 samples) and its end is cross-faded into its start, so
    // the circulating signal stays a smooth sine across every pass of the seam.
    freezeSine (100.0f, 0.0f);

    auto cloud = makePoolCloud (60);
    cloud->runJob();
    ASSERT_EQ (cloud->jobState.load(), MTalvora::rendered);

    const auto& loopStore = cloud->getNetwork().getStore (DelayNetwork::feedbackStore);
    const int start = loopStore.getWritePos();
    const float loop = cloud->getNetwork().getFeedback().getDelaySamples();
    ASSERT_GT (loop, 4000.0f);

    std::vector<float> out;
    renderBlocks (*cloud, (int) (3.0f * loop) / n, out);
    const int end = loopStore.getWritePos();
    ASSERT_GT (end, start + 2 * (int) loop);

    const float* ring = loopStore.getSamples();
    double peakLevel = 0.0, largestStep = 0.0;
    for (int i = start; i < end - 1; ++i)
    {
        peakLevel = std::max (peakLevel, (double) std::abs (ring[i]));
        largestStep = std::max (largestStep, (double) std::abs (ring[i + 1] - ring[i]));
    }
    ASSERT_GT (peakLevel, 0.3);
    // A sine's largest step is its level times 2 pi f / rate (0.037); a seam
    // out of phase would jump by up to twice the level.
    const double sineStep = peakLevel * 2.0 * juce::MathConstants<double>::pi * 261.63 / rate;
    EXPECT_LT (largestStep, sineStep * 1.05);

    for (float x : out)
        ASSERT_TRUE (std::isfinite (x));
}

TEST_F (MTalvoraTest, WindowedSourceIsGatedIntoOneGrainPerLoop)
{
    // 440 Hz, 100 ms: the loop is 4410 samples, so a grain period of 4352
    // (68 blocks) with a Hann grain of 25 % (1088 samples, 17 blocks) at its start.
    freezeSine (100.0f, renderMsForBlocks (3 * 68));
    engine.changeSound ([] (SoundSettings& s)
    {
        s.talvora.freeze = false;
        s.talvora.windowed = true;
        s.talvora.widthPercent = 25.0f;
        s.talvora.modelIndex = 0;   // long taps: the source store holds every grain
    });
    auto cloud = makePoolCloud (69);
    cloud->runJob();
    EXPECT_EQ (cloud->getWindowPosition(), 0);

    const auto& store = cloud->getNetwork().getStore (0);
    ASSERT_GE (store.getLength(), 3 * 4352);
    const float* source = store.getSamples();
    constexpr int period = 4352, grain = 1088;
    for (int p = 0; p < 3; ++p)
    {
        SCOPED_TRACE (p);
        const float* start = source + p * period;
        EXPECT_GT (test::peak (start + grain / 4, grain / 2), 0.5);
        EXPECT_LT (test::peak (start, 32), 0.01);
        EXPECT_LT (test::peak (start + grain + 64, period - grain - 64), 0.01);
    }
}

//==============================================================================
TEST_F (MTalvoraTest, VoiceCopyContinuesThePoolRender)
{
    // N blocks pre-rendered in the pool and M more in a voice's copy give the
    // same tap output and stores as one cloud rendered for N + M blocks.
    constexpr int voiced = 60;
    engine.changeSound ([] (SoundSettings& s)
    {
        s.talvora.modEnv1 = 0.0f;
        s.talvora.modLfo = 30.0f;
        s.talvora.modDelays = 12;
        s.talvora.density = 12;
    });

    auto pool = makePoolCloud();
    pool->runJob();
    auto reference = makePoolCloud();
    reference->runJob();
    ASSERT_EQ (pool->jobState.load(), MTalvora::rendered);

    auto voicePlayer = makeVoiceCloud();
    auto& voiceCloud = *voicePlayer;
    voiceCloud.takeOver (*pool, MTalvora::noteCopy, engine.getSound());
    EXPECT_EQ (voiceCloud.getKey(), 60);
    EXPECT_TRUE (voiceCloud.isCopying());

    std::vector<float> fromVoice, fromReference;
    renderBlocks (voiceCloud, voiced, fromVoice);
    renderBlocks (*reference, voiced, fromReference);
    ASSERT_EQ (fromVoice.size(), fromReference.size());
    double energy = 0.0;
    for (size_t i = 0; i < fromVoice.size(); ++i)
    {
        ASSERT_EQ (fromVoice[i], fromReference[i]) << "sample " << i;
        energy += (double) fromVoice[i] * fromVoice[i];
    }
    EXPECT_GT (energy, 0.0);

    // Once the blocks the voice never needed are fetched too, every store
    // equals the reference's.
    EXPECT_TRUE (voiceCloud.isCopying());
    for (int s = 0; s < DelayNetwork::numStores; ++s)
    {
        auto& voiceStore = voiceCloud.getNetwork().getStore (s);
        const auto& referenceStore = reference->getNetwork().getStore (s);
        ASSERT_EQ (voiceStore.getLength(), referenceStore.getLength());
        EXPECT_EQ (voiceStore.getWritePos(), referenceStore.getWritePos());
        voiceStore.fetchRange (0, voiceStore.getLength() - 1);
        EXPECT_EQ (voiceStore.missingBlocks(), 0);
        for (int i = 0; i < voiceStore.getLength(); ++i)
            ASSERT_EQ (voiceStore.getSamples()[i], referenceStore.getSamples()[i]) << "store " << s << " at " << i;
    }
    EXPECT_FALSE (voiceCloud.isCopying());
}

TEST_F (MTalvoraTest, VoicePlaybackAtUnitRateIsTheCloud)
{
    auto pool = makePoolCloud();
    pool->runJob();
    auto reference = makePoolCloud();
    reference->runJob();

    auto voicePlayer = makeVoiceCloud();
    auto& voiceCloud = *voicePlayer;

    std::vector<float> direct;
    renderBlocks (*reference, 40, direct);

    // Played through the resampler at speed 1 the cloud comes out one sample
    // late (the cubic read's lag), otherwise unchanged.
    float rates[n];
    std::fill (rates, rates + n, 1.0f);
    std::vector<float> played[2];
    played[0].reserve (38 * n);
    played[1].reserve (38 * n);

    // The note start and the playback allocate nothing (audio thread).
    test::RealtimeGuard guard;
    voiceCloud.takeOver (*pool, MTalvora::noteCopy, engine.getSound());
    for (int b = 0; b < 38; ++b)
    {
        float left[n] = {}, right[n] = {};
        float* channels[2] = { left, right };
        voiceCloud.modulation.render (nullptr);
        voiceCloud.render (channels, rates);
        played[0].insert (played[0].end(), left, left + n);
        played[1].insert (played[1].end(), right, right + n);
    }
    EXPECT_EQ (guard.getAllocations(), 0);

    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = 1; i < played[ch].size(); ++i)
        {
            const size_t b = (i - 1) / n, k = (i - 1) % n;
            ASSERT_NEAR (played[ch][i], direct[b * 2 * n + (size_t) ch * n + k], 1e-6f) << ch << " " << i;
        }
}

TEST_F (MTalvoraTest, VoicePlaybackRateTransposesTheCloud)
{
    // A frozen 440 Hz sine circulates in the pool cloud; a voice playing the
    // cloud at a fifth up (rate 1.5) sounds it at 660 Hz.
    freezeSine (100.0f, 300.0f);
    auto pool = makePoolCloud (69);
    pool->runJob();

    auto voicePlayer = makeVoiceCloud();
    auto& voiceCloud = *voicePlayer;
    voiceCloud.takeOver (*pool, MTalvora::noteCopy, engine.getSound());

    float rates[n];
    std::fill (rates, rates + n, 1.5f);
    std::vector<float> left;
    for (int b = 0; b < 120; ++b)
    {
        float l[n] = {}, r[n] = {};
        float* channels[2] = { l, r };
        voiceCloud.modulation.render (nullptr);
        voiceCloud.render (channels, rates);
        left.insert (left.end(), l, l + n);
    }
    const int skip = 20 * n;
    const int count = (int) left.size() - skip;
    const double at660 = test::goertzelAmplitude (left.data() + skip, count, 660.0, rate);
    const double at440 = test::goertzelAmplitude (left.data() + skip, count, 440.0, rate);
    EXPECT_GT (at660, 0.005);
    EXPECT_GT (at660, 20.0 * at440);
}

TEST_F (MTalvoraTest, SettingsUpdateWhilePlayingRampsAndKeepsTheHistory)
{
    auto pool = makePoolCloud();
    pool->runJob();
    auto voiceCloud = makeVoiceCloud();
    voiceCloud->takeOver (*pool, MTalvora::noteCopy, engine.getSound());
    std::vector<float> out;
    renderBlocks (*voiceCloud, 4, out);
    const int writePos = voiceCloud->getNetwork().getStore (0).getWritePos();
    const int missing = voiceCloud->getNetwork().getStore (0).missingBlocks();
    ASSERT_GT (missing, 0);

    engine.changeSound ([] (SoundSettings& s) { s.talvora.density = 1; });
    voiceCloud->copyFrom (nullptr, MTalvora::settingsCopy, engine.getSound());

    // The new density fades in; nothing restarts and the copy goes on.
    EXPECT_EQ (voiceCloud->getOutputGain().target, 1.0f);
    EXPECT_TRUE (voiceCloud->getOutputGain().isRamping());
    EXPECT_TRUE (voiceCloud->getNetwork().getTap (1).onGain.isRamping());
    EXPECT_EQ (voiceCloud->getNetwork().getStore (0).getWritePos(), writePos);
    EXPECT_EQ (voiceCloud->getNetwork().getStore (0).missingBlocks(), missing);
    EXPECT_EQ (voiceCloud->getKey(), 60);

    // A new note jumps to the density at once.
    voiceCloud->takeOver (*pool, MTalvora::legatoCopy, engine.getSound());
    EXPECT_FALSE (voiceCloud->getOutputGain().isRamping());
    EXPECT_EQ (voiceCloud->getOutputGain().current, 1.0f);
}

//==============================================================================
TEST_F (MTalvoraTest, OutputStaysFiniteAndBoundedForRandomSettings)
{
    juce::Random random (1234);
    const float unusable[] = { std::nanf (""), INFINITY, -INFINITY, -1.0e9f, 1.0e9f };
    auto pick = [&] (float low, float high) -> float
    {
        if (random.nextInt (5) == 0)
            return unusable[random.nextInt (5)];
        return low + random.nextFloat() * (high - low);
    };

    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE (round);
        SoundSettings s = engine.getSound();
        auto& t = s.talvora;
        t.density = random.nextInt ({ -3, 40 });
        t.renderMs = random.nextBool() ? pick (0.0f, 60.0f) : 20.0f;
        t.timeMs = pick (-50.0f, 600.0f);
        t.spreadPercent = pick (-150.0f, 150.0f);
        t.sizePercent = pick (0.0f, 20.0f);
        t.modLfo = pick (0.0f, 100.0f);
        t.modEnv1 = pick (0.0f, 100.0f);
        t.modEnv2 = pick (-100.0f, 100.0f);
        t.modDelays = random.nextInt ({ -2, 40 });
        t.modelIndex = random.nextInt ({ -2, 3 });
        t.freeze = random.nextBool();
        t.windowed = random.nextBool();
        t.widthPercent = pick (-10.0f, 120.0f);
        s.oscillators[1].wave = random.nextInt (4) == 0 ? OscillatorWave::dirac : OscillatorWave::sine;
        engine.changeSound ([&s] (SoundSettings& sound) { sound = s; });

        auto cloud = makePoolCloud (random.nextInt ({ 21, 109 }));
        cloud->runJob();
        ASSERT_EQ (cloud->jobState.load(), MTalvora::rendered);

        std::vector<float> out;
        renderBlocks (*cloud, 30, out);
        for (size_t i = 0; i < out.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (out[i])) << i;
            ASSERT_LT (std::abs (out[i]), 64.0f) << i;
        }
        for (int st = 0; st < DelayNetwork::numStores; ++st)
            for (float x : storeContents (cloud->getNetwork().getStore (st)))
                ASSERT_TRUE (std::isfinite (x));
    }
}
