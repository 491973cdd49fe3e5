/*
 * Checks OscillatorSources, the pair of oscillators that a voice or master plays, through the same
 * value writes the engine uses. Helpers share one wavetable bank built at 44.1 kHz. They set up a
 * master by starting it first and then switching VCO-1 on with a wave and a coarse tune. They
 * start voices from that master with a note copy. Both orders matter because start resets most
 * settings (see the reset test), so anything written or copied before it would be lost. All
 * rendering goes in 64-sample blocks.
 */
#include "engine/parameters/ParameterId.h"
#include "engine/dsp/OscillatorSources.h"
#include "engine/dsp/WavetableBank.h"
#include "support/RealtimeGuard.h"
#include "support/SignalAnalysis.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace talvora;
using namespace talvora::test;
namespace P = ParameterId;

namespace
{
// Samples per render call; renderSources and the raw render offsets in the tests step by it.
constexpr int block = 64;

// The function-local static is built on first use only, so every test shares one bank at 44100 Hz
// and the build runs once per test process.
const WavetableBank& bank44()
{
    static WavetableBank bank;
    if (! bank.isBuilt())
        bank.build (44100.0f);
    return bank;
}

// Returns one frequency for every key; at its default of 0 the tuning test expects the key itself
// as the note.
struct FixedTuning : OscillatorResources::KeyTuning
{
    float frequency = 0.0f;
    float getTunedFrequency (int) const noexcept override { return frequency; }
};

OscillatorResources resources (const OscillatorResources::KeyTuning* tuning = nullptr)
{
    // Bank, a null second member and the optional tuning, in that order.
    return { &bank44(), nullptr, tuning };
}

/** Writes one value of ParameterIds 50..74 into both oscillators' settings,
    as the engine does into its master settings; false for other ids. */
bool writeValue (OscillatorSources& sources, int id, float value, int subIndex)
{
    // getSettings gives a copy of both oscillators' settings. One id can change both of them
    // (vcoMix sets both gains, Dirac on one switches the other off), so both are written back. On
    // a refused id nothing is written.
    auto pair = sources.getSettings();
    if (! setOscillatorValue (pair, id, value, subIndex))
        return false;
    sources[0].settings = pair[0];
    sources[1].settings = pair[1];
    return true;
}

// Reads from the same pair the writes go to, so a written value read back shows how it was stored,
// e.g. a level as a linear gain.
float readValue (const OscillatorSources& sources, int id, int subIndex)
{
    return getOscillatorValue (sources.getSettings(), id, subIndex);
}

/** A master set up like the engine's: started, then one oscillator switched on. */
void setUpMaster (OscillatorSources& master, int wave, float coarse = 0.0f)
{
    // Start comes before the writes because start resets the settings; written first, they would
    // be lost.
    master.setResources (resources());
    master.start (44100.0f, 127);
    writeValue (master, P::oscOn, 1.0f, 0);
    writeValue (master, P::vco1Wave, (float) wave, 0);
    writeValue (master, P::vco1Coarse, coarse, 0);
}

std::vector<float> renderSources (OscillatorSources& sources, int blocks, const ModulationBlocks& modulation = {},
                                  const float* extraPitch = nullptr)
{
    // Zero-filled and blocks × 64 long; the same extra pitch pointer and modulation go to every
    // block.
    std::vector<float> out ((size_t) blocks * block, 0.0f);
    for (int b = 0; b < blocks; ++b)
        sources.render (out.data() + b * block, extraPitch, modulation);
    return out;
}

/** A voice's sources for a key: start, then copy the master (mode 1). */
void startVoice (OscillatorSources& voice, const OscillatorSources& master, int key)
{
    // The copy must follow start, which resets the settings and would otherwise undo it.
    voice.setResources (resources());
    voice.start (44100.0f, key);
    voice.copyFrom (master, OscillatorSources::noteCopy);
}
}

