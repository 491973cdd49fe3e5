#include "engine/GlobalSettings.h"
#include "engine/MEngine.h"
#include "engine/clouds/MTalvora.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/parameters/ParameterId.h"
#include "engine/voices/VoiceManager.h"
#include "engine/dsp/DelayNetwork.h"
#include "support/RealtimeGuard.h"
#include "tools/talvora-render/OfflineRenderer.h"

#include <gtest/gtest.h>
#include <chrono>
#include <thread>

using namespace talvora;

namespace
{
/** An engine whose clouds render little or no history ("Talv-Render" 0 by
    default) into small stores, so the tests mostly wait for the scheduler. */
struct PoolFixture
{
    explicit PoolFixture (bool talvoraOn = false, float renderMs = 0.0f)
    {
        engine.setValue (ParameterId::talvRender, renderMs, 0);
        engine.setValue (ParameterId::talvSize, 10.0f, 0); // short delay lines: small stores
        if (talvoraOn)
            engine.setTalvoraActive (true);
        engine.prepare (44100.0, 64);
        waitSettled();
    }

    MTalvoraPool& pool() { return engine.getPool(); }
    int state (int row, int key) { return pool().getCloud (row, key)->jobState.load(); }
    int requests (int key) { return pool().getCloud (1, key)->renderRequests.load(); }

    /** Waits (bounded far above the time it takes) until nothing is queued,
        running or asked for. */
    void waitSettled()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (120);
        while (! pool().isSettled() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        ASSERT_TRUE (pool().isSettled());
    }

    void playKeys (std::initializer_list<int> keys)
    {
        int rank = 1000;
        for (int key : keys)
            engine.getVoiceManager().recency[(size_t) key].store (rank++);
    }

    /** One engine block (64 samples) with the given MIDI. */
    void block (juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> buffer (2, 64);
        engine.process (buffer, midi);
    }

    ManualClock clock;
    MEngine engine { nullptr, clock };
};

/** Waits (bounded far above the time it takes) until the worker runs a
    render: a queued cloud whose job has cleared its requests. */
bool waitForRunningRender (PoolFixture& f)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (120);
    while (std::chrono::steady_clock::now() < deadline)
    {
        for (int key = 0; key < 128; ++key)
            if (auto* cloud = f.pool().getCloud (1, key))
                if (cloud->jobState.load() == MTalvora::queued && cloud->renderRequests.load() == 0)
                    return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return false;
}

int countRendered (PoolFixture& f)
{
    int n = 0;
    for (int key = 0; key < 128; ++key)
        if (auto* cloud = f.pool().getCloud (1, key))
            n += cloud->jobState.load() == MTalvora::rendered ? 1 : 0;
    return n;
}
}

TEST (TalvoraPool, CloudsExistOnlyForTheKeyRange)
{
    struct Case { int numberOfKeys, lowest, highest; };
    for (const auto& c : { Case { 25, 48, 72 }, Case { 88, 21, 108 }, Case { 49, 36, 84 } })
    {
        PoolFixture f;
        f.engine.changeNumberOfKeys (c.numberOfKeys);
        for (int key = 0; key < 128; ++key)
        {
            const bool inRange = key >= c.lowest && key <= c.highest;
            EXPECT_EQ (f.pool().getCloud (0, key) != nullptr, inRange) << c.numberOfKeys << " keys, key " << key;
            EXPECT_EQ (f.pool().getCloud (1, key) != nullptr, inRange);
            EXPECT_EQ (f.engine.getTalvora (key) != nullptr, inRange);
            if (inRange)
            {
                EXPECT_EQ (f.state (0, key), MTalvora::current);
                EXPECT_NE (f.state (1, key), MTalvora::current);
            }
        }
        // The new range is rendered at once.
        f.waitSettled();
        EXPECT_EQ (countRendered (f), c.highest - c.lowest + 1);
    }
}

