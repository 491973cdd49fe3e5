/*
 * Drives OfflinePaceDetector with a scripted clock and checks when it reports offline rendering,
 * then checks that GlissaroAudioProcessor applies that judgement only for a VST2 host whose
 * callback returns the level its case calls unknown. judge turns each Timeline into blockStarts
 * calls stamped with integer nanoseconds. It advances the clock by wallPerAudio seconds per second
 * of audio after each block, and reports the first call whose answer disagrees with its Stretch's
 * expectation. The processor test feeds blocks 0.25 ms apart on an injected clock and reads the
 * engine's flag after about two seconds of audio.
 */
#include "engine/GlissaroAudioProcessor.h"
#include "engine/OfflinePaceDetector.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace talvora;

namespace
{
// Turns block sizes into seconds for both tests, so a 512-sample block lasts about 10.7 ms.
constexpr double rate = 48000.0;

/** A stretch of a host's blocks: its audio, how long the host takes per
    second of it, and what is to be seen meanwhile. */
struct Stretch
{
    // anything leaves a stretch unjudged, for run-ins where the detector may still be deciding.
    // realTimeAfterHalfASecond judges a call only once audioSoFar reaches maxLeadSeconds plus one
    // block.
    enum class Expect { anything, realTime, offline, realTimeAfterHalfASecond };

    // Rounded to whole blocks in judge: 6.0 s of 512-sample blocks at 48 kHz is 562.5 blocks,
    // which lround makes 563.
    double audioSeconds;
    int blockSamples;
    double wallPerAudio;   // 1 real time, 0.025 forty times faster, 0 a clock that stands still
    Expect expect;
    int callsPerBlock = 1; // a host that splits each block into calls at the same moment
    double waitSeconds = 0.0; // the plug-in waits this long in the stretch's first block
    double stallSeconds = 0.0; // the host stalls this long before the stretch
};

struct Timeline
{
    std::string name;
    std::vector<Stretch> stretches;
};

using Expect = Stretch::Expect;

/** Plays the timeline through a detector and returns what went against the expectations. */
std::string judge (const Timeline& timeline)
{
    OfflinePaceDetector detector;
    detector.prepare (rate);
    // Kept in seconds and converted at each call, so the starting 1000 s reaches the detector as
    // 1e12 ns.
    double now = 1000.0; // seconds of the scripted clock
    std::string faults;
    for (size_t s = 0; s < timeline.stretches.size(); ++s)
    {
        const auto& stretch = timeline.stretches[s];
        now += stretch.stallSeconds;
        const int blocks = (int) std::lround (stretch.audioSeconds * rate / stretch.blockSamples);
        // Integer division: a 512-sample block split into 4 calls gives four 128-sample calls.
        const int callSamples = stretch.blockSamples / stretch.callsPerBlock;
        for (int b = 0; b < blocks; ++b)
        {
            const double audioSoFar = (double) b * stretch.blockSamples / rate;
            for (int c = 0; c < stretch.callsPerBlock; ++c)
            {
                // now only advances after the inner loop, so every call of one block carries the
                // same timestamp, which is what the split-call timelines exercise.
                const bool offline = detector.blockStarts ((std::int64_t) std::llround (now * 1.0e9), callSamples);
                // The wait is charged once per stretch, in the first call of its first block. It
                // moves the clock and is reported through blockWaited as the same number of
                // nanoseconds.
                if (b == 0 && c == 0 && stretch.waitSeconds > 0.0)
                {
                    now += stretch.waitSeconds;
                    detector.blockWaited ((std::int64_t) std::llround (stretch.waitSeconds * 1.0e9));
                }
                const bool wantOffline = stretch.expect == Expect::offline;
                // audioSoFar counts only the blocks before this one, so the extra block in the
                // threshold keeps the judged region strictly past maxLeadSeconds of new audio.
                const bool judged = stretch.expect == Expect::realTime || stretch.expect == Expect::offline
                                 || (stretch.expect == Expect::realTimeAfterHalfASecond
                                     && audioSoFar >= OfflinePaceDetector::maxLeadSeconds + (double) stretch.blockSamples / rate);
                // Only the first disagreement is kept, so the message names the earliest stretch
                // and block where the detector answered wrongly.
                if (judged && offline != wantOffline && faults.empty())
                    faults = "stretch " + std::to_string (s) + " block " + std::to_string (b) + ": "
                           + (offline ? "offline" : "real time");
            }
            // A wallPerAudio of 0 leaves now unchanged, so all calls of such a stretch share one
            // timestamp.
            now += stretch.wallPerAudio * stretch.blockSamples / rate;
        }
    }
    return faults;
}
}

