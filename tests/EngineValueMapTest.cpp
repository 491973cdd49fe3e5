/*
 * Exercises the engine's parameter value map through three entry points: the editor's
 * setValue/getValue by parameter id and sub-index, the host's setParameter/getParameter by slot,
 * and the editor's setValueNotifyingHost. EffectSpy snapshots the engine's effect counters and the
 * pool's render counters, so each write can be checked for exactly which side effects it set off.
 * Some effects are deferred and appear only after runDeferredWork or after a processed block, so
 * many tests write, then run deferred work or render, then check. Several tests change
 * process-wide GlobalSettings and put the old value back before returning.
 */
#include "engine/GlissaroAudioProcessor.h"
#include "engine/GlobalSettings.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/parameters/ParameterId.h"
#include "engine/voices/VoiceManager.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <set>
#include <thread>
#include <utility>

using namespace talvora;

namespace
{
/** Which of the value map's effects a write set off. */
struct EffectSpy
{
    // Snapshots the counters at once, so a spy built on a fresh engine reports only effects from
    // writes made after it.
    explicit EffectSpy (MEngine& e) : engine (e) { reset(); }

    // Must be called before each write under test; effects() compares against the counters saved
    // here, so a missing reset lets earlier writes leak into the result.
    void reset()
    {
        // Unlike the other counters, parametersChanged is a flag that is cleared on the engine
        // itself rather than snapshotted, so resetting the spy also changes the engine's state.
        engine.parametersChanged.store (0);
        changes = engine.effectCounts.changeMessages.load();
        resets = engine.effectCounts.talvoraResets.load();
        envelopes = engine.effectCounts.envelopeUpdates.load();
        // Full renders feed the letter A; continuous renders are kept apart and are read only
        // through continuousRenders().
        renders = engine.getPool().getFullRenderRequestCount();
        continuous = engine.getPool().getContinuousRenderRequestCount();
    }

    /** The effects since reset, as letters: M C R A E. */
    std::string effects() const
    {
        // Letters are appended in a fixed order, so an expected string such as "RA" must list its
        // letters in the order M, C, R, A, E.
        std::string s;
        if (engine.parametersChanged.load() != 0) s += 'M';
        if (engine.effectCounts.changeMessages.load() != changes) s += 'C';
        if (engine.effectCounts.talvoraResets.load() != resets) s += 'R';
        if (engine.getPool().getFullRenderRequestCount() != renders) s += 'A';
        if (engine.effectCounts.envelopeUpdates.load() != envelopes) s += 'E';
        return s;
    }

    // Difference since the last reset; host writes to "Talv-Render" and selectors are checked with
    // this count rather than with a letter.
    int continuousRenders() const { return engine.getPool().getContinuousRenderRequestCount() - continuous; }
    // Counts change messages since reset, for tests that need to know how many were sent and not
    // only whether one was.
    int changeMessages() const { return engine.effectCounts.changeMessages.load() - changes; }

    MEngine& engine;
    int changes = 0, resets = 0, envelopes = 0, renders = 0, continuous = 0;
};

// Processes one 64-sample stereo block with no MIDI, which is how tests give the audio side a
// chance to apply queued changes such as a new host tempo or the sustain request.
void renderOneBlock (MEngine& engine)
{
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    engine.process (buffer, midi);
}
}

TEST (EngineValueMap, InitialValuesOfTheEngine)
{
    MEngine engine (nullptr);

    // id, sub-index, initial value
    const struct { int id, sub; float value; } cases[] = {
        { 1, 0, -3.0103f }, { 2, 0, -3.0103f }, { 3, 0, 50.0f }, { 4, 0, 0.0f }, { 6, 0, 0.0f },
        { 7, 0, 0.0f }, { 8, 0, 50.0f }, { 9, 0, 500.0f }, { 10, 0, -6.0f }, { 11, 1, 1000.0f },
        { 12, 0, 0.0f }, { 13, 0, -25.0f }, { 14, 0, 100.0f },
        { 17, 0, 1 }, { 17, 4, 1 },
        { 18, 0, 0 }, { 18, 1, 500 }, { 18, 4, 500 },
        { 19, 0, 100 }, { 19, 1, 0 }, { 19, 2, 100 }, { 19, 3, 0 }, { 19, 4, 100 },
        { 20, 0, 100 }, { 20, 1, -100 }, { 20, 2, 100 }, { 20, 3, 100 }, { 20, 4, 100 },
        { 21, 0, 1 }, { 22, 0, 0 }, { 23, 0, 1 }, { 24, 0, 1 },
        { 26, 0, 1 }, { 27, 0, 4 }, { 28, 0, 22050 }, { 29, 0, 0 }, { 30, 0, 0 },
        { 31, 0, 0 }, { 35, 0, 0 }, { 36, 0, 16 }, { 37, 0, 0 },
        { 38, 0, 1 }, { 39, 0, 0 }, { 40, 0, 1 }, { 41, 0, 0 }, { 42, 0, 0 }, { 45, 0, 0 },
        { 46, 0, 1 }, { 47, 0, 4 },
        { 50, 0, 1 }, { 50, 1, 1 }, { 51, 0, 0 }, { 52, 0, 3 }, { 52, 1, 0 }, { 53, 0, 0 }, { 53, 1, -12 },
        { 54, 1, 0 }, { 57, 0, 0 }, { 58, 0, 3 }, { 63, 0, 0 }, { 64, 0, -12 }, { 71, 0, 1 }, { 73, 0, 0 },
        { 76, 0, 5000 }, { 77, 0, 1 }, { 78, 0, 1000 }, { 79, 0, 1000 }, { 80, 0, 5000 }, { 82, 0, 50 },
        { 83, 0, 100 }, { 84, 0, 0 }, { 85, 0, 4 }, { 86, 0, 22050 }, { 87, 0, 0 }, { 90, 0, 50 },
        { 91, 0, 0 }, { 94, 0, 0 }, { 95, 0, 0 }, { 96, 0, 0 }, { 97, 0, 0 }, { 98, 0, 0 }, { 99, 0, 0 },
        { 100, 0, 0 }, { 101, 0, 25 }, { 102, 0, 0 }, { 103, 0, 0 }, { 104, 0, 0 }, { 105, 0, 0 },
        { 106, 0, 0 }, { 107, 0, 0 },
        { 108, 0, (float) juce::jlimit (1, 16, GlobalSettings::maxVoices.load()) },
    };

    // Each id and sub-index must read its default to within 1e-3; the last entry expects the voice
    // count to equal the global maxVoices setting clamped to 1..16.
    for (const auto& c : cases)
        EXPECT_NEAR (engine.getValue (c.id, c.sub), c.value, 1e-3) << "id " << c.id << " sub " << c.sub;

    // The velocity curve of sensitivity -25: x = 0.375, k = 1.75.
    EXPECT_NEAR (engine.getSound().velocity.curve[64], std::pow (0.5f, 1.75f), 1e-6);
}

