// The delay clouds heard through the whole instrument: notes rendered through
// the real processor with the clouds switched on and rendered first.

#include "engine/GlissaroAudioProcessor.h"
#include "engine/MEngine.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/persistence/ModelTable.h"
#include "engine/parameters/ParameterId.h"
#include "engine/voices/VoiceManager.h"
#include "support/ImpulseFactorySample.h"
#include "support/RealtimeGuard.h"
#include "support/SignalAnalysis.h"
#include "support/WavFile.h"
#include "tools/talvora-render/OfflineRenderer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace talvora;
using namespace talvora::test;

namespace
{
constexpr double rate = 44100.0;
/** The smallest keyboard (48..72): half the clouds to reset and render. */
constexpr int numKeys = 25;

/** What `talvora-render --wait-clouds` writes for one held note of key 60:
    the note rendered through the processor after setUp and the cloud wait,
    written as a WAV and read back. */
juce::AudioBuffer<float> renderWavWithClouds (double seconds, const std::function<void (MEngine&)>& setUp)
{
    const auto root = juce::File (juce::SystemStats::getEnvironmentVariable ("TALVORA_TEST_ROOT", "/tmp"));
    const auto file = root.getChildFile ("cloud-echoes.wav");
    const auto length = juce::String (seconds);

    juce::String error;
    const auto options = parseRenderOptions (
        juce::StringArray { "--out", file.getFullPathName(), "--seconds", length, "--note", "60:0:" + length + ":100",
                            "--wait-clouds" }, error);
    EXPECT_TRUE (options.has_value() && options->waitClouds) << error;
    if (! options.has_value())
        return {};

    juce::AudioBuffer<float> audio;
    const bool ok = OfflineRenderer::render (*options, audio, error, [&] (GlissaroAudioProcessor& p)
    {
        p.getEngine().changeNumberOfKeys (numKeys);
        setUp (p.getEngine());
    });
    EXPECT_TRUE (ok && OfflineRenderer::writeWav (options->output, audio, options->sampleRate, error)) << error;

    auto result = readWav (file);
    EXPECT_GT (result.getNumSamples(), 0);
    file.deleteFile();
    return result;
}

/** Index of the largest |left| + |right| in [from, to). */
int loudestSample (const juce::AudioBuffer<float>& b, int from, int to)
{
    from = juce::jlimit (0, b.getNumSamples(), from);
    to = juce::jlimit (from, b.getNumSamples(), to);
    int best = -1;
    float bestLevel = -1.0f;
    for (int i = from; i < to; ++i)
    {
        const float level = std::abs (b.getSample (0, i)) + std::abs (b.getSample (1, i));
        if (level > bestLevel)
        {
            bestLevel = level;
            best = i;
        }
    }
    return best;
}

float stereoLevel (const juce::AudioBuffer<float>& b, int i)
{
    return std::abs (b.getSample (0, i)) + std::abs (b.getSample (1, i));
}
}

