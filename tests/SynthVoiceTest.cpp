#include "engine/GlissaroAudioProcessor.h"
#include "engine/GlobalSettings.h"
#include "engine/MEngine.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/parameters/ParameterId.h"
#include "engine/parameters/TuningTable.h"
#include "engine/voices/VoiceManager.h"
#include "support/RealtimeGuard.h"
#include "support/SignalAnalysis.h"
#include "support/Spectrum.h"
#include "support/TempFolder.h"
#include "tools/talvora-render/OfflineRenderer.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

using namespace talvora;
using namespace talvora::test;

namespace
{
/** A plain sine at full level with a flat envelope: the classic path alone
    (the filter stays at its initial setting, open). */
void sineSound (SoundSettings& s)
{
    s.oscillators[0].enabled = true;
    s.oscillators[0].wave = OscillatorWave::sine;
    s.oscillators[0].gain = 1.0f;
    s.oscillators[1].enabled = false;
    for (auto& env1 : s.env1)
    {
        env1.attackMs = 0.0f;
        env1.sustainDb = 0.0f;
    }
    s.velocity.amountPercent = 0.0f;
}

juce::AudioBuffer<float> renderNotes (std::vector<RenderNote> notes, double seconds, double rate = 44100.0,
                                      const std::function<void (MEngine&)>& setUp = {}, int blockSize = 512,
                                      bool randomBlocks = false)
{
    RenderOptions options;
    options.seconds = seconds;
    options.sampleRate = rate;
    options.blockSize = blockSize;
    options.randomBlocks = randomBlocks;
    options.maxRandomBlock = 700;
    options.notes = std::move (notes);

    juce::AudioBuffer<float> result;
    juce::String error;
    const bool ok = OfflineRenderer::render (options, result, error, [&] (GlissaroAudioProcessor& p)
    {
        auto& engine = p.getEngine();
        engine.changeSound (sineSound);
        if (setUp)
            setUp (engine);
    });
    EXPECT_TRUE (ok) << error;
    return result;
}

std::vector<float> channel (const juce::AudioBuffer<float>& b, int start = 0, int length = -1)
{
    if (length < 0)
        length = b.getNumSamples() - start;
    return { b.getReadPointer (0) + start, b.getReadPointer (0) + start + length };
}

double cents (double measured, double expected) { return 1200.0 * std::log2 (measured / expected); }
}

TEST (SynthVoicePitch, Note69Is440HzAtEveryRate)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto out = renderNotes ({ { 69, 0.0, 2.0, 100 } }, 1.5, rate);
        const double f = estimateFrequency (channel (out), rate, (int) (0.1 * rate));
        EXPECT_NEAR (cents (f, 440.0), 0.0, 0.1) << rate << " Hz: " << f;
    }
}

TEST (SynthVoicePitch, PitchWheelAtItsEndsAndCentre)
{
    struct Case { int wheel; double semitones; };
    const Case cases[] = { { 0, -1.0 }, { 8192, 0.0 }, { 16383, 1.0 } };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (SynthVoice::pitchBendRatioFor (c.wheel, 1.0f), std::pow (2.0, c.semitones / 12.0), 1e-6);
        const auto out = renderNotes ({ { 69, 0.0, 2.0, 100 } }, 1.0, 44100.0,
                                      [&] (MEngine& e) { e.pitchWheel.store (c.wheel); });
        const double f = estimateFrequency (channel (out), 44100.0, 4410);
        EXPECT_NEAR (cents (f, 440.0), c.semitones * 100.0, 0.2) << "wheel " << c.wheel;
    }
}

TEST (SynthVoicePitch, GlideIntervalKeepsItsPitchClassWithinAnOctave)
{
    struct Case { int interval, folded; };
    const Case cases[] = { { 0, 0 }, { 7, 7 }, { 12, 12 }, { 13, 1 }, { 19, 7 }, { 24, 12 }, { 25, 1 },
                           { -12, -12 }, { -13, -1 }, { -19, -7 }, { -24, -12 }, { -36, -12 } };
    for (const auto& c : cases)
        EXPECT_EQ (SynthVoice::foldGlideInterval (c.interval), c.folded) << c.interval;
}