TEST (EngineValueMap, EveryIdReadsBackAndFiresExactlyItsEffects)
{
    // id, sub-index, value written, value read back, effects
    const struct { int id, sub; float write, read; const char* effects; } cases[] = {
        { 1, 0, -6, -6, "M" },          { 2, 0, -6, -6, "M" },          { 3, 0, 25, 25, "M" },
        { 4, 0, -12, -12, "" },         { 5, 0, 3, 0, "" },             { 6, 0, 2.5f, 2, "" },
        { 7, 0, 100, 100, "E" },        { 8, 0, 30, 30, "E" },          { 9, 0, 700, 700, "E" },
        { 10, 0, -20, -20, "E" },       { 11, 0, 1500, 1500, "E" },     { 12, 0, 40, 40, "E" },
        { 13, 0, 50, 50, "E" },         { 14, 0, 60, 60, "E" },         { 15, 0, 3, 0, "" },
        { 16, 0, 3, 0, "" },            { 17, 2, 0, 0, "M" },           { 18, 3, 250, 250, "M" },
        { 19, 4, 30, 30, "M" },         { 20, 1, 50, 50, "M" },         { 21, 0, 0, 0, "M" },
        { 22, 0, 40, 40, "" },          { 23, 0, 3.7f, 3, "" },         { 24, 0, 0, 0, "" },
        { 25, 0, 3, 0, "" },            { 26, 0, 0, 0, "MC" },          { 27, 0, 7.9f, 7, "M" },
        { 28, 0, 1000, 1000, "M" },     { 29, 0, 30, 30, "M" },         { 30, 0, 1, 1, "C" },
        { 31, 0, 20, 20, "M" },         { 32, 0, -20, -20, "M" },       { 33, 0, 20, 20, "M" },
        { 34, 0, 20, 20, "M" },         { 35, 0, 20, 20, "" },          { 36, 0, 100, 100, "M" },
        { 37, 0, 1, 1, "M" },           { 38, 0, 5, 5, "M" },           { 39, 0, 300, 300, "M" },
        { 40, 0, 5.9f, 5, "M" },        { 41, 0, 1, 1, "M" },           { 42, 0, 90, 90, "" },
        { 43, 0, 3, 3, "M" },           { 44, 0, -3, -3, "M" },         { 45, 0, 50, 50, "" },
        { 46, 0, 2.5f, 3, "M" },        { 47, 0, 0.3f, 1, "M" },        { 48, 0, 3, 0, "" },
        { 49, 0, 3, 0, "" },            { 50, 1, 0, 0, "M" },           { 51, 1, -6, -6, "M" },
        { 52, 1, 2.7f, 2, "M" },        { 53, 0, 2.5f, 2, "M" },        { 54, 1, -3.5f, -4, "M" },
        { 55, 0, 30, 30, "M" },         { 56, 1, 1, 1, "M" },           { 57, 0, 30, 30, "M" },
        { 58, 0, 1.6f, 2, "M" },        { 59, 0, 5, 5, "M" },           { 60, 0, 10, 10, "M" },
        { 61, 0, 20, 20, "M" },         { 62, 0, 1, 1, "M" },           { 63, 0, 2.4f, 2, "M" },
        { 64, 0, 7, 7, "M" },           { 65, 0, -10, -10, "M" },       { 66, 0, 40, 40, "M" },
        { 67, 0, 1, 1, "M" },           { 68, 0, 2, 2, "M" },           { 69, 0, -5, -5, "M" },
        { 70, 0, 12, 12, "M" },         { 71, 0, 0, 0, "M" },           { 72, 0, 0, 0, "M" },
        { 73, 0, 1, 1, "M" },           { 74, 0, 1, 1, "M" },           { 75, 0, 3, 0, "" },
        { 76, 0, 2000, 2000, "" },      { 77, 0, 32.4f, 32, "M" },      { 78, 0, 500, 500, "M" },
        { 79, 0, 7, 7, "" },            { 80, 0, 7, 7, "M" },           { 81, 0, 3, 0, "" },
        { 82, 0, 70, 70, "" },          { 83, 0, 7, 7, "" },            { 84, 0, 1, 1, "MC" },
        { 85, 0, 9.9f, 9, "M" },        { 86, 0, 500, 500, "M" },       { 87, 0, 20, 20, "M" },
        { 88, 0, 20, 20, "M" },         { 89, 0, -20, -20, "M" },       { 90, 0, 80, 80, "" },
        { 91, 0, 10, 10, "M" },         { 92, 0, 5, 5, "M" },           { 93, 0, -5, -5, "M" },
        { 94, 0, 7.8f, 7, "M" },        { 95, 0, 1.4f, 1, "RA" },       { 96, 0, 1, 1, "M" },
        { 97, 0, 1, 1, "R" },           { 98, 0, 1, 1, "R" },           { 99, 0, 1, 0, "A" },
        { 100, 0, 1, 1, "" },           { 101, 0, 60, 60, "" },         { 102, 0, 3, 3, "M" },
        { 103, 0, 1, 1, "" },           { 104, 0, 1, 1, "M" },          { 105, 0, 50, 50, "M" },
        { 106, 0, 200, 200, "" },       { 107, 0, 1, 0, "" },           { 108, 0, 4, 4, "" },
    };

    // One engine for the whole table (an engine is costly to build): every id
    // is written once, so each write still starts from its default value.
    MEngine engine (nullptr);
    // The spy is built once and reset before each write, so each row's effects string covers only
    // that one setValue call.
    EffectSpy spy (engine);
    std::set<int> covered;
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("id " + std::to_string (c.id));
        covered.insert (c.id);

        spy.reset();
        // The read column differs from the written one where the map rounds, truncates or ignores
        // the value; for example 3.7 reads 3 for id 23, 1.6 reads 2 for id 58, -3.5 reads -4 for
        // id 54, and several ids written with 3 read 0.
        engine.setValue (c.id, c.write, c.sub);
        EXPECT_NEAR (engine.getValue (c.id, c.sub), c.read, 1e-3);
        EXPECT_EQ (spy.effects(), c.effects);
    }

    // Every id from ParameterId::first to ParameterId::last must appear in the table, so adding a
    // parameter id makes this test fail until a row with its expected effects is added.
    for (int id = ParameterId::first; id <= ParameterId::last; ++id)
        EXPECT_TRUE (covered.count (id) == 1) << "id " << id << " is not in the table";
}