//==============================================================================
// An impulse as the first factory sample, played by the Dirac wave on a fresh
// cloud ("Talv-Render" 0, so the cloud starts from silence and every echo
// falls after the note): tap i of group 0 answers after s x model[i] ms, with
// s = "Talv-Size" / 100 clamped to 0.1..1, panned by its index.
TEST (CloudEndToEnd, ImpulseEchoesArriveAtTheModelTimesScaledBySizeWithTheirPanGains)
{
    struct Case
    {
        int model;        // built-in: 0 steady, 1 fast paced
        float sizePercent;
        double scale;     // the size factor the cloud must use
        float spreadPercent;
        double seconds;
    };
    const Case cases[] {
        { 0, 5.0f, 0.1, 50.0f, 1.0 },     // size below 10 counts as 0.1
        { 1, 250.0f, 1.0, 0.0f, 0.7 },    // size above 100 counts as 1; both sides equal at spread 0
    };

    const ImpulseFactorySample impulse;
    ASSERT_TRUE (impulse.isWritten());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "model " << c.model << ", size " << c.sizePercent << ", spread " << c.spreadPercent);

        const auto out = renderWavWithClouds (c.seconds, [&] (MEngine& e)
        {
            e.setValue (ParameterId::vcfOn, 0.0f, 0);           // the voice filter would smear the spikes
            e.setValue (ParameterId::vco1Wave, 11.0f, 0);       // Dirac (VCO-2 goes off)
            e.setValue (ParameterId::talvType, (float) c.model, 0);
            e.setValue (ParameterId::talvSize, c.sizePercent, 0);
            e.setValue (ParameterId::talvSpread, c.spreadPercent, 0);
            e.setValue (ParameterId::talvDensity, 8.0f, 0);
            e.setValue (ParameterId::talvRender, 0.0f, 0);
            e.setValue (ParameterId::talvActive, 1.0f, 0);
            e.setValue (ParameterId::renderRequest, 1.0f, 0);   // as the editor does after a switch
        });
        ASSERT_EQ (out.getNumChannels(), 2);
        ASSERT_EQ (out.getNumSamples(), (int) std::lround (c.seconds * rate));
        ASSERT_TRUE (allFinite (out.getReadPointer (0), out.getNumSamples()));
        ASSERT_TRUE (allFinite (out.getReadPointer (1), out.getNumSamples()));

        // The note's own impulse (the classic path) marks where the note starts.
        const int onset = firstSampleAbove (out.getReadPointer (0), out.getNumSamples(), 1e-3);
        ASSERT_GE (onset, 0) << "the Dirac wave played nothing";

        // The voice plays its cloud through the resampler, whose read lags by
        // exactly one sample: tap i sounds round (s x model[i] ms) + 1 samples
        // after the note.
        const auto& times = c.model == 0 ? ModelTable::getSteadyTimes() : ModelTable::getFastPacedTimes();
        std::vector<int> expected;
        for (int tap = 0; tap < 8; ++tap)
            expected.push_back (onset + 1 + (int) std::lround ((double) times[(size_t) tap] * c.scale * rate / 1000.0));
        ASSERT_LT (expected.back() + 8, out.getNumSamples());

        float quietestEcho = 1.0e9f;
        for (int tap = 0; tap < 8; ++tap)
        {
            const int at = loudestSample (out, expected[(size_t) tap] - 16, expected[(size_t) tap] + 17);
            EXPECT_NEAR (at, expected[(size_t) tap], 1) << "tap " << tap;

            const float left = out.getSample (0, at), right = out.getSample (1, at);
            quietestEcho = std::min (quietestEcho, std::abs (left) + std::abs (right));

            // Even taps lean right, odd taps left: c = 0.5 -+ spread / 2, L = sqrt (c), R = sqrt (1 - c).
            const double side = tap % 2 == 1 ? 1.0 : -1.0;
            const double pan = 0.5 + side * c.spreadPercent / 100.0 / 2.0;
            const double level = std::abs (left) + std::abs (right);
            ASSERT_GT (level, 0.01) << "tap " << tap << " is silent";
            EXPECT_NEAR (std::abs (left) / level, std::sqrt (pan) / (std::sqrt (pan) + std::sqrt (1.0 - pan)), 0.01)
                << "tap " << tap;
        }

        // Nothing else: between the note and the echoes only the small tails
        // of the DC blockers remain.
        float strayLevel = 0.0f;
        int strayAt = -1;
        for (int i = onset + 16; i < out.getNumSamples(); ++i)
        {
            bool nearEcho = false;
            for (int e : expected)
                nearEcho = nearEcho || std::abs (i - e) <= 8;
            if (! nearEcho && stereoLevel (out, i) > strayLevel)
            {
                strayLevel = stereoLevel (out, i);
                strayAt = i;
            }
        }
        EXPECT_LT (strayLevel, 0.05f * quietestEcho) << "a stray echo at sample " << strayAt - onset << " after the note";
    }
}