TEST (SynthVoicePitch, ASecondNoteGlidesFromTheFoldedInterval)
{
    // 19 semitones above glides from +7; 24 below glides from -12. The glide's
    // curve is the shared glide ramp's, so only its start region is bounded here.
    struct Case { int previousKey, key; double startCents; int window; };
    const Case cases[] = { { 76, 57, 700.0, 300 }, { 48, 72, -1200.0, 600 } };

    for (const auto& c : cases)
    {
        const auto out = renderNotes ({ { c.previousKey, 0.0, 0.1, 100 }, { c.key, 0.2, 2.0, 100 } }, 1.2, 44100.0,
                                      [] (MEngine& e) { e.changeSound ([] (SoundSettings& s) { s.glideMs = 500.0f; }); });
        const double target = 440.0 * std::pow (2.0, (c.key - 69) / 12.0);
        const int start = (int) (0.2 * 44100);
        const double early = cents (estimateFrequency (channel (out, start + 1, c.window), 44100.0), target);
        const double late = cents (estimateFrequency (channel (out, start + 30000, 8000), 44100.0), target);
        EXPECT_GT (std::abs (early), std::abs (c.startCents) * 0.5) << c.previousKey << ": " << early;
        EXPECT_LE (std::abs (early), std::abs (c.startCents) + 5.0) << c.previousKey << ": " << early;
        EXPECT_GT (early * c.startCents, 0.0) << c.previousKey << ": glides from the right side";
        EXPECT_NEAR (late, 0.0, 0.5) << c.previousKey;
    }
}

TEST (SynthVoiceTiming, OnsetLandsAtTheNotesSample)
{
    for (bool randomBlocks : { false, true })
        for (double start : { 0.0, 100.0 / 44100.0, 1000.0 / 44100.0, 0.25 })
        {
            // Rendered only a little past the onset: nothing later is looked at.
            const auto out = renderNotes ({ { 69, start, 1.0, 100 } }, start + 0.01, 44100.0, {}, 512, randomBlocks);
            const int expected = (int) std::llround (start * 44100.0);
            int onset = -1;
            for (int i = 0; i < out.getNumSamples() && onset < 0; ++i)
                if (out.getSample (0, i) != 0.0f)
                    onset = i;
            if (randomBlocks)
            {
                EXPECT_GE (onset, expected) << start;
                EXPECT_LE (onset, expected + 64 + 1) << start;
            }
            else
            {
                // The sine starts at phase 0: its first sample is 0.
                EXPECT_EQ (onset, expected + 1) << start;
            }
        }
}

TEST (SynthVoiceLevel, VelocityLevelsAsATable)
{
    struct Case { float amount, sensitivity; int velocity; float level; };
    const Case cases[] = {
        { 0.0f, -25.0f, 1, 1.0f },  { 0.0f, 50.0f, 127, 1.0f },    { 100.0f, 0.0f, 64, 0.5f },
        { 100.0f, 0.0f, 32, 0.25f }, { 50.0f, 0.0f, 64, 0.75f },    { 100.0f, -100.0f, 64, 0.0625f },
        { 100.0f, 100.0f, 16, std::pow (0.125f, 0.25f) },
    };
    for (const auto& c : cases)
    {
        VelocitySettings s;
        s.amountPercent = c.amount;
        s.curve.build (c.sensitivity);
        EXPECT_NEAR (SynthVoice::velocityLevelFor (c.velocity, s), c.level, 1e-5)
            << c.amount << " " << c.sensitivity << " " << c.velocity;
    }

    // Rendered: amount 100 with sensitivity 0 scales the level by velocity / 128.
    auto setUp = [] (MEngine& e)
    {
        e.changeSound ([] (SoundSettings& s)
        {
            s.velocity.amountPercent = 100.0f;
            s.velocity.curve.build (0.0f);
        });
    };
    const auto loud = renderNotes ({ { 69, 0.0, 1.0, 127 } }, 0.5, 44100.0, setUp);
    const auto soft = renderNotes ({ { 69, 0.0, 1.0, 32 } }, 0.5, 44100.0, setUp);
    const double ratio = rms (soft.getReadPointer (0, 4410), 8820) / rms (loud.getReadPointer (0, 4410), 8820);
    EXPECT_NEAR (ratio, 32.0 / 127.0, 0.002);
}