TEST (EngineValueMap, GroupedValuesUseTheirSubIndex)
{
    MEngine engine (nullptr);

    // Writing sub-index 0 of env1Attack sets every record alike, and a sub-index beyond the
    // records (7 here) is clamped to a valid one rather than rejected.
    engine.setValue (ParameterId::env1Attack, 123.0f, 0);
    EXPECT_EQ (engine.getValue (ParameterId::env1Attack, 0), 123.0f);
    EXPECT_EQ (engine.getValue (ParameterId::env1Attack, 1), 123.0f);   // both records alike
    EXPECT_EQ (engine.getValue (ParameterId::env1Attack, 7), 123.0f);   // clamped record

    // env2Time keeps one value per stage record: writing record 3 leaves record 2 at its default
    // of 500.
    engine.setValue (ParameterId::env2Time, 42.0f, 3);
    EXPECT_EQ (engine.getValue (ParameterId::env2Time, 3), 42.0f);
    EXPECT_EQ (engine.getValue (ParameterId::env2Time, 2), 500.0f);

    // oscCoarse uses the sub-index to pick the oscillator, so sub-index 1 lands on vco2Coarse and
    // vco1Coarse keeps 0.
    engine.setValue (ParameterId::oscCoarse, 5.0f, 1);
    EXPECT_EQ (engine.getValue (ParameterId::vco2Coarse, 0), 5.0f);
    EXPECT_EQ (engine.getValue (ParameterId::vco1Coarse, 0), 0.0f);

    // The depths are shared by both oscillators.
    engine.setValue (ParameterId::vcoModEnv2, -7.0f, 0);
    EXPECT_EQ (engine.getSound().oscillators[0].env2Depth, -7.0f);
    EXPECT_EQ (engine.getSound().oscillators[1].env2Depth, -7.0f);

    // The LFO setters write record 0 only.
    engine.setValue (ParameterId::lfoRate, 9.0f, 0);
    // lfo[1] keeps its default rate of 1 Hz, which shows the write did not spread to the second
    // record.
    EXPECT_EQ (engine.getSound().lfo[0].rateHz, 9.0f);
    EXPECT_EQ (engine.getSound().lfo[1].rateHz, 1.0f);
}