TEST (OfflinePaceDetector, BelievesOfflineOnlyFromAHostFarFasterThanRealTime)
{
    // A short burst (0.5 s at 0.01) and a steady three times real time must both stay real time.
    // Exports at 0.025, forty times faster, must read as offline once past an unjudged run-in,
    // even across a three-second wait or a 0.1 s stall.
    const std::vector<Timeline> timelines {
        { "real time", { { 6.0, 512, 1.0, Expect::realTime } } },
        { "real time, each block split into four calls at one moment", { { 6.0, 512, 1.0, Expect::realTime, 4 } } },
        { "real time at 64 samples", { { 3.0, 64, 1.0, Expect::realTime } } },
        { "a host that renders ahead in a burst, then keeps real time",
          { { 0.5, 512, 0.01, Expect::realTime }, { 5.0, 512, 1.0, Expect::realTime } } },
        { "a burst after a second of real time", { { 1.1, 512, 1.0, Expect::realTime }, { 0.5, 512, 0.01, Expect::realTime }, { 3.0, 512, 1.0, Expect::realTime } } },
        { "a clock that does not move", { { 5.0, 512, 0.0, Expect::realTime } } },
        { "an export after two seconds of stopped blocks",
          { { 1.5, 1024, 1.0, Expect::realTime }, { 2.0, 1024, 0.025, Expect::anything }, { 10.0, 1024, 0.025, Expect::offline } } },
        { "an export whose run-in starts half way through a second of real time",
          { { 1.5, 1024, 1.0, Expect::realTime }, { 1.2, 1024, 0.025, Expect::anything }, { 5.0, 1024, 0.025, Expect::offline } } },
        { "an export that waits three seconds for a cloud and stalls a tenth of a second",
          { { 2.0, 1024, 0.025, Expect::anything }, { 2.0, 1024, 0.025, Expect::offline, 1, 3.0 },
            { 2.0, 1024, 0.025, Expect::offline, 1, 0.0, 0.1 } } },
        { "an export in calls split at automation points",
          { { 2.0, 1024, 0.025, Expect::anything, 8 }, { 5.0, 1024, 0.025, Expect::offline, 8 } } },
        { "an export, then real-time play",
          { { 3.0, 1024, 0.025, Expect::anything }, { 5.0, 1024, 1.0, Expect::realTimeAfterHalfASecond } } },
        { "an export, then real-time play split into calls",
          { { 3.0, 256, 0.025, Expect::anything }, { 5.0, 256, 1.0, Expect::realTimeAfterHalfASecond, 4 } } },
        { "an export at three times real time stays real time", { { 6.0, 512, 1.0 / 3.0, Expect::realTime } } },
    };
    for (const auto& timeline : timelines)
        EXPECT_EQ (judge (timeline), "") << timeline.name;
}

// The case with a real-time answer and the case without a callback must both stay real time
// despite the same fast clock; only the unknown answer lets the pace decide.
TEST (OfflinePaceDetector, TheProcessorJudgesThePaceOnlyOfAVst2HostThatCannotTell)
{
    struct Case
    {
        const char* name;
        bool vst2;
        int processLevel;
        bool offlineAfterTwoSeconds;
    };
    const Case cases[] {
        { "VST2 host answering unknown", true, 0, true },
        { "VST2 host answering real time", true, 2, false },
        { "VST3 or standalone (no VST2 callback)", false, 0, false },
    };
    for (const auto& c : cases)
    {
        // Each case gets a fresh processor, so callbacks and clock readings do not carry over
        // between cases.
        GlissaroAudioProcessor processor;
        std::int64_t now = 0;
        int asked = 0;
        // The clock lambda reads now by reference, so the increments in the block loop are what
        // the processor sees.
        processor.setPaceClock ([&now] { return now; });
        if (c.vst2)
            processor.handleVstHostCallbackAvailable ([&] (juce::int32 opcode, juce::int32, juce::pointer_sized_int, void*, float) -> juce::pointer_sized_int
            {
                if (opcode != 23)
                    return 0;
                ++asked;
                return c.processLevel;
            });
        processor.prepareToPlay (rate, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        // The cast truncates 187.5 to 187 blocks, just under two seconds of audio.
        for (int b = 0; b < (int) (2.0 * rate / 512); ++b)
        {
            processor.processBlock (buffer, midi);
            // 250,000 ns of clock per 512 samples of audio is about 43 times faster than real
            // time, enough to count as offline when the pace is judged.
            now += 250'000; // 0.25 ms per 10.7 ms block
        }
        EXPECT_EQ (processor.getEngine().isRenderingOffline(), c.offlineAfterTwoSeconds) << c.name;
        // The VST3 case has no callback, so asked stays 0 there.
        EXPECT_LE (asked, 1) << c.name << ": the process level is asked once per prepareToPlay";
    }
}