TEST (SynthVoiceLevel, ReleaseFollowsEnv1Release)
{
    for (float releaseMs : { 100.0f, 400.0f })
    {
        const double off = 0.3;
        const auto out = renderNotes ({ { 69, 0.0, off, 100 } }, 1.2, 44100.0,
                                      [&] (MEngine& e) { e.changeSound ([&] (SoundSettings& s) { s.env1[1].releaseMs = releaseMs; }); });
        const int offSample = (int) (off * 44100);
        const int releaseSamples = (int) (releaseMs * 44.1f);
        const double held = rms (out.getReadPointer (0, offSample - 4410), 4410);
        const double half = rms (out.getReadPointer (0, offSample + releaseSamples / 2 - 220), 441);
        EXPECT_LT (half, held * 0.5) << releaseMs;
        EXPECT_GT (half, held * 0.001) << releaseMs;

        int lastSound = 0;
        for (int i = 0; i < out.getNumSamples(); ++i)
            if (out.getSample (0, i) != 0.0f)
                lastSound = i;
        // Note-offs take effect at the start of the host block (512) that holds them.
        const int releaseStart = offSample / 512 * 512;
        EXPECT_GE (lastSound, releaseStart + releaseSamples - 64) << releaseMs;
        EXPECT_LE (lastSound, releaseStart + releaseSamples + 64) << releaseMs;
    }
}

TEST (SynthVoiceLevel, DryGainAtTheSilenceThresholdIsExactlySilent)
{
    // With the filter off: the open filter's denormal guard is not silence.
    const auto out = renderNotes ({ { 69, 0.0, 1.0, 100 } }, 0.2, 44100.0, [] (MEngine& e)
    {
        e.changeSound ([] (SoundSettings& s)
        {
            s.mix.dryGain = 0.0002f;
            s.vcf.on = false;
        });
    });
    EXPECT_EQ (peak (out.getReadPointer (0), out.getNumSamples()), 0.0);
}

namespace
{
struct DirectEngine
{
    explicit DirectEngine (double rate = 44100.0)
    {
        engine.prepare (rate, 512);
        engine.changeSound (sineSound);
    }

    void play (juce::MidiBuffer& midi, int samples = 512)
    {
        juce::AudioBuffer<float> buffer (2, samples);
        buffer.clear();
        engine.process (buffer, midi);
        midi.clear();
        lastBlock = buffer;
    }

    MEngine engine { nullptr };
    VoiceManager& vm = engine.getVoiceManager();
    juce::AudioBuffer<float> lastBlock;

    /** One note held for `blocks` host blocks, then cut; channel 0 of all of them. */
    std::vector<float> playNote (int key, int blocks)
    {
        std::vector<float> out;
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
        for (int b = 0; b < blocks; ++b)
        {
            play (midi);
            out.insert (out.end(), lastBlock.getReadPointer (0), lastBlock.getReadPointer (0) + 512);
        }
        vm.stopVoices (0);
        return out;
    }
};
}