TEST (EngineValueMap, Conversions)
{
    MEngine engine (nullptr);
    // Returns a copy of the mix section on each call, so every check sees the state after the most
    // recent write.
    const auto mix = [&engine] { return engine.getSound().mix; };

    // Dry/wet is a percentage: 0 gives wet 0 and dry 1, 100 gives wet 1 and dry 0, and the stored
    // value reads back unchanged.
    engine.setValue (ParameterId::dryWetMix, 0.0f, 0);
    EXPECT_FLOAT_EQ (mix().wetGain, 0.0f);
    EXPECT_FLOAT_EQ (mix().dryGain, 1.0f);
    EXPECT_FLOAT_EQ (engine.getValue (ParameterId::dryWetMix, 0), 0.0f);
    engine.setValue (ParameterId::dryWetMix, 100.0f, 0);
    EXPECT_FLOAT_EQ (mix().wetGain, 1.0f);
    EXPECT_FLOAT_EQ (mix().dryGain, 0.0f);
    EXPECT_FLOAT_EQ (engine.getValue (ParameterId::dryWetMix, 0), 100.0f);
    // Out of range it stays a mix, never NaN; a silent path reads as a finite level.
    engine.setValue (ParameterId::dryWetMix, 150.0f, 0);
    EXPECT_FLOAT_EQ (mix().dryGain, 0.0f);
    EXPECT_TRUE (std::isfinite (engine.getValue (ParameterId::dryLevel, 0)));

    // Levels are decibels converted to linear gain: -6 dB gives 10^(-6/20) ≈ 0.501187 and +6 dB
    // gives 10^(6/20) ≈ 1.995262.
    engine.setValue (ParameterId::mainVolume, -6.0f, 0);
    EXPECT_NEAR (engine.getSound().masterGain, 0.501187f, 1e-6);
    engine.setValue (ParameterId::talvGain, 6.0f, 0);
    EXPECT_NEAR (mix().talvoraGain, 1.995262f, 1e-5);

    // vcoMix 30 splits the gain as 1 - 0.30 = 0.7 for oscillator 0 and 0.30 for oscillator 1.
    engine.setValue (ParameterId::vcoMix, 30.0f, 0);
    EXPECT_FLOAT_EQ (engine.getSound().oscillators[0].gain, 0.7f);
    EXPECT_FLOAT_EQ (engine.getSound().oscillators[1].gain, 0.3f);
    engine.setValue (ParameterId::oscLevel, -6.0f, 1);   // a level overrides that VCO's share
    EXPECT_NEAR (engine.getSound().oscillators[1].gain, 0.501187f, 1e-6);

    // Switches: on at 0.5 or more; the filter page only above 0.5.
    engine.setValue (ParameterId::driveActive, 0.5f, 0);
    EXPECT_TRUE (engine.getSound().drive.active);
    engine.setValue (ParameterId::filterPage, 0.5f, 0);
    EXPECT_FALSE (engine.getSound().filterPage);

    // Non-finite values are refused.
    engine.setValue (ParameterId::vcfCutoff, std::nanf (""), 0);
    // Both the NaN and the infinite write are dropped, so the cutoff keeps its default of 22050.
    engine.setValue (ParameterId::vcfCutoff, HUGE_VALF, 0);
    EXPECT_EQ (engine.getValue (ParameterId::vcfCutoff, 0), 22050.0f);

    // The velocity curve follows the sensitivity.
    engine.setValue (ParameterId::env1Sensitivity, -100.0f, 0);
    EXPECT_NEAR (engine.getSound().velocity.curve[64], std::pow (0.5f, 4.0f), 1e-6);
    engine.setValue (ParameterId::env1Sensitivity, 100.0f, 0);
    EXPECT_NEAR (engine.getSound().velocity.curve[64], std::pow (0.5f, 0.25f), 1e-6);
    engine.setValue (ParameterId::env1Sensitivity, 0.0f, 0);
    EXPECT_NEAR (engine.getSound().velocity.curve[96], 0.75f, 1e-6);
}

TEST (EngineValueMap, SelectorsAndRounding)
{
    MEngine engine (nullptr);
    EffectSpy spy (engine);

    // "Talv-Density" is stored only when its rounded value changes.
    engine.setValue (ParameterId::talvDensity, 32.4f, 0);
    EXPECT_EQ (engine.getValue (ParameterId::talvDensity, 0), 32.0f);
    spy.reset();
    engine.setValue (ParameterId::talvDensity, 31.6f, 0);
    EXPECT_EQ (spy.effects(), "");

    // "Talv-Type": the model count or above, below 0 or the current index do nothing.
    for (float bad : { 2.0f, 5.0f, -1.0f, 0.0f, 0.4f })
    {
        spy.reset();
        engine.setValue (ParameterId::talvType, bad, 0);
        EXPECT_EQ (spy.effects(), "") << bad;
        EXPECT_EQ (engine.getValue (ParameterId::talvType, 0), 0.0f);
    }
    // It stores the whole number it tested: 0.6 rounds to model 1.
    engine.setValue (ParameterId::talvType, 0.6f, 0);
    EXPECT_EQ (engine.getValue (ParameterId::talvType, 0), 1.0f);
    EXPECT_EQ (engine.getSound().talvora.modelIndex, 1);

    // Dirac on one VCO switches the other off; the other's later wave leaves it on Dirac.
    engine.setValue (ParameterId::vco1Wave, 11.0f, 0);
    EXPECT_EQ (engine.getValue (ParameterId::vco2Wave, 0), 12.0f);
    engine.setValue (ParameterId::vco2Wave, 2.0f, 0);
    EXPECT_EQ (engine.getValue (ParameterId::vco1Wave, 0), 11.0f);
    engine.setValue (ParameterId::vco2Wave, 11.0f, 0);
    EXPECT_EQ (engine.getValue (ParameterId::vco1Wave, 0), 12.0f);

    // "LFO Nom" 0.3 stores 1, 2.5 stores 3.
    engine.setValue (ParameterId::lfoNumerator, 0.3f, 0);
    EXPECT_EQ (engine.getValue (ParameterId::lfoNumerator, 0), 1.0f);
    engine.setValue (ParameterId::lfoNumerator, 2.5f, 0);
    EXPECT_EQ (engine.getValue (ParameterId::lfoNumerator, 0), 3.0f);

    // Huge selector values saturate instead of overflowing.
    engine.setValue (ParameterId::vcfType, 1.0e30f, 0);
    EXPECT_EQ (engine.getValue (ParameterId::vcfType, 0), 17.0f);
    engine.setValue (ParameterId::env2Stage, -9.0f, 0);
    EXPECT_EQ (engine.getValue (ParameterId::env2Stage, 0), 0.0f);
}