TEST (Oscillator, VcoMixAndLevelsAsATable)
{
    OscillatorSources sources;
    // Each step writes one value, then checks both gains and the read-backs of the mix and of
    // VCO-2's level in dB.
    struct Step { int id; float value; int sub; float gain1, gain2, mixReadBack; };
    // Mix 30 gives gains 1 − 0.3 and 0.3. Then −6 dB on VCO-2 gives 10^(−6/20) ≈ 0.501187 while
    // the mix still reads 30. Then 0 dB on VCO-1 gives gain 1, and the mix reads 0. Finally mix
    // 100 gives 0 and 1.
    const Step steps[] = {
        { P::vcoMix, 30.0f, 0, 0.7f, 0.3f, 30.0f },
        { P::oscLevel, -6.0f, 1, 0.7f, 0.501187f, 30.0f },   // a later level overrides one share
        { P::oscLevel, 0.0f, 0, 1.0f, 0.501187f, 0.0f },
        { P::vcoMix, 100.0f, 0, 0.0f, 1.0f, 100.0f },
    };

    for (const auto& s : steps)
    {
        ASSERT_TRUE (writeValue (sources, s.id, s.value, s.sub));
        EXPECT_NEAR (sources[0].settings.gain, s.gain1, 1e-5f);
        EXPECT_NEAR (sources[1].settings.gain, s.gain2, 1e-5f);
        EXPECT_NEAR (readValue (sources, P::vcoMix, 0), s.mixReadBack, 1e-3f);
        // VCO-2's level reads back as 20·log10 of its gain, e.g. a gain of 0.3 reads as about
        // −10.46 dB.
        EXPECT_NEAR (readValue (sources, P::oscLevel, 1), 20.0f * std::log10 (s.gain2), 1e-3f);
    }

    // The ids just below oscOn and just above vco2ShapeMod are refused, so writes outside that
    // range return false.
    EXPECT_FALSE (writeValue (sources, P::oscOn - 1, 1.0f, 0));
    EXPECT_FALSE (writeValue (sources, P::vco2ShapeMod + 1, 1.0f, 0));
}

TEST (Oscillator, DiracOnOneVcoSwitchesTheOtherOff)
{
    // wave1 and wave2 are the waves expected on VCO-1 and VCO-2 after each write; 11 is Dirac and,
    // per the table's comments, 12 is off.
    struct Step { int id; float value; int wave1, wave2; };
    const Step steps[] = {
        { P::vco1Wave, 11.0f, 11, 12 },   // Dirac on VCO-1: VCO-2 off
        { P::vco2Wave, 3.0f, 11, 3 },     // VCO-2 back on: VCO-1 stays on Dirac
        { P::vco2Wave, 11.0f, 12, 11 },   // Dirac on VCO-2: VCO-1 off
        { P::vco1Wave, 0.0f, 0, 11 },
    };

    OscillatorSources sources;
    for (const auto& s : steps)
    {
        writeValue (sources, s.id, s.value, 0);
        EXPECT_EQ (sources[0].settings.wave, s.wave1);
        EXPECT_EQ (sources[1].settings.wave, s.wave2);
    }
    // The last step leaves VCO-2 on wave 11, which playsDirac reports.
    EXPECT_TRUE (sources.playsDirac());
}