TEST (SynthVoiceRetrigger, CrossFadeLastsExactlyOneBlock)
{
    DirectEngine d;
    d.vm.setMaxVoices (1);
    d.engine.setNumVoices (1);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    d.play (midi, 64);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60, (juce::uint8) 0), 0);
    d.play (midi, 64);

    auto* voice = d.vm.getVoice (0);
    const int oldSlot = voice->currentSlot;
    d.vm.noteOn (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100));
    ASSERT_EQ (voice->getKey(), 62);
    EXPECT_EQ (voice->crossfadeBlocks.load(), 1);
    EXPECT_NE (voice->currentSlot, oldSlot);
    EXPECT_EQ (voice->getSlotRamp (oldSlot).remainingSamples, 64);
    EXPECT_EQ (voice->getSlotRamp (1 - oldSlot).remainingSamples, 64);
    EXPECT_FALSE (voice->getCloudSlot (oldSlot).isCopying());

    d.play (midi, 64);
    EXPECT_EQ (voice->crossfadeBlocks.load(), 0);
    EXPECT_EQ (voice->getSlotRamp (oldSlot).current, 0.0f);
    EXPECT_EQ (voice->getSlotRamp (1 - oldSlot).current, 1.0f);
    EXPECT_FALSE (voice->getSlotRamp (oldSlot).isRamping());
    EXPECT_TRUE (voice->active.load() != 0 && ! voice->releasing);
}

TEST (SynthVoiceRetrigger, AStoppedVoiceDoesNotReplayItsOldTail)
{
    DirectEngine d;
    d.vm.setMaxVoices (1);
    d.engine.setNumVoices (1);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 30); // a delayed voice
    d.play (midi, 512);
    d.vm.stopVoices (0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 100);
    d.play (midi, 64);
    EXPECT_EQ (peak (d.lastBlock.getReadPointer (0), 64), 0.0) << "silent until the new note's own sample";
}

TEST (SynthVoiceChord, SixteenVoicesOfEveryWaveStayBoundedWithoutAllocating)
{
    DirectEngine d;
    d.vm.setMaxVoices (16);
    d.engine.setNumVoices (16);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);

    for (int wave = 0; wave < OscillatorWave::numWaves; ++wave)
    {
        d.engine.changeSound ([wave] (SoundSettings& s)
        {
            auto& oscillators = s.oscillators;
            oscillators[0].wave = wave;
            oscillators[1] = oscillators[0];
            oscillators[1].coarse = 7.0f;
            oscillators[1].fine = 3.0f;
            oscillators[1].shape = 50.0f;
        });

        double maxPeak = 0.0;
        bool finite = true;
        int allocations = 0;
        for (int block = 0; block < 16; ++block)
        {
            if (block == 0)
                for (int v = 0; v < 16; ++v)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 36 + v * 3, (juce::uint8) (40 + v * 5)), v * 7);
            if (block == 10)
                for (int v = 0; v < 16; ++v)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 36 + v * 3, (juce::uint8) 0), v);

            juce::AudioBuffer<float> buffer (2, 512);
            buffer.clear();
            {
                RealtimeGuard guard;
                d.engine.process (buffer, midi);
                allocations += guard.getAllocations();
            }
            midi.clear();
            finite = finite && allFinite (buffer.getReadPointer (0), 512) && allFinite (buffer.getReadPointer (1), 512);
            maxPeak = std::max (maxPeak, peak (buffer.getReadPointer (0), 512));
        }
        EXPECT_TRUE (finite) << "wave " << wave;
        if (wave == OscillatorWave::off)
        {
            EXPECT_LT (maxPeak, 1e-6) << "wave " << wave;
        }
        else if (wave != OscillatorWave::dirac)   // Dirac is silent without factory samples
        {
            EXPECT_GT (maxPeak, 0.01) << "wave " << wave;
        }
        EXPECT_LT (maxPeak, 16.0) << "wave " << wave;
        EXPECT_EQ (allocations, 0) << "wave " << wave;
        d.vm.stopVoices (0);
    }
}