TEST (EngineValueMap, TempoSyncedLfoRate)
{
    MEngine engine (nullptr);
    // With sync off, numerator 3 and denominator 8 are stored but the rate keeps its default of 1
    // Hz.
    engine.setValue (ParameterId::lfoNumerator, 3.0f, 0);
    engine.setValue (ParameterId::lfoDenominator, 8.0f, 0);
    EXPECT_EQ (engine.getValue (ParameterId::lfoRate, 0), 1.0f);   // sync off: untouched

    engine.setValue (ParameterId::lfoSync, 1.0f, 0);
    EXPECT_TRUE (engine.lfoSync.load());
    // At the default 120 bpm (2 beats per second) a 3/8 rate is 8 / 3 × 2 ≈ 5.333 Hz.
    EXPECT_FLOAT_EQ (engine.getValue (ParameterId::lfoRate, 0), 8.0f / 3.0f * 2.0f);  // 120 bpm

    // A new tempo reaches the rate at the next block that takes the changes.
    engine.prepare (44100.0, 64);
    // At 90 bpm (1.5 beats per second) the rate becomes 8 / 3 × 1.5 = 4 Hz, but only after the
    // next block has applied the tempo.
    engine.checkHostTempo (90.0);
    renderOneBlock (engine);
    EXPECT_FLOAT_EQ (engine.getValue (ParameterId::lfoRate, 0), 8.0f / 3.0f * 1.5f);
}

TEST (EngineValueMap, VoiceCountNeverExceedsTheAllocatedVoices)
{
    MEngine engine (nullptr);
    const int allocated = engine.getVoiceManager().getNumAllocatedVoices();

    // A voice count of 0 is raised to the minimum of 1.
    engine.setValue (ParameterId::maxNumVoices, 0.0f, 0);
    EXPECT_EQ (engine.getValue (ParameterId::maxNumVoices, 0), 1.0f);

    // Another instance raising the process-wide limit does not lift this
    // engine's polyphony above the voices it has.
    const int previous = GlobalSettings::maxVoices.load();
    // The global limit is put back afterwards; EXPECT failures do not end the test early, so the
    // restore line always runs.
    GlobalSettings::maxVoices.store (16);
    engine.setValue (ParameterId::maxNumVoices, 16.0f, 0);
    // The stored count is capped by the voices this engine allocated, not by the global setting of
    // 16.
    EXPECT_EQ (engine.getValue (ParameterId::maxNumVoices, 0), (float) allocated);
    GlobalSettings::maxVoices.store (previous);
}

TEST (EngineValueMap, SustainFromTheMessageThreadWaitsForTheAudioThread)
{
    MEngine engine (nullptr);
    engine.prepare (44100.0, 64);

    // From the message thread the pedal value is stored as a request at once, while the voice
    // manager's sustain changes only inside the next processed block.
    engine.setValue (ParameterId::sustainPedal, 1.0f, 0);
    EXPECT_EQ (engine.getValue (ParameterId::sustainPedal, 0), 1.0f);   // the button shows the request
    EXPECT_FALSE (engine.getVoiceManager().isSustainDown());            // the pedal is the audio thread's

    renderOneBlock (engine);
    EXPECT_TRUE (engine.getVoiceManager().isSustainDown());
    EXPECT_EQ (engine.getValue (ParameterId::sustainPedal, 0), 1.0f);

    // Release follows the same path: the value reads 0 at once, and the voice manager lets go of
    // sustain after the next block.
    engine.setValue (ParameterId::sustainPedal, 0.0f, 0);
    EXPECT_EQ (engine.getValue (ParameterId::sustainPedal, 0), 0.0f);
    renderOneBlock (engine);
    EXPECT_FALSE (engine.getVoiceManager().isSustainDown());
}

//==============================================================================
TEST (HostWrites, AFreshInstanceTakesAutomationToTheCachedValue)
{
    MEngine engine (nullptr);
    // A fresh engine's host cache holds 0 for slot 0, the case where treating "equal to cache" as
    // a repeat would drop a real write.
    ASSERT_EQ (engine.getCachedHostValue (0), 0.0f);

    // "Main Volume" at 0 dB while the cache still holds 0: automation to 0.0 is real.
    engine.setParameter (0, 0.0f);
    // Host 0.0 on slot 0 maps to -80 dB, so this also pins the bottom of the "Main Volume" host
    // range.
    EXPECT_FLOAT_EQ (engine.getValue (ParameterId::mainVolume, 0), -80.0f);
}