TEST (Oscillator, CopyModesAsATable)
{
    // Modes 0, 1 and 3 take over the running phases and smoothers, so the copy's output matches
    // the source within 1e-5. Mode 2 takes settings only and ramps the level, so its output
    // differs by more than 0.01.
    struct Case { int mode; bool takesRunningState; bool rampsLevel; };
    const Case cases[] = { { 0, true, false }, { 1, true, false }, { 2, false, true }, { 3, true, false } };

    for (const auto& c : cases)
    {
        OscillatorSources source;
        setUpMaster (source, 3);
        writeValue (source, P::oscLevel, -12.0f, 0);
        writeValue (source, P::vco1Shape, 40.0f, 0);
        renderSources (source, 7);   // phases and smoothers somewhere mid-stream

        // a cloud taking over a running one: no restart of its own pending
        OscillatorSources copy;
        copy.setResources (resources());
        copy.setKey (source.getKey());
        copy.copyFrom (source, c.mode);

        EXPECT_EQ (copy[0].settings.wave, 3) << c.mode;
        EXPECT_FLOAT_EQ (copy[0].settings.shape, 40.0f) << c.mode;
        EXPECT_EQ (copy[0].getGainRamp().isRamping(), c.rampsLevel) << c.mode;
        // −12 dB is 10^(−12/20) ≈ 0.251189, the gain target in every mode, whether it ramps or
        // not.
        EXPECT_NEAR (copy[0].getGainRamp().target, 0.251189f, 1e-5f) << c.mode;

        const auto a = renderSources (source, 4);
        const auto b = renderSources (copy, 4);
        // Largest absolute sample difference over the next four blocks of source and copy.
        double difference = 0.0;
        for (size_t i = 0; i < a.size(); ++i)
            difference = std::max (difference, (double) std::abs (a[i] - b[i]));

        if (c.takesRunningState)
            EXPECT_LT (difference, 1e-5) << "mode " << c.mode;
        else
            EXPECT_GT (difference, 0.01) << "mode " << c.mode;
    }
}

TEST (Oscillator, ResetKeepsCoarseAndEnv1DepthOnly)
{
    OscillatorSources sources;
    sources.setResources (resources());
    // Each of these ids is switched on with 1; vco1PitchMod is switched off again last, so its
    // true after start shows that start sets it rather than keeping it.
    for (int id : { P::oscOn, P::vco1PitchMod, P::vco1ShapeMod, P::vco1Flag })
        writeValue (sources, id, 1.0f, 0);
    writeValue (sources, P::vco1Coarse, -7.0f, 0);
    writeValue (sources, P::vco1Fine, 30.0f, 0);
    writeValue (sources, P::vco1Shape, 50.0f, 0);
    writeValue (sources, P::vcoModLfo, 3.0f, 0);
    writeValue (sources, P::vcoModEnv1, -5.0f, 0);
    writeValue (sources, P::vcoModEnv2, 9.0f, 0);
    writeValue (sources, P::vco1Wave, 7.0f, 0);
    writeValue (sources, P::oscLevel, -20.0f, 0);
    writeValue (sources, P::vco1PitchMod, 0.0f, 0);

    // start resets VCO-1's settings, and only coarse (−7) and the env1 depth (−5) survive. Gain
    // returns to 1 from −20 dB, wave to 0 and pitchMod to on; the rest go to off or 0. It also
    // marks a restart pending and stores the rate and key, and without a tuning the note equals
    // the key.
    sources.start (48000.0f, 64);
    const auto& s = sources[0].settings;
    EXPECT_FALSE (s.enabled);
    EXPECT_EQ (s.wave, 0);
    EXPECT_EQ (s.gain, 1.0f);
    EXPECT_EQ (s.coarse, -7.0f);
    EXPECT_EQ (s.env1Depth, -5.0f);
    EXPECT_EQ (s.fine, 0.0f);
    EXPECT_EQ (s.shape, 0.0f);
    EXPECT_EQ (s.lfoDepth, 0.0f);
    EXPECT_EQ (s.env2Depth, 0.0f);
    EXPECT_FALSE (s.auxFlag);
    EXPECT_TRUE (s.pitchMod);
    EXPECT_FALSE (s.shapeMod);
    EXPECT_TRUE (sources[0].isRestartPending());
    EXPECT_EQ (sources[0].getSampleRate(), 48000.0f);
    EXPECT_EQ (sources.getKey(), 64);
    EXPECT_EQ (sources.getNote(), 64.0f);
}