TEST (SynthVoiceFilter, TheFilterModeShapesASawsSpectrum)
{
    // A 110 Hz saw through the voice filter against the same note with the
    // filter off: the harmonic the mode should cut falls far, the one it
    // should pass keeps its level, at two rates (the cutoff is in Hz).
    struct Case { const char* name; bool on; int type; float cutoffHz; int cutHarmonic, passHarmonic; };
    const Case cases[] = { { "off", false, 4, 22050.0f, 0, 0 },
                           { "LP 4", true, 4, 400.0f, 20, 1 },
                           { "HP 4", true, 14, 2000.0f, 1, 80 } };
    const double f0 = 110.0;

    for (double rate : { 44100.0, 96000.0 })
    {
        DirectEngine d (rate);
        d.vm.setMaxVoices (1);
        d.engine.setNumVoices (1);
        d.engine.changeSound ([] (SoundSettings& s) { s.oscillators[0].wave = OscillatorWave::saw; });

        // 0.2 s after the first 0.05 s: whole periods of 110 Hz (22 of them).
        const int start = (int) (0.05 * rate), length = (int) (0.2 * rate);
        const int blocks = (start + length) / 512 + 1;
        auto level = [&] (const std::vector<float>& out, int harmonic)
        {
            return goertzelAmplitude (out.data() + start, length, f0 * harmonic, rate);
        };

        std::vector<float> open;
        for (const auto& c : cases)
        {
            d.engine.changeSound ([&c] (SoundSettings& s)
            {
                s.vcf.on = c.on;
                s.vcf.type = c.type;
                s.vcf.cutoffHz = c.cutoffHz;
            });
            const auto out = d.playNote (45, blocks);
            if (! c.on)
            {
                open = out;
                continue;
            }
            const double cut = toDecibels (level (out, c.cutHarmonic) / level (open, c.cutHarmonic));
            const double pass = toDecibels (level (out, c.passHarmonic) / level (open, c.passHarmonic));
            EXPECT_LT (cut, -30.0) << c.name << " at " << rate;
            EXPECT_NEAR (pass, 0.0, 3.0) << c.name << " at " << rate;
        }
    }
}

TEST (SynthVoiceLevel, AnEnv1ChangeReachesTheSoundingNote)
{
    DirectEngine d;
    d.vm.setMaxVoices (1);
    d.engine.setNumVoices (1);
    d.engine.setValue (ParameterId::env1Decay, 0.0f, 0);   // in its sustain after 64 samples

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
    for (int i = 0; i < 8; ++i)
        d.play (midi, 512);
    const double before = rms (d.lastBlock.getReadPointer (0), 512);

    // Sustain 0 dB -> -20 dB while the note holds: the level glides to a tenth.
    d.engine.setValue (ParameterId::env1Sustain, -20.0f, 0);
    for (int i = 0; i < 8; ++i)
        d.play (midi, 512);
    const double after = rms (d.lastBlock.getReadPointer (0), 512);
    EXPECT_EQ (d.vm.getVoice (0)->getAmplitude().getSettings().sustainDb, -20.0f);
    EXPECT_NEAR (after / before, 0.1, 0.005);

    // The release set while the note sounds is the one the note-off uses.
    d.engine.setValue (ParameterId::env1Release, 50.0f, 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 69, (juce::uint8) 0), 0);
    d.play (midi, 512);
    d.play (midi, 2048);
    EXPECT_EQ (d.vm.getVoice (0)->active.load(), 0) << "a 50 ms release has ended within 2560 samples";
}

TEST (SynthVoiceLevel, ALoadedSoundHandsEnv1RecordOneToTheSoundingNote)
{
    DirectEngine d;
    d.vm.setMaxVoices (1);
    d.engine.setNumVoices (1);

    // A preset whose two Env-1 records differ (only a stored sound can do that).
    d.engine.changeSound ([] (SoundSettings& s)
    {
        s.env1[0].sustainDb = -3.0f;
        s.env1[1].sustainDb = -12.0f;
    });
    TempFolder temp;
    const auto preset = temp.folder.getChildFile ("Two Records.tlv");
    {
        juce::FileOutputStream out (preset);
        ASSERT_TRUE (out.openedOk());
        d.engine.writeState (out);
    }
    d.engine.changeSound ([] (SoundSettings& s)
    {
        for (auto& env1 : s.env1)
            env1.sustainDb = 0.0f;
    });

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
    d.play (midi, 512);

    // A preset load leaves the note sounding; it takes record 1 at its next block.
    ASSERT_TRUE (d.engine.loadPresetFile (preset));
    d.play (midi, 512);
    ASSERT_EQ (d.vm.getVoice (0)->active.load(), 1);
    EXPECT_EQ (d.vm.getVoice (0)->getAmplitude().getSettings().sustainDb, -12.0f);
}