TEST (HostWrites, ARepeatHasNoEffectAtAll)
{
    MEngine engine (nullptr);
    EffectSpy spy (engine);

    // A host write to slot 49 requests one continuous render and stamps renderStamp at once, but
    // its change message waits for runDeferredWork.
    engine.setParameter (49, 0.5f);    // "Talv-Render" renders the clouds
    EXPECT_FLOAT_EQ (engine.getValue (ParameterId::talvRender, 0), 2500.0f);
    EXPECT_EQ (spy.continuousRenders(), 1);
    EXPECT_NE (engine.renderStamp.load(), 0u);
    engine.runDeferredWork();
    EXPECT_EQ (spy.changeMessages(), 1);

    spy.reset();
    // The same host value again is a repeat: no render, no change message and no effect letters.
    engine.setParameter (49, 0.5f);
    engine.runDeferredWork();
    EXPECT_EQ (spy.continuousRenders(), 0);
    EXPECT_EQ (spy.changeMessages(), 0);
    EXPECT_EQ (spy.effects(), "");

    // Within 0.00001 of the cache but moving the engine's value: not a repeat.
    engine.setParameter (49, 0.500005f);
    EXPECT_EQ (spy.continuousRenders(), 1);
    EXPECT_GT (engine.getValue (ParameterId::talvRender, 0), 2500.0f);
    EXPECT_EQ (engine.getCachedHostValue (49), 0.500005f);

    // The editor moved the value: the same host value is a real write again.
    engine.setValue (ParameterId::talvRender, 100.0f, 0);
    engine.setParameter (49, 0.5f);
    EXPECT_FLOAT_EQ (engine.getValue (ParameterId::talvRender, 0), 2500.0f);
}

TEST (HostWrites, RoundingSelectorsDoNotRenderOnRepeats)
{
    MEngine engine (nullptr);
    EffectSpy spy (engine);

    // 0.3 maps to 3.6, which rounds to wave 4 and requests one continuous render.
    engine.setParameter (6, 0.3f);     // "VCO-2 Wave" 3.6 rounds to 4
    EXPECT_EQ (engine.getValue (ParameterId::vco2Wave, 0), 4.0f);
    EXPECT_EQ (spy.continuousRenders(), 1);
    // 0.300004 is within 0.00001 of the cache and rounds to the same wave, so it counts as a
    // repeat and no render is requested.
    engine.setParameter (6, 0.300004f);
    EXPECT_EQ (spy.continuousRenders(), 1);

    // A value that differs from the cache writes even when it rounds the same.
    engine.setParameter (6, 0.31f);
    EXPECT_EQ (spy.continuousRenders(), 2);
    EXPECT_EQ (engine.getCachedHostValue (6), 0.31f);
}

TEST (HostWrites, SlotsOutOfTheHostsReachKeepOnlyTheCachedValue)
{
    MEngine engine (nullptr);
    const bool previous = GlobalSettings::fullAutomation.load();
    // With full automation off, slot 49 is out of the host's reach; slot 53 and free slot 100 are
    // out of reach regardless.
    GlobalSettings::fullAutomation.store (false);

    EffectSpy spy (engine);
    engine.setParameter (49, 1.0f);    // "Talv-Render" is extended
    engine.setParameter (53, 1.0f);    // "Talv-Type" is never automatable
    engine.setParameter (100, 0.7f);   // a free slot
    engine.runDeferredWork();
    EXPECT_EQ (engine.getCachedHostValue (49), 1.0f);
    EXPECT_EQ (engine.getCachedHostValue (53), 1.0f);
    EXPECT_EQ (engine.getCachedHostValue (100), 0.7f);
    // The engine values keep their defaults (5000 and model 0) even though each cache took the
    // written value, and no effect or render is counted.
    EXPECT_EQ (engine.getValue (ParameterId::talvRender, 0), 5000.0f);
    EXPECT_EQ (engine.getValue (ParameterId::talvType, 0), 0.0f);
    EXPECT_EQ (spy.effects(), "");
    EXPECT_EQ (spy.continuousRenders(), 0);

    // A host value outside 0..1 is kept as the nearest end: the host reads
    // back, and the state stores, a value it may hold.
    for (const auto& [written, kept] : { std::pair { 2.0f, 1.0f }, { -1.0f, 0.0f }, { 1e30f, 1.0f } })
    {
        // Out-of-reach slots store the host value clamped to 0..1, so a huge value such as 1e30
        // also reads back as 1.
        engine.setParameter (53, written);
        engine.setParameter (100, written);
        EXPECT_EQ (engine.getParameter (53), kept) << written;
        EXPECT_EQ (engine.getParameter (100), kept) << written;
    }
    engine.setParameter (53, 1.0f);
    engine.setParameter (100, 0.7f);

    // getParameter answers the cached value for them, the engine value otherwise.
    EXPECT_EQ (engine.getParameter (49), 1.0f);
    engine.setValue (ParameterId::mainVolume, 6.0f, 0);
    EXPECT_FLOAT_EQ (engine.getParameter (0), 1.0f);

    // Once full automation is on, slot 49 applies writes again, and 0.5 maps to 2500 as in the
    // unrestricted case.
    GlobalSettings::fullAutomation.store (true);
    engine.setParameter (49, 0.5f);
    EXPECT_FLOAT_EQ (engine.getValue (ParameterId::talvRender, 0), 2500.0f);
    GlobalSettings::fullAutomation.store (previous);
}