TEST (Oscillator, KeysFollowTheTuning)
{
    // Each setKey re-reads the tuning. The expected notes fit 12·log2(f/440) + 69, so 440 Hz gives
    // 69 whatever the key.
    FixedTuning tuning;
    OscillatorSources sources;
    sources.setResources (resources (&tuning));

    sources.setKey (60);
    EXPECT_EQ (sources.getNote(), 60.0f);   // equal temperament: the key itself

    tuning.frequency = 440.0f;
    sources.setKey (60);
    EXPECT_NEAR (sources.getNote(), 69.0f, 1e-4f);

    tuning.frequency = 392.43837f;   // a just fifth above C4
    sources.setKey (67);
    // 12·log2(392.43837/440) + 69 ≈ 67.0196, about 1.96 cents above the key.
    EXPECT_NEAR (sources.getNote(), 67.0f + 0.01955f, 1e-3f);
}

TEST (Oscillator, PitchFromKeyCoarseFineAndBend)
{
    // A voice on key 69 plays 440 Hz. Coarse −12 halves that, fine 50 multiplies it by
    // 2^(50/1200), and the bend ratio multiplies the frequency directly.
    struct Case { float coarse, fine, bend; double expectedHz; };
    const Case cases[] = {
        { 0.0f, 0.0f, 1.0f, 440.0 },
        { -12.0f, 0.0f, 1.0f, 220.0 },
        { 0.0f, 50.0f, 1.0f, 440.0 * std::pow (2.0, 50.0 / 1200.0) },
        { 0.0f, 0.0f, std::pow (2.0f, 1.0f / 12.0f), 440.0 * std::pow (2.0, 1.0 / 12.0) },
    };

    for (const auto& c : cases)
    {
        OscillatorSources master;
        setUpMaster (master, 3, c.coarse);
        writeValue (master, P::vco1Fine, c.fine, 0);

        OscillatorSources voice;
        startVoice (voice, master, 69);
        voice.setPitchBendRatio (c.bend);

        // 1400 blocks are 89600 samples, about 2 s at 44.1 kHz.
        const auto out = renderSources (voice, 1400);
        const double frequency = estimateFrequency (out, 44100.0, 4410);
        // The error is measured in cents and must stay within 0.1 cent.
        EXPECT_NEAR (1200.0 * std::log2 (frequency / c.expectedHz), 0.0, 0.1) << c.coarse << " " << c.fine << " " << c.bend;
    }
}

TEST (Oscillator, ModulationMovesPitchAndShapeWithinLimits)
{
    OscillatorSources master;
    setUpMaster (master, 0);
    writeValue (master, P::vcoModLfo, 12.0f, 0);
    writeValue (master, P::vcoModEnv2, 48.0f, 0);
    writeValue (master, P::vco1Shape, 50.0f, 0);
    writeValue (master, P::vco1ShapeMod, 1.0f, 0);

    // LFO at 0.5 for the whole block, env2 0 except a single 1 at sample 10, and glide −2
    // semitones on every sample.
    float lfo[block], env2[block], glide[block];
    std::fill (lfo, lfo + block, 0.5f);
    std::fill (env2, env2 + block, 0.0f);
    std::fill (glide, glide + block, -2.0f);
    env2[10] = 1.0f;

    OscillatorSources voice;
    startVoice (voice, master, 60);
    auto& osc = voice[0];
    // The modulation lists lfo, a null middle input and env2; the glide array is added to the
    // pitch.
    osc.computeModulation (100.0f, { lfo, nullptr, env2 }, glide);

    // Sample 0 is note 100, plus 0.5 × 12 from the LFO, plus env2 at 0, then the glide of −2.
    EXPECT_FLOAT_EQ (osc.getPitch()[0], 100.0f + 6.0f - 2.0f);
    // At sample 10, 100 + 6 + 48 = 154 is clamped to 132 before the glide, which gives 130.
    EXPECT_FLOAT_EQ (osc.getPitch()[10], 132.0f - 2.0f);   // clamped before the glide is added
    // Shape 50 reads as 0.5 and the LFO's 0.5 adds to it; sample 10 stays at the top of 1.0.
    EXPECT_FLOAT_EQ (osc.getShape()[0], 0.5f + 0.5f);
    EXPECT_FLOAT_EQ (osc.getShape()[10], 1.0f);

    // without pitch modulation the pitch is the plain note, unclamped
    osc.settings.pitchMod = false;
    osc.settings.coarse = 24.0f;
    osc.computeModulation (120.0f, { lfo, nullptr, env2 }, nullptr);
    // Without pitch modulation, 120 + 24 coarse = 144 is kept although it is above the 132 seen
    // before. LFO and env2 are ignored, and a null glide adds nothing.
    EXPECT_FLOAT_EQ (osc.getPitch()[10], 144.0f);

    // bad stored values are clamped where they are read
    osc.settings.shapeMod = false;
    osc.settings.shape = NAN;
    osc.settings.coarse = 1000.0f;
    osc.settings.fine = NAN;
    // Coarse 1000 reads as 24 (60 + 24 = 84), a NaN fine adds nothing, and a NaN shape reads as 0.
    osc.computeModulation (60.0f, {}, nullptr);
    EXPECT_FLOAT_EQ (osc.getPitch()[0], 84.0f);
    EXPECT_FLOAT_EQ (osc.getShape()[0], 0.0f);
}