TEST (SynthVoicePitch, ATuningMovesTheKeysFrequency)
{
    struct Case { int tuning, root, key; };
    const Case cases[] = { { 0, 0, 64 }, { 3, 0, 64 }, { 5, 2, 66 } };
    DirectEngine d;
    for (const auto& c : cases)
    {
        d.engine.tuningIndex.store (c.tuning);
        d.engine.tuningRoot.store (c.root);
        const auto out = d.playNote (c.key, 40);
        const double expected = getTunedFrequency (c.key, c.tuning, c.root);
        if (c.tuning != 0)
        {
            EXPECT_GT (std::abs (cents (expected, equalTemperedFrequency ((float) c.key))), 1.0) << "a case that shows the tuning";
        }
        const double f = estimateFrequency (out, 44100.0, 4410);
        EXPECT_NEAR (cents (f, expected), 0.0, 0.2) << "tuning " << c.tuning << " key " << c.key;
    }
}

TEST (SynthVoiceModulation, TheLfoMovesTheOscillatorsPitch)
{
    // A 5 Hz sine LFO at a depth of d semitones swings note 69 by +-d.
    DirectEngine d;
    d.engine.changeSound ([] (SoundSettings& s)
    {
        s.lfo[0].wave = 1;
        s.lfo[0].rateHz = 5.0f;
    });
    for (float depth : { 0.0f, 1.0f })
    {
        d.engine.changeSound ([depth] (SoundSettings& s)
        {
            for (auto& osc : s.oscillators)
                osc.lfoDepth = depth;
        });
        const auto out = d.playNote (69, 70);

        double low = 1e9, high = 0.0;
        for (int start = 4410; start + 441 <= 35280; start += 441)
        {
            const double f = cents (estimateFrequency ({ out.begin() + start, out.begin() + start + 441 }, 44100.0), 440.0);
            low = std::min (low, f);
            high = std::max (high, f);
        }
        if (depth == 0.0f)
        {
            EXPECT_LT (high - low, 1.0);
        }
        else
        {
            EXPECT_GT (high - low, 180.0);
            EXPECT_LT (high - low, 210.0);
        }
    }
}

TEST (SynthVoiceModulation, UnreadLfoAndEnv2AreSkippedYetRightWhenADepthComesOnMidNote)
{
    // Two engines of the initial sound play the same chord. In `skipping` no
    // depth routes the LFO or Env-2 until the switch; in `reading` VCO-2 (at
    // level 0, so silent) reads both from the start, which keeps them
    // computed. After the switch VCO-1 follows both in either engine: the
    // skipped blocks must have left them exactly where computing them would.
    namespace P = ParameterId;
    MEngine skipping { nullptr }, reading { nullptr };
    for (auto* engine : { &skipping, &reading })
    {
        engine->prepare (44100.0, 512);
        engine->setValue (P::vco1PitchMod, 0.0f, 0);
    }
    reading.setValue (P::vcoModLfo, 3.0f, 0);
    reading.setValue (P::vcoModEnv2, 5.0f, 0);

    juce::MidiBuffer chord;
    for (const int key : { 48, 55, 64 })
        chord.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 90), 0);

    for (int b = 0; b < 60; ++b)
    {
        if (b == 23)
        {
            for (auto* engine : { &skipping, &reading })
            {
                engine->setValue (P::vcoModLfo, 3.0f, 0);
                engine->setValue (P::vcoModEnv2, 5.0f, 0);
                engine->setValue (P::vco1PitchMod, 1.0f, 0);
            }
        }

        juce::AudioBuffer<float> expected (2, 512), actual (2, 512);
        juce::MidiBuffer midi (chord), same (chord);
        reading.process (expected, midi);
        skipping.process (actual, same);
        chord.clear();

        if (b == 22)
        {
            // Nothing read them so far: the skipping voice's blocks are as they started.
            const auto* voice = skipping.getVoiceManager().getVoice (1);   // the first note's
            ASSERT_TRUE (voice->isSounding());
            const auto& modulation = voice->getCloudSlot (voice->currentSlot).modulation;
            EXPECT_TRUE (std::all_of (std::begin (modulation.lfoBlock), std::end (modulation.lfoBlock), [] (float x) { return x == 0.0f; }));
            EXPECT_TRUE (std::all_of (std::begin (modulation.env2Block), std::end (modulation.env2Block), [] (float x) { return x == 0.0f; }));
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i)) << "block " << b << ", sample " << i;
    }
    EXPECT_GT (skipping.getVoiceManager().getNumSoundingVoices(), 2);
}