//==============================================================================
namespace
{
/** An engine driven directly in 64-sample host blocks, with the delay clouds
    switched on and every key's cloud rendered before the first note. */
struct CloudEngine
{
    explicit CloudEngine (const std::function<void (MEngine&)>& setUp, int voices = 1)
    {
        engine.prepare (rate, 512);
        vm.setMaxVoices (voices);
        engine.setNumVoices (voices);
        engine.changeNumberOfKeys (numKeys);
        engine.setValue (ParameterId::vcfOn, 0.0f, 0);   // the open filter's denormal guard is not silence
        setUp (engine);
        engine.setValue (ParameterId::talvActive, 1.0f, 0);
        renderClouds();
        midi.ensureSize (1024);
    }

    /** Renders every key's cloud again, as the editor asks after a change no knob covers. */
    void renderClouds()
    {
        engine.setValue (ParameterId::renderRequest, 1.0f, 0);
        juce::String error;
        EXPECT_TRUE (OfflineRenderer::waitForClouds (engine, error)) << error;
    }

    /** Silences every voice and forgets what was played. */
    void restart()
    {
        vm.stopVoices (0);
        left.clear();
        right.clear();
    }

    /** Plays blocks of `samples`, the MIDI going into the first; appends channel 0 and 1. */
    void play (int blocks, int samples = 64)
    {
        juce::AudioBuffer<float> buffer (2, samples);
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            {
                RealtimeGuard guard;
                engine.process (buffer, midi);
                allocations += guard.getAllocations();
            }
            midi.clear();
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + samples);
            right.insert (right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + samples);
        }
    }

    void noteOn (int key, int velocity = 100, int sample = 0)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) velocity), sample);
    }
    void noteOff (int key, int sample = 0) { midi.addEvent (juce::MidiMessage::noteOff (1, key, (juce::uint8) 0), sample); }

    double peakOf (const std::vector<float>& s, int from, int to) const
    {
        return peak (s.data() + from, to - from);
    }

    MEngine engine { nullptr };
    VoiceManager& vm = engine.getVoiceManager();
    juce::MidiBuffer midi;
    std::vector<float> left, right;
    int allocations = 0;
};

/** Only the cloud, tap 0 of the fast-paced model after about 1009 samples
    (45.739 ms x 0.5) and nothing before: a fresh cloud starts from silence. */
void cloudOnlyFromSilence (MEngine& e)
{
    e.setValue (ParameterId::dryWetMix, 100.0f, 0);
    e.setValue (ParameterId::talvType, 1.0f, 0);
    e.setValue (ParameterId::talvSize, 50.0f, 0);
    e.setValue (ParameterId::talvDensity, 1.0f, 0);
    e.setValue (ParameterId::talvRender, 0.0f, 0);
}

constexpr int firstEchoSamples = 1009;
}

TEST (CloudVoice, DryWetMixAtItsEndsPlaysOnlyTheCloudOrOnlyTheClassicPath)
{
    // 100: the cloud alone. The classic path would sound from the first sample;
    // the fresh cloud is exactly silent until its first echo.
    CloudEngine c (cloudOnlyFromSilence);
    c.noteOn (60);
    c.play (24);
    EXPECT_EQ (c.peakOf (c.left, 0, firstEchoSamples - 8), 0.0);
    EXPECT_EQ (c.peakOf (c.right, 0, firstEchoSamples - 8), 0.0);
    EXPECT_GT (c.peakOf (c.left, firstEchoSamples, (int) c.left.size()), 1e-4) << "the cloud is silent";

    // 0: the classic path alone, sample for sample what the instrument plays
    // with the clouds off, although the pre-rendered cloud would sound at once.
    c.restart();
    c.engine.setValue (ParameterId::dryWetMix, 0.0f, 0);
    c.engine.setValue (ParameterId::talvRender, 200.0f, 0);
    c.renderClouds();
    c.noteOn (60);
    c.play (24);
    const auto withClouds = c.left;

    c.restart();
    c.engine.setValue (ParameterId::talvActive, 0.0f, 0);
    c.noteOn (60);
    c.play (24);
    EXPECT_GT (peak (withClouds.data(), (int) withClouds.size()), 0.01);
    EXPECT_EQ (withClouds, c.left);
}