TEST (Oscillator, EveryWaveRendersFiniteBlocksWithoutAllocating)
{
    // Waves 0 to 10 must sound; 11 to 14 must stay silent.
    for (int wave = 0; wave <= 14; ++wave)
    {
        OscillatorSources master;
        setUpMaster (master, 0);
        master[0].settings.wave = wave;   // as a state load would store it, unchecked

        OscillatorSources voice;
        startVoice (voice, master, 60);

        std::vector<float> out (64 * 20, 0.0f);
        {
            // The guard counts allocations during the twenty renders only; startVoice runs before
            // it.
            RealtimeGuard guard;
            for (int b = 0; b < 20; ++b)
                voice.render (out.data() + b * block, nullptr, {});
            EXPECT_EQ (guard.getAllocations(), 0) << wave;
        }

        EXPECT_TRUE (allFinite (out.data(), (int) out.size())) << wave;
        const double level = peak (out.data(), (int) out.size());
        if (wave <= 10)
            EXPECT_GT (level, 0.01) << wave;
        else
            EXPECT_EQ (level, 0.0) << wave;   // Dirac without samples, Off, out of range
    }
}

TEST (Oscillator, NoiseWavesRepeatAfterEveryRestart)
{
    // Each start must restart the noise of waves 4 to 10 identically, whatever the key.
    for (int wave = 4; wave <= 10; ++wave)
    {
        OscillatorSources master;
        setUpMaster (master, wave);

        OscillatorSources first, second;
        startVoice (first, master, 60);
        const auto a = renderSources (first, 8);
        // first is restarted on key 72, yet its output must equal its earlier key-60 output, and
        // so must a fresh voice's.
        startVoice (first, master, 72);
        startVoice (second, master, 60);
        EXPECT_EQ (renderSources (first, 8), a) << wave;
        EXPECT_EQ (renderSources (second, 8), a) << wave;
    }
}

TEST (Oscillator, SettingsCopyRampsTheLevel)
{
    OscillatorSources master;
    setUpMaster (master, 0);
    OscillatorSources voice;
    startVoice (voice, master, 60);
    // Two blocks, so the voice is running at full level before the settings copy.
    renderSources (voice, 2);

    // At −100 dB the settings copy ramps toward the new level instead of jumping to it.
    writeValue (master, P::oscLevel, -100.0f, 0);
    voice.copyFrom (master, OscillatorSources::settingsCopy);
    EXPECT_TRUE (voice[0].getGainRamp().isRamping());

    const auto out = renderSources (voice, 80);
    // The first block after the copy is still near full level.
    EXPECT_GT (peak (out.data(), 64), 0.9);
    EXPECT_GT (peak (out.data() + 64 * 60, 64), 0.05);   // still on its way after 60 blocks
    EXPECT_EQ (peak (out.data() + 64 * 70, 64 * 10), 0.0);   // 68 blocks at 44.1 kHz

}