TEST (SynthVoiceRefresh, WhileTheCloudsAreOffASlotNotesTheirSettingsAndTakesThemAtTheNextNote)
{
    // A sounding voice takes the settings again after every write; with the
    // clouds off its cloud slots keep no more than their modulation and the
    // noted settings (the density's level and taps are not re-set), and the
    // first note once the clouds are on takes the cloud whole.
    namespace P = ParameterId;
    DirectEngine d;
    d.vm.setMaxVoices (1);
    d.engine.setNumVoices (1);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    d.play (midi);

    const auto* voice = d.vm.getVoice (0);
    const auto& slot = voice->getCloudSlot (voice->currentSlot);
    const float levelBefore = slot.getOutputGain().target;
    d.engine.setValue (P::talvDensity, 4.0f, 0);
    d.play (midi);
    EXPECT_EQ (slot.getSettings().density, 4);
    EXPECT_EQ (slot.getOutputGain().target, levelBefore);

    d.vm.stopVoices (0);
    d.engine.setValue (P::talvActive, 1.0f, 0);
    d.engine.requestStampedFullRender (true);
    while (! d.engine.getPool().isSettled())
        std::this_thread::sleep_for (std::chrono::milliseconds (2));

    midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 0);
    d.play (midi);
    ASSERT_TRUE (voice->isSounding());
    const auto& playing = voice->getCloudSlot (voice->currentSlot);
    EXPECT_EQ (playing.getSettings().density, 4);
    EXPECT_EQ (playing.getOutputGain().target, MTalvora::densityGain (4, playing.getSettings().windowed, false));
}

namespace
{
/** One key of a cloud-only sound (a sine with a flat Env-1, short renders of a
    small cloud) played in 64-sample blocks, with the clouds' renders waited
    for on the test thread. */
struct CloudNoteRig
{
    static constexpr double rate = 44100.0;
    static constexpr int key = 60;

    explicit CloudNoteRig (bool frozen)
    {
        engine.changeNumberOfKeys (25);
        engine.changeSound ([] (SoundSettings& s)
        {
            sineSound (s);          // a flat Env-1
            s.mix.dryGain = 0.0f;   // the cloud alone
        });
        engine.setValue (ParameterId::talvRender, 400.0f, 0);   // sounds from the note's first block
        engine.setValue (ParameterId::talvSize, 10.0f, 0);
        engine.setValue (ParameterId::talvFreeze, frozen ? 1.0f : 0.0f, 0);
        engine.setTalvoraActive (true);
        engine.prepare (rate, 64);
    }