TEST (TalvoraPool, NewCloudsRunAtTheEnginesRate)
{
    for (double rate : { 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        PoolFixture f;
        f.engine.prepare (rate, 64);
        f.engine.changeNumberOfKeys (61);
        int clouds = 0;
        for (int row = 0; row < 2; ++row)
            for (int key = 0; key < 128; ++key)
                if (auto* cloud = f.pool().getCloud (row, key))
                {
                    ++clouds;
                    EXPECT_EQ (cloud->getNetwork().getSampleRate(), (float) rate) << "row " << row << ", key " << key;
                }
        EXPECT_EQ (clouds, 2 * 63);
    }
}

TEST (TalvoraPool, ContinuousChangeRendersOnlyTheMostRecentKeys)
{
    PoolFixture f;
    f.block(); // swaps in what the first prepare rendered
    f.playKeys ({ 67, 64, 60 });

    // Many requests between two scheduler rounds are carried out as one; a
    // full request before them is called off with the other keys' renders.
    f.pool().requestRender (false);
    for (int i = 0; i < 100; ++i)
        f.pool().requestRender (true);

    f.waitSettled();
    EXPECT_EQ (countRendered (f), 3);
    for (int key = 36; key <= 84; ++key)
    {
        const bool recent = key == 60 || key == 64 || key == 67;
        EXPECT_EQ (f.state (1, key), recent ? MTalvora::rendered : MTalvora::idle) << key;
        EXPECT_EQ (f.pool().getCloud (1, key)->calledOff.load(), ! recent) << "renders of other keys are called off";
    }

    // The full request (the timer's, a second after the change) takes every key.
    f.pool().requestRender (false);
    f.waitSettled();
    EXPECT_EQ (countRendered (f), 49);
}

TEST (TalvoraPool, ARenderedCloudIsSwappedInOnceAndCarriesLaterRequests)
{
    PoolFixture f;
    f.block();
    const int swapsBefore = f.pool().getSwapCount();

    f.pool().requestRenderAll();
    f.waitSettled();
    auto* fresh = f.pool().getCloud (1, 60);
    auto* old = f.pool().getCloud (0, 60);
    ASSERT_EQ (fresh->jobState.load(), MTalvora::rendered);

    // A request that comes after the render started (the scheduler is held
    // meanwhile) goes with the swap to the cloud that goes back to rendering.
    {
        MTalvoraPool::RenderHold hold (f.pool());
        f.pool().requestRenderAll();
        f.block();
    }
    EXPECT_EQ (f.pool().getCloud (0, 60), fresh);
    EXPECT_EQ (f.pool().getCloud (1, 60), old);
    EXPECT_EQ (fresh->jobState.load(), MTalvora::current);
    EXPECT_FALSE (f.pool().swap (60)) << "each render is exchanged once";
    EXPECT_EQ (f.pool().getSwapCount() - swapsBefore, 49);

    f.waitSettled();
    EXPECT_EQ (old->jobState.load(), MTalvora::rendered) << "the carried request re-rendered the other cloud";

    // While no block runs, a render asked for again is rendered again rather
    // than swapped in stale later.
    f.pool().requestRenderAll();
    f.waitSettled();
    EXPECT_EQ (f.pool().getCloud (1, 60), old);
    EXPECT_EQ (old->jobState.load(), MTalvora::rendered);
    EXPECT_EQ (old->renderRequests.load(), 0);
    EXPECT_EQ (f.pool().getSwapCount() - swapsBefore, 49);
}

TEST (TalvoraPool, ARequestSurvivesTheSwapOfTheCloudItWasMeantFor)
{
    // The audio thread swaps the key's finished render in just after the
    // scheduler has read it from the rendering row and before the request
    // reaches it: the request must still re-render the key.
    struct SwapOnArrival : MTalvoraPool::RequestHook
    {
        explicit SwapOnArrival (MTalvoraPool& p) : pool (p) {}
        void requestReaching (int key) override
        {
            if (key == 60 && ! swapped.load())
                swapped.store (pool.swap (key));
        }
        MTalvoraPool& pool;
        std::atomic<bool> swapped { false };
    };

    PoolFixture f;
    f.block();
    f.pool().requestRenderAll();
    f.waitSettled();
    auto* fresh = f.pool().getCloud (1, 60);
    auto* old = f.pool().getCloud (0, 60);
    ASSERT_EQ (fresh->jobState.load(), MTalvora::rendered);

    SwapOnArrival hook (f.pool());
    f.pool().requestHook.store (&hook);
    f.pool().requestRenderAll();
    f.waitSettled();
    f.pool().requestHook.store (nullptr);

    ASSERT_TRUE (hook.swapped.load());
    EXPECT_EQ (f.pool().getCloud (0, 60), fresh);
    EXPECT_EQ (fresh->renderRequests.load(), 0) << "nothing is left waiting on the playable cloud";
    EXPECT_EQ (f.pool().getCloud (1, 60), old);
    EXPECT_EQ (old->jobState.load(), MTalvora::rendered) << "the request re-rendered the key";
    EXPECT_EQ (f.state (1, 61), MTalvora::rendered);
}

TEST (TalvoraPool, ResetDiscardsFinishedRendersAndNoteStartsSwapFirst)
{
    PoolFixture f;
    f.block();

    f.pool().requestRenderAll();
    f.waitSettled();
    f.engine.resetTalvoras();
    EXPECT_EQ (countRendered (f), 0) << "a reset discards renders not yet swapped in";
    f.waitSettled();
    EXPECT_EQ (countRendered (f), 49) << "and renders them again with the new settings";

    // A note start exchanges the finished cloud in before it takes it.
    f.pool().requestRenderAll();
    f.waitSettled();
    auto* fresh = f.pool().getCloud (1, 62);
    EXPECT_EQ (f.engine.getTalvora (62), fresh);
    EXPECT_EQ (f.engine.getTalvora (62), fresh);
}

TEST (TalvoraPool, AKeyWhoseVoiceStillCopiesIsNotSwapped)
{
    PoolFixture f (true, 50.0f); // a history the voice copies lazily
    f.block();

    juce::MidiBuffer noteOn;
    noteOn.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    f.block (noteOn);
    ASSERT_TRUE (f.engine.getVoiceManager().isKeyCopyingCloud (60));

    // A reset leaves the stores the voice copies from as they are.
    auto* playable = f.pool().getCloud (0, 60);
    const auto& store = playable->getNetwork().getStore (0);
    const float* samples = store.getSamples();
    const int writePos = store.getWritePos();
    ASSERT_NE (writePos, 0);
    const auto& otherStore = f.pool().getCloud (0, 61)->getNetwork().getStore (0);
    ASSERT_NE (otherStore.getWritePos(), 0);
    f.engine.resetTalvoras();
    EXPECT_EQ (store.getSamples(), samples);
    EXPECT_EQ (store.getWritePos(), writePos);
    EXPECT_EQ (otherStore.getWritePos(), 0) << "a cloud no voice copies from is reset";

    f.pool().requestRenderAll();
    f.waitSettled();
    f.block();
    EXPECT_EQ (f.pool().getCloud (0, 60), playable) << "the voice still copies from it";
    EXPECT_EQ (f.state (1, 60), MTalvora::rendered);
    EXPECT_NE (f.pool().getCloud (0, 61), f.pool().getCloud (1, 61)) << "other keys are swapped";
    EXPECT_EQ (f.state (0, 61), MTalvora::current);

    f.engine.getVoiceManager().stopVoices (0);
    f.block();
    EXPECT_NE (f.pool().getCloud (0, 60), playable) << "swapped once no voice copies";
}

TEST (TalvoraPool, RequestsAndSwapsOnTheAudioThreadAllocateNothing)
{
    PoolFixture f;
    f.playKeys ({ 60, 62 });
    f.pool().requestRenderAll();
    f.waitSettled();

    test::RealtimeGuard guard;
    f.pool().requestRender (true);
    f.pool().requestRenderAll();
    f.pool().swapRendered();
    EXPECT_NE (f.pool().getPlayable (60), nullptr);
    std::array<int, 128> order;
    f.engine.getKeysByRecency (order);
    EXPECT_EQ (guard.getAllocations(), 0);
    EXPECT_EQ (order[0], 62);
    EXPECT_EQ (order[1], 60);
}

TEST (TalvoraPool, StoppingWithRendersQueuedEndsPromptly)
{
    auto f = std::make_unique<PoolFixture> (true);
    f->block(); // swaps in the first renders
    f->engine.setValue (ParameterId::talvRender, 5000.0f, 0);
    f->pool().requestRenderAll();
    ASSERT_TRUE (waitForRunningRender (*f));

    // Stopping drops the queue: a stop that worked through it first would
    // leave all 49 clouds rendered, not the one or two finished meanwhile.
    f->pool().stop();
    EXPECT_LT (countRendered (*f), 10);
    for (int key = 36; key <= 84; ++key)
        EXPECT_NE (f->state (1, key), MTalvora::queued) << key;
    f.reset();
}

TEST (TalvoraPool, ARateChangeStopsTheRunningRenderBeforeTheTablesAreRebuilt)
{
    PoolFixture f (true);
    f.block(); // swaps in the first renders
    f.engine.setValue (ParameterId::talvRender, 5000.0f, 0);
    f.pool().requestRenderAll();
    ASSERT_TRUE (waitForRunningRender (f));

    // (Under ThreadSanitizer a render reading the tables while they are rebuilt is a report.)
    // The bound is far above what a prepare takes even under the sanitizers
    // on a busy machine; it catches a prepare stuck behind the queued renders.
    const auto start = std::chrono::steady_clock::now();
    f.engine.prepare (48000.0, 64);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT (std::chrono::duration_cast<std::chrono::seconds> (elapsed).count(), 30);
    EXPECT_EQ (countRendered (f), 0) << "no render of the old rate survives";
}

TEST (TalvoraPool, WaitingForTheCloudsRunsThePendingFullRenderFirst)
{
    PoolFixture f;
    f.playKeys ({ 60 });
    f.engine.lfoSync.store (true);
    f.engine.checkHostTempo (100.0); // continuous request now, a full one a second later
    ASSERT_NE (f.engine.renderStamp.load(), 0u);

    juce::String error;
    ASSERT_TRUE (OfflineRenderer::waitForClouds (f.engine, error)) << error;
    EXPECT_TRUE (f.pool().isSettled());
    EXPECT_EQ (f.engine.renderStamp.load(), 0u);
    EXPECT_EQ (countRendered (f), 49);
}