TEST (HostWrites, CloudResetsFromTheHostWaitForTheMessageThread)
{
    MEngine engine (nullptr);
    EffectSpy spy (engine);

    // The host write stores the freeze value immediately but neither resets the clouds nor sends a
    // change message.
    engine.setParameter (54, 1.0f);    // "Talv-Freeze", e.g. from the audio thread
    EXPECT_EQ (engine.getValue (ParameterId::talvFreeze, 0), 1.0f);
    EXPECT_EQ (spy.effects(), "");

    // The reset and the change message come from the deferred work, and only once: a second run
    // finds nothing pending.
    engine.runDeferredWork();
    EXPECT_EQ (spy.effects(), "CR");
    spy.reset();
    engine.runDeferredWork();
    EXPECT_EQ (spy.effects(), "");
}

TEST (HostWrites, AWriteThatLeavesASwitchOrSelectorAsItWasNeitherResetsNorSilences)
{
    namespace P = ParameterId;
    MEngine engine (nullptr);
    // The engine must be prepared before blocks are processed, because the test checks the audio
    // output of each block.
    engine.prepare (44100.0, 64);

    // Sixteen held notes (as many as the voices take), struck again after a
    // change that stops the voices.
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // Adds note-ons for keys 48 to 63 at sample 0 and processes a block, so voices are sounding
    // before the second write.
    const auto strikeNotes = [&]
    {
        for (int key = 48; key < 64; ++key)
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
        engine.process (buffer, midi);
    };

    using Write = std::function<void (float)>;
    // On a host thread of its own: this thread plays the blocks, and the
    // audio thread's own host values wait for its next block.
    const auto host = [&engine] (int id) -> Write
    {
        // The slot index is looked up once when the writer is made, and setParameter runs on a new
        // thread that is joined at once, so the thread's references to engine, slot and v stay
        // valid.
        return [&engine, slot = engine.getSlotIndex (id)] (float v) { std::thread ([&] { engine.setParameter (slot, v); }).join(); };
    };
    const auto editor = [&engine] (int id) -> Write
    {
        // Editor writes always use sub-index 0.
        return [&engine, id] (float v) { engine.setValue (id, v, 0); };
    };

    // Each value written twice: the second write has the same effect as the first.
    const struct { const char* what; Write write; float first, second; } cases[] = {
        { "host Talv-Freeze off", host (P::talvFreeze), 0.2f, 0.3f },
        { "host Talv-Freeze on", host (P::talvFreeze), 0.7f, 0.9f },
        { "Talv-Freeze", editor (P::talvFreeze), 0.0f, 0.4f },
        { "Talv-Active on", editor (P::talvActive), 1.0f, 0.7f },
        { "Talv-Active off", editor (P::talvActive), 0.0f, 0.2f },
        { "Talv-Type", editor (P::talvType), 1.0f, 1.3f },
        { "Max Num Voices beyond the voices", editor (P::maxNumVoices), 40.0f, 50.0f },
        { "Max Num Voices", editor (P::maxNumVoices), 3.0f, 3.6f },
        { "maximum voices setting", [&engine] (float v) { engine.getVoiceManager().setMaxVoices ((int) v); }, 16.0f, 16.0f },
        { "VCF Type", editor (P::vcfType), 7.0f, 7.5f },
        { "Talv-Filter Type", editor (P::talvFilterType), 9.0f, 9.2f },
        { "Talv-Filter Active", editor (P::talvFilterActive), 1.0f, 0.8f },
        { "filter on", editor (P::vcfOn), 1.0f, 0.9f },
        { "LFO sync", editor (P::lfoSync), 1.0f, 0.6f },
        { "host LFO Wave", host (P::lfoWave), 0.3f, 0.31f },
        { "host VCO-2 Wave", host (P::vco2Wave), 0.3f, 0.31f },
        { "host Talv-Windowed", host (P::talvWindowed), 0.6f, 0.8f },
        { "host Drive Active", host (P::driveActive), 0.6f, 0.8f },
        { "host Env-2 Repeat", host (P::env2Repeat), 0.1f, 0.2f },
    };

    // Each case makes a first write, lets deferred work and a block settle it, then makes a second
    // write that leaves the switch state or rounded selector unchanged; that write must add no
    // cloud reset and no busy raise, and the next block must not be silent.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.write (c.first);
        engine.runDeferredWork();
        strikeNotes();

        // Baselines are taken after the notes are struck, so only the second write can move these
        // counters.
        const int resets = engine.effectCounts.talvoraResets.load();
        const int raises = engine.busy.getRaiseCount();
        c.write (c.second);
        engine.runDeferredWork();
        EXPECT_EQ (engine.effectCounts.talvoraResets.load(), resets);
        EXPECT_EQ (engine.busy.getRaiseCount(), raises);

        buffer.clear();
        engine.process (buffer, midi);
        // A magnitude of 0 on channel 0 would mean the second write stopped the held voices.
        EXPECT_GT (buffer.getMagnitude (0, 0, 64), 0.0f) << "a silent block";
    }
}