TEST (CloudVoice, RetriggerCrossFadesToTheNewCloudInExactlyOneBlock)
{
    // The old cloud sounds; the new one (another key, fresh) stays silent for
    // its first 1009 samples, so whatever sounds after the retrigger is the
    // old cloud fading out.
    CloudEngine c (cloudOnlyFromSilence);
    c.noteOn (60);
    c.play (24);
    const int retrigger = (int) c.left.size();
    ASSERT_GT (retrigger, firstEchoSamples + 256);

    auto* voice = c.vm.getVoice (0);
    ASSERT_NE (voice, nullptr);
    const int oldSlot = voice->currentSlot;

    c.noteOff (60);
    c.noteOn (62);
    c.play (1);
    EXPECT_EQ (voice->getKey(), 62);
    EXPECT_NE (voice->currentSlot, oldSlot);
    EXPECT_EQ (voice->crossfadeBlocks.load(), 0);
    c.play (12);

    const double before = std::max (c.peakOf (c.left, retrigger - 256, retrigger), c.peakOf (c.right, retrigger - 256, retrigger));
    ASSERT_GT (before, 1e-5) << "the old cloud is silent";

    int lastSound = -1;
    for (int i = retrigger; i < (int) c.left.size(); ++i)
        if (c.left[(size_t) i] != 0.0f || c.right[(size_t) i] != 0.0f)
            lastSound = i - retrigger;
    EXPECT_GE (lastSound, 48) << "the old cloud was cut off";
    EXPECT_LT (lastSound, 64) << "the old cloud still sounds after one block";

    const double fade = std::max (c.peakOf (c.left, retrigger, retrigger + 64), c.peakOf (c.right, retrigger, retrigger + 64));
    EXPECT_LE (fade, 1.5 * before);
    EXPECT_TRUE (allFinite (c.left.data(), (int) c.left.size()) && allFinite (c.right.data(), (int) c.right.size()));
    EXPECT_EQ (c.allocations, 0);
}

TEST (CloudVoice, SixteenVoicesPlayingDenseModulatedCloudsStayBoundedWithoutAllocating)
{
    CloudEngine c ([] (MEngine& e)
    {
        e.setValue (ParameterId::dryWetMix, 100.0f, 0);
        e.setValue (ParameterId::talvType, 1.0f, 0);
        e.setValue (ParameterId::talvRender, 100.0f, 0);
        e.setValue (ParameterId::talvDensity, 32.0f, 0);
        e.setValue (ParameterId::talvModDelays, 32.0f, 0);
        e.setValue (ParameterId::talvModLfo, 100.0f, 0);
        e.setValue (ParameterId::talvSpread, 100.0f, 0);
    }, 16);

    for (int v = 0; v < 16; ++v)
        c.noteOn (48 + v, 40 + v * 5, v * 7);
    c.play (6, 512);
    int sounding = 0;
    for (int v = 0; v < 16; ++v)
        sounding += c.vm.getVoice (v) != nullptr && c.vm.getVoice (v)->active.load() != 0 ? 1 : 0;
    EXPECT_EQ (sounding, 16);
    for (int v = 0; v < 16; ++v)
        c.noteOff (48 + v, v);
    c.play (4, 512);

    const int n = (int) c.left.size();
    EXPECT_TRUE (allFinite (c.left.data(), n) && allFinite (c.right.data(), n));
    const double level = std::max (peak (c.left.data(), n), peak (c.right.data(), n));
    EXPECT_GT (level, 1e-3) << "the clouds are silent";
    EXPECT_LT (level, 4.0);
    EXPECT_EQ (c.allocations, 0);
}
