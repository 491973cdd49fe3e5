#include "engine/MEngine.h"
#include "engine/clouds/MTalvora.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/parameters/ParameterId.h"
#include "engine/voices/VoiceManager.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

using namespace talvora;

namespace
{
using Clock = std::chrono::steady_clock;

void waitSettled (MTalvoraPool& pool)
{
    const auto deadline = Clock::now() + std::chrono::seconds (120);
    while (! pool.isSettled() && Clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
}
}

// Notes, render requests of both kinds, resets, key-range changes and Talvora
// on/off from three threads while an audio thread renders blocks.
TEST (TalvoraPoolStress, EveryThreadAtOnceThenAPromptShutDown)
{
    ManualClock clock;
    auto engine = std::make_unique<MEngine> (nullptr, clock);
    engine->setValue (ParameterId::talvRender, 20.0f, 0); // short renders: many of them
    engine->setValue (ParameterId::talvSize, 10.0f, 0);   // short delay lines: small stores
    engine->setTalvoraActive (true);
    engine->prepare (44100.0, 64);

    std::atomic<bool> done { false };
    std::atomic<int> badSamples { 0 }, blocks { 0 };

    std::thread audio ([&]
    {
        std::mt19937 random (1);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        while (! done.load())
        {
            midi.clear();
            const int key = 21 + (int) (random() % 88);
            if (random() % 3 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
            else
                midi.addEvent (juce::MidiMessage::noteOff (1, key, (juce::uint8) 0), 0);

            const int n = 64 * (1 + (int) (random() % 4));
            buffer.setSize (2, n, false, false, true);
            engine->process (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        badSamples.fetch_add (1);
            blocks.fetch_add (1);
        }
    });

    std::thread parameters ([&]
    {
        while (! done.load())
        {
            engine->getPool().requestRender (true);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    std::mt19937 random (2);
    const auto end = Clock::now() + std::chrono::milliseconds (1200);
    while (Clock::now() < end)
    {
        switch (random() % 6)
        {
            case 0: engine->resetTalvoras(); break;
            case 1: engine->setTalvoraActive (! engine->talvoraActive.load()); break;
            case 2: engine->changeNumberOfKeys (random() % 2 == 0 ? 25 : 61); break;
            case 3: engine->getPool().requestRender (false); break;
            case 4: clock.advance (1100); engine->timerTick(); break;
            default: engine->getPool().requestRenderAll(); break;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    done.store (true);
    audio.join();
    parameters.join();
    EXPECT_EQ (badSamples.load(), 0);
    EXPECT_GT (blocks.load(), 0);

    // Once everything has rendered and no voice copies, one block swaps in
    // every finished cloud, and each key keeps two distinct clouds.
    auto& pool = engine->getPool();
    engine->setTalvoraActive (true);
    pool.requestRenderAll();
    engine->getVoiceManager().stopVoices (0);
    waitSettled (pool);
    ASSERT_TRUE (pool.isSettled());
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        engine->process (buffer, midi);
    }
    for (int key = 0; key < 128; ++key)
    {
        auto* playable = pool.getCloud (0, key);
        auto* rendering = pool.getCloud (1, key);
        ASSERT_EQ (playable == nullptr, rendering == nullptr);
        if (playable == nullptr)
            continue;
        EXPECT_NE (playable, rendering);
        EXPECT_EQ (playable->jobState.load(), MTalvora::current) << key;
        EXPECT_NE (rendering->jobState.load(), MTalvora::rendered) << key;
        EXPECT_NE (rendering->jobState.load(), MTalvora::current) << key;
    }

    // Shut-down with long renders queued and one running.
    engine->setValue (ParameterId::talvRender, 5000.0f, 0);
    pool.requestRenderAll();
    std::this_thread::sleep_for (std::chrono::milliseconds (150));
    // The bound is far above a prompt shut-down even under the sanitizers on a
    // busy machine; that the queue is dropped rather than worked through is
    // shown by the pool's own stop test.
    const auto start = Clock::now();
    engine.reset();
    EXPECT_LT (std::chrono::duration_cast<std::chrono::seconds> (Clock::now() - start).count(), 30);
}