    static bool waitUntil (const std::function<bool()>& done)
    {
        // Bounded far above what a render of 400 ms takes; only a hang ends it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (120);
        while (! done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        return done();
    }

    bool waitForTheKeysRender()
    {
        return waitUntil ([&] { return pool.getCloud (1, key)->jobState.load() == MTalvora::rendered; });
    }

    /** Appends the left channel of the blocks to out; the first starts the note when noteOn. */
    void renderBlocks (int blocks, bool noteOn)
    {
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            if (noteOn && b == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
            juce::AudioBuffer<float> buffer (2, 64);
            engine.process (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 64);
        }
    }

    ManualClock clock;
    MEngine engine { nullptr, clock };
    MTalvoraPool& pool = engine.getPool();
    std::vector<float> out;
};
}

// A key pressed before its cloud has rendered (just after the clouds came on,
// were reset or a sound was chosen) takes the cloud as soon as its render is
// swapped in, faded in over 10 ms like a fresh note's: a cloud-only frozen
// sound reaches the level of a note started on the rendered cloud, where it
// would otherwise stay silent for the whole note.
TEST (SynthVoiceCloud, ANoteStartedBeforeItsCloudRenderedTakesItOnceItIs)
{
    CloudNoteRig rig (true);
    auto& out = rig.out;
    const int fadeBlocks = (int) std::ceil (0.010 * CloudNoteRig::rate / 64.0) + 1;
    const int windowBlocks = 40;
    auto windowRms = [&] (size_t fromBlock) { return rms (out.data() + fromBlock * 64, windowBlocks * 64); };

    // The reference: the note on its rendered cloud, from its first block.
    ASSERT_TRUE (rig.waitUntil ([&] { return rig.pool.isSettled(); }));
    rig.renderBlocks (fadeBlocks + windowBlocks, true);
    const double reference = windowRms ((size_t) fadeBlocks);
    ASSERT_GT (reference, 0.01);
    rig.engine.getVoiceManager().stopVoices (0);

    // The clouds are reset and nothing renders while the note starts.
    rig.engine.resetTalvoras();
    out.clear();
    rig.renderBlocks (20, true);
    EXPECT_LT (rms (out.data(), (int) out.size()), 1.0e-6) << "no rendered cloud yet, nothing to hear";

    // The render finishes and is swapped in at the next block.
    rig.pool.requestRenderAll();
    ASSERT_TRUE (rig.waitForTheKeysRender());
    out.clear();
    rig.renderBlocks (fadeBlocks + windowBlocks, false);
    EXPECT_LT (std::abs (out[0]), 0.01f) << "the cloud fades in";
    EXPECT_NEAR (toDecibels (windowRms ((size_t) fadeBlocks) / reference), 0.0, 1.0)
        << "the note reaches its level within 10 ms of the render";
}

// Without Freeze, a key pressed before its cloud has rendered already plays
// the cloud as it builds from the note's own sources. When the render arrives
// the voice cross-fades from what it played to the rendered cloud: cutting the
// building cloud to silence and fading the new one in would splice the output.
TEST (SynthVoiceCloud, ANoteTakesItsRenderedCloudWithoutASplice)
{
    CloudNoteRig rig (false);
    const auto& out = rig.out;
    auto largestStep = [&] (size_t from, size_t to)
    {
        float step = 0.0f;
        for (size_t i = from + 1; i < to; ++i)
            step = std::max (step, std::abs (out[i] - out[i - 1]));
        return step;
    };

    // Rendered clouds are in place, then reset (as a Freeze switch or a new
    // sound does), and nothing renders while the note starts.
    ASSERT_TRUE (rig.waitUntil ([&] { return rig.pool.isSettled(); }));
    rig.renderBlocks (1, false);
    rig.engine.resetTalvoras();
    rig.out.clear();
    const size_t before = 100;
    rig.renderBlocks ((int) before, true);
    const float ownStep = largestStep ((before - 30) * 64, before * 64);
    ASSERT_GT (test::rms (out.data() + (before - 30) * 64, 30 * 64), 0.01) << "the building cloud sounds";

    rig.pool.requestRenderAll();
    ASSERT_TRUE (rig.waitForTheKeysRender());
    rig.renderBlocks (60, false);
    const float afterStep = largestStep ((before + 30) * 64, (before + 60) * 64);
    EXPECT_LT (largestStep (before * 64 - 1, (before + 30) * 64), 1.2f * std::max (ownStep, afterStep))
        << "own steps " << ownStep << " before the render, " << afterStep << " after it";
}