TEST (HostWrites, MidiLearnMovesASlot)
{
    MEngine engine (nullptr);
    engine.prepare (44100.0, 64);
    // Storing -2 puts slot 28 into learning, as the inline comment marks; the first controller
    // message processed then binds it.
    engine.getSlot (28).midiController.store (-2);   // "VCF Reson" learns

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 0);
    engine.process (buffer, midi);

    // The slot binds to controller 20, and the value 127 that came with it sets resonance to 100,
    // the top of its range.
    EXPECT_EQ (engine.getSlot (28).midiController.load(), 20);
    EXPECT_FLOAT_EQ (engine.getValue (ParameterId::vcfResonance, 0), 100.0f);
}

TEST (HostWrites, AllocationFreeOnTheAudioThread)
{
    MEngine engine (nullptr);
    // Writing slots 0 to 71 before the guard lets any first-use allocation happen outside the
    // measured section.
    for (int i = 0; i < 72; ++i)   // warm-up: anything lazily created happens here
        engine.setParameter (i, 0.25f);

    // The guard counts allocations from here on; every slot up to numSlots, including any past the
    // warm-up range, must be written and read without one.
    test::RealtimeGuard guard;
    for (int i = 0; i < MEngine::numSlots; ++i)
    {
        engine.setParameter (i, 0.75f);
        (void) engine.getParameter (i);
    }
    EXPECT_EQ (guard.getAllocations(), 0);
}

//==============================================================================
TEST (HostText, TextAndValueAgree)
{
    MEngine engine (nullptr);
    // Text uses each parameter's unit and shows the engine's current value, for example 1234.5
    // after the cutoff write.
    EXPECT_EQ (engine.getParameterText (0), "0 dB");
    EXPECT_EQ (engine.getParameterText (3), "0");
    EXPECT_EQ (engine.getParameterText (72), "0");
    engine.setValue (ParameterId::vcfCutoff, 1234.5f, 0);
    EXPECT_EQ (engine.getParameterText (27), "1234.5 Hz");

    // The Env-2 stage slots show the selected stage, as getParameter does.
    engine.setValue (ParameterId::env2Stage, 3.0f, 0);
    engine.setValue (ParameterId::env2Level, 42.0f, 3);
    EXPECT_EQ (engine.getParameterText (43), "42 %");
    EXPECT_FLOAT_EQ (engine.getParameter (43), 0.42f);
}

//==============================================================================
namespace
{
// Records host notifications as strings in arrival order, values with four decimals, so a whole
// begin, value, end sequence can be compared as one joined string.
struct HostSpy : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int index, float value) override
    {
        events.add ("value " + juce::String (index) + " " + juce::String (value, 4));
    }
    void parameterGestureChanged (int index, bool starting) override
    {
        events.add ((starting ? "begin " : "end ") + juce::String (index));
    }
    juce::StringArray events;
};
}

TEST (EditorWrites, WrapTheChangeInAGestureWithoutWritingBack)
{
    // The processor owns the engine, and its parameters are the objects the host would observe; a
    // listener on each one sees what setValueNotifyingHost reports.
    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    HostSpy spy;
    for (auto* p : processor.getParameters())
        p->addListener (&spy);

    // An editor write outside a gesture is wrapped in its own begin and end, and the gesture flag
    // is closed again afterwards.
    engine.setValueNotifyingHost (ParameterId::mainVolume, 6.0f, 0);
    EXPECT_EQ (spy.events.joinIntoString ("|"), "begin 0|value 0 1.0000|end 0");
    EXPECT_FALSE (engine.gestureOpen);
    EXPECT_FLOAT_EQ (engine.getValue (ParameterId::mainVolume, 0), 6.0f);
    // The host's view moves to 1.0 (+6 dB) through the notification alone; the cache stays 0,
    // which shows the host's setValue did not call back into the engine.
    EXPECT_EQ (engine.getCachedHostValue (0), 0.0f);   // the host's setValue was not called back

    // Inside an open gesture (a knob being dragged) no second gesture starts.
    spy.events.clear();
    // The explicit gesture is already open, so the write inside it adds only its value event and
    // no nested begin or end.
    engine.beginParameterGesture (27);
    engine.setValueNotifyingHost (ParameterId::vcfCutoff, 22050.0f, 0);
    engine.endParameterGesture (27);
    EXPECT_EQ (spy.events.joinIntoString ("|"), "begin 27|value 27 1.0000|end 27");

    // Keys without a host slot, or slots out of the host's reach, only write.
    spy.events.clear();
    // filterPage has no host slot and vcfType's slot is out of reach, so both writes change only
    // the engine: no events, with vcfType still reading 5.
    engine.setValueNotifyingHost (ParameterId::filterPage, 1.0f, 0);
    engine.setValueNotifyingHost (ParameterId::vcfType, 5.0f, 0);
    EXPECT_TRUE (spy.events.isEmpty());
    EXPECT_EQ (engine.getValue (ParameterId::vcfType, 0), 5.0f);

    spy.events.clear();
    // Pushes the current value of every reachable slot to the host as value events, without
    // gesture events.
    engine.updateHostParameters();
    EXPECT_EQ (spy.events.size(), 64);   // every automatable slot with "Full Automation" on

    // The spy is declared after the processor and is destroyed first, so the listeners are removed
    // here to keep the parameters from holding a pointer to a destroyed object.
    for (auto* p : processor.getParameters())
        p->removeListener (&spy);
}
