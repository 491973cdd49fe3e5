// The factory bank as this tree's build made it, played through the real
// processor at 48 kHz as a player hears it: every preset loads and sounds,
// the bank keeps its rules (the bank check), every model is in the table and
// the presets that name one play its times, and the Dirac wave has its sample.

#include "engine/GlissaroAudioProcessor.h"
#include "engine/MEngine.h"
#include "engine/clouds/MTalvora.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/persistence/ModelFile.h"
#include "engine/persistence/ModelTable.h"
#include "engine/parameters/ParameterId.h"
#include "engine/dsp/DelayNetwork.h"
#include "engine/dsp/FactorySamples.h"
#include "support/TempFolder.h"
#include "tools/talvora-factory/BankCheck.h"
#include "tools/talvora-factory/FactoryBuild.h"
#include "tools/talvora-factory/PresetRecipe.h"
#include "tools/talvora-factory/ScopedContentRoot.h"
#include "tools/talvora-render/OfflineRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace talvora
{
namespace
{
namespace P = ParameterId;

/** The engine's content folder is this tree's build output while it lives. */
struct BuiltBank
{
    test::TempFolder home;
    ScopedContentRoot root { home.folder, juce::File (TALVORA_FACTORY_CONTENT) };
    juce::File presets = root.getContentFolder().getChildFile ("Factory Presets");
    juce::File models = root.getContentFolder().getChildFile ("Factory Models");
    juce::File samples = root.getContentFolder().getChildFile ("Factory Samples");
};

/** Under ThreadSanitizer a render takes some fifty times as long, and the
    whole bank would take this tree a quarter of an hour: it plays the first
    preset of each folder, which takes the same threads through both paths
    (classic and clouds), and only the takes the sheet shows, still several at
    once. The renders are the same sample for sample in every tree, so the
    other trees' checks over the whole bank hold for this one too. */
#if defined(__SANITIZE_THREAD__)
constexpr bool wholeBank = false;
#else
constexpr bool wholeBank = true;
#endif

/** The presets this tree plays, as the check's --only texts. */
juce::StringArray presetsToPlay (const juce::File& factoryPresets)
{
    juce::StringArray labels;
    juce::File lastFolder;
    for (const auto& preset : BankRender::listPresets (factoryPresets))
    {
        if (! wholeBank && preset.getParentDirectory() == lastFolder)
            continue;
        lastFolder = preset.getParentDirectory();
        labels.add (preset.getRelativePathFrom (factoryPresets).upToLastOccurrenceOf (".tlv", false, false));
    }
    return labels;
}

/** Two presets closer than this are a copy with a knob nudged, whatever else is still to tune. */
constexpr float plainCopyDb = 2.0f;

TEST (FactoryBank, EveryPresetPlaysAsAPlayerHearsItAndTheBankKeepsItsRules)
{
    BuiltBank bank;
    ASSERT_TRUE (bank.root.isReady());

    BankCheck::Options options;
    options.only = presetsToPlay (bank.presets);
    options.recipes = juce::File (TALVORA_SOURCE_DIR).getChildFile ("resources/factory/presets");
    if (! wholeBank)
        options.takes = { BankCheck::middle, BankCheck::chordAtRest };
    const auto presets = BankCheck::run (bank.presets, options);
    std::cout << BankCheck::formatTable (presets);

    ASSERT_GE (presets.size(), (size_t) options.only.size());
    EXPECT_TRUE (presets[0].isInitialSound());
    for (const auto& p : presets)
    {
        SCOPED_TRACE (p.label().toStdString());
        EXPECT_EQ (p.error(), juce::String());
        EXPECT_TRUE (p.noteLevels.finite && p.chordLevels.finite);
        EXPECT_GE (p.noteLevels.peakDb, -40.0f) << "C3 at velocity 100 is all but silent";
        EXPECT_GE (p.closestDb, plainCopyDb) << "a near-copy of " << p.closest;
        EXPECT_TRUE (p.failures.isEmpty()) << "breaks " << p.failures.joinIntoString (" ");
    }
    if (wholeBank)
    {
        const auto [changing, needed] = BankCheck::timbreCount (presets);
        EXPECT_GE (changing, needed) << "presets whose timbre changes with velocity";
    }
}

/** A plain saw lead through a low-pass, the ground the rules' fixtures change:
    each line of `changes` replaces the line of its value or comes after them. */
juce::String sawLead (const juce::String& name, const juce::String& folder, const juce::String& changes)
{
    auto lines = juce::StringArray::fromLines ("Dry/Wet Mix = 0\nVCO-1 Wave = 3\nVCO-2 Wave = 12\nVCO Mix = 0\nVCF Type = 1\n"
                                               "VCF Cutoff = 3000\nEnv-1 Attack = 5\nEnv-1 Decay = 600\nEnv-1 Sustain = -3\n"
                                               "Env-1 Release = 200\nLFO Rate = 5");
    for (const auto& change : juce::StringArray::fromLines (changes.trimEnd()))
    {
        const auto key = change.upToFirstOccurrenceOf ("=", true, false);
        int at = 0;
        while (at < lines.size() && ! lines[at].startsWith (key))
            ++at;
        lines.set (at, change);
    }
    return "name = " + name + "\nfolder = " + folder + "\n" + lines.joinIntoString ("\n") + "\n";
}

/** Fixture presets made from sawLead, built and checked. */
struct FixtureBank
{
    test::TempFolder temp;
    juce::File sources = temp.folder.getChildFile ("factory"), out = temp.folder.getChildFile ("built");

    void add (const juce::String& folder, const juce::String& name, const juce::String& changes) const
    {
        const auto file = sources.getChildFile ("presets/" + folder + "/" + name + ".recipe");
        file.getParentDirectory().createDirectory();
        file.replaceWithText (sawLead (name, folder, changes));
    }

    /** Nothing when the fixtures do not build. */
    std::vector<BankCheck::Preset> check (const BankCheck::Options& options) const
    {
        juce::StringArray errors, notes;
        if (! FactoryBuild::run (sources, out, errors, notes))
        {
            ADD_FAILURE() << errors.joinIntoString ("\n");
            return {};
        }
        ScopedContentRoot root (temp.folder.getChildFile ("home"), out);
        if (! root.isReady())
            return {};
        auto presets = BankCheck::run (root.getContentFolder().getChildFile ("Factory Presets"), options);
        std::cout << BankCheck::formatTable (presets);
        return presets;
    }
};

TEST (FactoryBank, TheCheckPlaysTheChordItsRuleNames)
{
    // A sine through a steep high-pass: the chord's upper keys ring out, the
    // keys an octave down hardly at all (C1 to C3 peak 12 dB under).
    FixtureBank bank;
    bank.add ("Leads", "High Chord", "VCO-1 Wave = Sine\nVCF Type = HP 4\nVCF Cutoff = 300\nlevel = 6\n");
    BankCheck::Options options;
    options.takes = { BankCheck::chordAtRest };
    const auto presets = bank.check (options);
    ASSERT_EQ (presets.size(), 1u);
    EXPECT_GT (presets[0].chordPeakDb[0], BankCheck::chordCeilingDb);
    EXPECT_TRUE (presets[0].failures.contains ("peak"));
}

TEST (FactoryBank, TheCheckFailsAPresetThatBreaksEachRuleAndPassesOneThatKeepsThemAll)
{
    struct Case
    {
        const char* rule;
        juce::String folder, name, changes;
    };
    const Case cases[] = {
        { "", "Leads", "Even Lead",
          "VCO-1 Wave = 1\nVCF Cutoff = 1500\nEnv-1 Attack = 20\nEnv-1 Decay = 900\nEnv-1 Sustain = -6\nEnv-1 Release = 300\n"
          "learn VCO-Mod LFO = 1\nlevel = -9\n" },
        { "peak", "Leads", "Too Hot", "VCF Reson = 60\nlearn VCF-Mod LFO = 1\nlevel = 5\n" },
        { "loud", "Leads", "Too Quiet", "learn VCF-Mod LFO = 1\nlevel = -30\n" },
        { "dc", "Leads", "Rectified", "Drive Active = 1\nDrive = -100\nlearn VCF-Mod LFO = 1\nlevel = -10\n" },
        { "vel", "Leads", "Flat Touch", "Env-1 Velocity = 0\nlearn VCF-Mod LFO = 1\nlevel = -12\n" },
        // Dark filters: C5 far under C1, in loudness and peak or in peak alone.
        { "keys", "Leads", "Dark 130", "VCO-1 Wave = 0\nVCF Cutoff = 130\nlearn VCF-Mod LFO = 1\n" },
        { "key-peaks", "Leads", "Dark 180", "VCO-1 Wave = 0\nVCF Cutoff = 180\nlearn VCF-Mod LFO = 1\n" },
        { "wheel", "Leads", "No Wheel", "level = -10\n" },
        // The same sound as No Wheel until the wheel moves.
        { "near", "Leads", "Wheel Mutes", "learn VCO Mix = 1\nlevel = -4\n" },
        { "wheel-lu", "Leads", "Wheel Mutes", {} },
        { "wheel-peak", "Leads", "Wheel Resonates", "VCF Cutoff = 800\nlearn VCF Reson = 1\nlevel = -10\n" },
        { "wheel-swing", "Leads", "Wheel Resonates", {} },
        { "swell", "Plucks", "Wheel Rings", "Env-1 Decay = 300\nEnv-1 Sustain = -80\nlearn Env-1 Sustain = 1\nlevel = -4\n" },
        // The filter closes as the touch gets harder and the level does not
        // follow the touch: each harder touch is duller and quieter.
        { "vel-steps", "Pads", "Closing Touch", "Env-1 Velocity = 0\nVCF-Mod Velocity = -100\nlearn VCF-Mod LFO = 1\nlevel = -10\n" },
        // A square at full level from its first sample: the note starts
        // with a step, where the square itself then moves in steps only
        // twice a cycle.
        { "click", "Basses", "Hard Start", "VCO-1 Wave = Square\nEnv-1 Attack = 0\nlearn VCF-Mod LFO = 1\nlevel = -6\n" },
    };

    FixtureBank bank;
    for (const auto& c : cases)
        if (c.changes.isNotEmpty())
            bank.add (c.folder, c.name, c.changes);

    // Under ThreadSanitizer only the takes its bank test plays, and the
    // presets whose rules they judge.
    const juce::StringArray judgedOnTwoTakes { "", "peak", "loud", "dc" };
    BankCheck::Options options;
    if (! wholeBank)
    {
        options.takes = { BankCheck::middle, BankCheck::chordAtRest };
        for (const auto& c : cases)
            if (judgedOnTwoTakes.contains (c.rule))
                options.only.add (c.folder + "/" + c.name);
    }
    const auto presets = bank.check (options);
    ASSERT_FALSE (presets.empty());

    for (const auto& c : cases)
    {
        const juce::String rule (c.rule);
        if (! wholeBank && ! judgedOnTwoTakes.contains (rule))
            continue;
        SCOPED_TRACE (c.name + (rule.isEmpty() ? juce::String() : " breaks " + rule));
        const auto p = std::find_if (presets.begin(), presets.end(), [&] (const auto& found) { return found.name == c.name; });
        ASSERT_NE (p, presets.end());
        ASSERT_EQ (p->error(), juce::String());
        if (rule.isEmpty())
            EXPECT_TRUE (p->failures.isEmpty()) << "breaks " << p->failures.joinIntoString (" ");
        else
            EXPECT_TRUE (p->failures.contains (rule)) << "breaks only " << p->failures.joinIntoString (" ");
    }
}

TEST (FactoryBank, TheTimbreCountIsTheWholeBanksSoAPresetCheckedOnItsOwnPassesOnItsRules)
{
    // One preset that keeps every rule and whose colour does not change with the touch.
    BankCheck::Preset even;
    even.name = "Even";
    even.folder = "Leads";
    const std::vector<BankCheck::Preset> alone { even };
    ASSERT_EQ (BankCheck::timbreCount (alone), std::make_pair (0, 1));
    EXPECT_TRUE (BankCheck::passes (alone, false));
    EXPECT_FALSE (BankCheck::passes (alone, true));
}

TEST (FactoryBank, EveryPresetsMixKnobShowsItsDryWetBalance)
{
    // The knob shows the wet gain squared; the balance is the wet share of
    // both paths' power. A level kept in the paths would part the two.
    BuiltBank bank;
    ASSERT_TRUE (bank.root.isReady());
    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    for (const auto& preset : BankRender::listPresets (bank.presets))
    {
        SCOPED_TRACE (preset.getFullPathName().toStdString());
        ASSERT_TRUE (engine.loadPresetFile (preset));
        const float dry = juce::Decibels::decibelsToGain (engine.getValue (P::dryLevel, 0));
        const float wet = juce::Decibels::decibelsToGain (engine.getValue (P::wetLevel, 0));
        EXPECT_NEAR (engine.getValue (P::dryWetMix, 0), 100.0f * wet * wet / (dry * dry + wet * wet), 1.0f);
    }
}

TEST (FactoryBank, APresetIsPlayedAsAfterTheEngineHasSettledFromItsLoadWithTheCloudsOffToo)
{
    // Acid Squelch keeps its clouds off and plucks its filter with Env-2: a
    // note played before the pool has run once after the load would use the
    // initial sound's Env-2.
    BuiltBank bank;
    ASSERT_TRUE (bank.root.isReady());
    const auto preset = bank.presets.getChildFile ("Basses/Acid Squelch.tlv");
    const auto take = BankRender::note (BankRender::middleKey, 100);
    juce::AudioBuffer<float> played, settled;
    juce::String error;
    ASSERT_TRUE (BankRender::render (preset, take, played, error)) << error;

    // The same take after the engine's lead-in on silence.
    RenderOptions options;
    options.sampleRate = BankRender::sampleRate;
    options.seconds = BankRender::lengthSeconds + BankRender::leadInSeconds;
    options.notes.push_back ({ take.keys[0], BankRender::leadInSeconds, take.holdSeconds, take.velocity });
    options.waitClouds = true;
    bool loaded = false;
    ASSERT_TRUE (OfflineRenderer::render (options, settled, error, [&] (GlissaroAudioProcessor& processor)
    {
        loaded = processor.getEngine().loadPresetFile (preset);
        EXPECT_FALSE (processor.getEngine().isTalvoraActive());
    })) << error;
    ASSERT_TRUE (loaded);

    const int leadIn = (int) (BankRender::leadInSeconds * BankRender::sampleRate);
    ASSERT_EQ (played.getNumSamples() + leadIn, settled.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < played.getNumSamples(); ++i)
            ASSERT_EQ (played.getSample (ch, i), settled.getSample (ch, leadIn + i)) << "channel " << ch << ", sample " << i;
}

TEST (FactoryBank, ADrivePresetsFirstChordPeaksAsAChordHalfASecondLater)
{
    // The drive of a fresh instance is 0: a drive that glided from there
    // played the chord right after the load through a far lower drive
    // (unclipped, 5 to 8 dB hotter) than every chord after it.
    BuiltBank bank;
    ASSERT_TRUE (bank.root.isReady());
    juce::Array<juce::File> drivePresets;
    {
        ManualClock clock;
        MEngine probe { nullptr, clock };
        for (const auto& preset : BankRender::listPresets (bank.presets))
            if (probe.loadPresetFile (preset) && probe.getSound().drive.active)
                drivePresets.add (preset);
    }
    EXPECT_GE (drivePresets.size(), 3);

    const double chordAt[] = { 0.0, 0.5 };
    for (const auto& preset : drivePresets)
    {
        SCOPED_TRACE (preset.getFileName().toStdString());
        float peakDb[2] {};
        for (int take = 0; take < 2; ++take)
        {
            RenderOptions options;
            options.sampleRate = BankRender::sampleRate;
            options.seconds = chordAt[take] + 0.5;
            options.waitClouds = true;
            for (int key : { 48, 55, 60, 64, 67, 72 })
                options.notes.push_back ({ key, chordAt[take], 0.3, 127 });

            juce::AudioBuffer<float> audio;
            juce::String error;
            ASSERT_TRUE (OfflineRenderer::render (options, audio, error, [&] (GlissaroAudioProcessor& processor)
            {
                EXPECT_TRUE (processor.getEngine().loadPresetFile (preset));
            })) << error;
            const int from = (int) (chordAt[take] * options.sampleRate);
            peakDb[take] = juce::Decibels::gainToDecibels (audio.getMagnitude (from, audio.getNumSamples() - from));
        }
        EXPECT_NEAR (peakDb[0], peakDb[1], 0.5f) << "the chord right after the load against one 0.5 s later";
    }
}

TEST (FactoryBank, EveryModelIsInTheTableAndAPresetThatNamesOnePlaysItsTimes)
{
    BuiltBank bank;
    ASSERT_TRUE (bank.root.isReady());
    {
        GlissaroAudioProcessor processor;
        auto& engine = processor.getEngine();
        const auto files = bank.models.findChildFiles (juce::File::findFiles, false, "*.txt");
        EXPECT_EQ (engine.getNumModels(), 2 + files.size());
        for (const auto& file : files)
        {
            const auto times = ModelFile::read (file);
            ASSERT_TRUE (times.has_value()) << file.getFullPathName();
            int index = -1;
            for (int i = 0; i < engine.getNumModels(); ++i)
                if (engine.getModelName (i) == file.getFileNameWithoutExtension())
                    index = i;
            ASSERT_GE (index, 2) << file.getFullPathName();
            EXPECT_EQ (engine.models.getTimes (index), *times);
        }
    }

    // Every recipe that names a model: the cloud its preset renders for C3
    // delays each tap by that model's time, all scaled alike by the size.
    const auto sources = juce::File (TALVORA_SOURCE_DIR).getChildFile ("resources/factory/presets");
    const auto played = presetsToPlay (bank.presets);
    for (const auto& recipeFile : PresetRecipe::find (sources))
    {
        juce::StringArray errors;
        const auto parent = recipeFile.getParentDirectory();
        const auto recipe = PresetRecipe::read (recipeFile, parent == sources ? juce::String() : parent.getRelativePathFrom (sources), errors);
        ASSERT_TRUE (recipe.has_value()) << errors.joinIntoString ("\n");
        const auto preset = (recipe->folder.isEmpty() ? bank.presets : bank.presets.getChildFile (recipe->folder))
                                .getChildFile (recipe->name + ".tlv");
        if (recipe->model.isEmpty() || ! played.contains (preset.getRelativePathFrom (bank.presets).upToLastOccurrenceOf (".tlv", false, false)))
            continue;
        SCOPED_TRACE (recipe->name);

        GlissaroAudioProcessor processor;
        auto& engine = processor.getEngine();
        processor.prepareToPlay (BankRender::sampleRate, 512);
        ASSERT_TRUE (engine.loadPresetFile (preset));
        juce::String error;
        ASSERT_TRUE (BankRender::settle (engine, { 60 }, error)) << error;
        const int model = (int) engine.getValue (P::talvType, 0);
        EXPECT_EQ (engine.getModelName (model), recipe->model);

        // A factory model's file, or one of the two built-in models.
        const auto file = ModelFile::read (bank.models.getChildFile (recipe->model + ".txt"));
        ASSERT_TRUE (file.has_value() || recipe->model == "steady" || recipe->model == "fast-paced");
        const auto times = file.has_value() ? *file
                         : recipe->model == "steady" ? ModelTable::getSteadyTimes() : ModelTable::getFastPacedTimes();
        auto* cloud = engine.getPool().getCloud (1, 60);
        ASSERT_NE (cloud, nullptr);
        const auto& network = cloud->getNetwork();
        const int longest = (int) (std::max_element (times.begin(), times.end()) - times.begin());
        const float scale = network.getTap (longest).getDelayMs() / times[(size_t) longest];
        EXPECT_GT (scale, 0.0f);
        for (int i = 0; i < ModelFile::numTimes; ++i)
            EXPECT_NEAR (network.getTap (i).getDelayMs(), scale * times[(size_t) i], 1.0e-3f * times[(size_t) longest]) << "tap " << i;
        processor.releaseResources();
    }
}

TEST (FactoryBank, TheDiracWavePlaysTheClickSampleFirstAndEverySampleIsShort)
{
    BuiltBank bank;
    ASSERT_TRUE (bank.root.isReady());

    FactorySamples samples;
    const auto files = samples.listAudioFiles (bank.samples);
    ASSERT_FALSE (files.isEmpty());
    EXPECT_EQ (files[0].getFileName(), "Bright Click.wav");
    samples.loadOnce (bank.samples);
    ASSERT_EQ (samples.size(), files.size()) << "every file reads";
    for (int i = 0; i < samples.size(); ++i)
    {
        EXPECT_LT (samples.get (i)->getNumSamples(), (int) BankRender::sampleRate / 2) << files[i].getFileName();
        EXPECT_GT (samples.get (i)->getMagnitude (0, 0, samples.get (i)->getNumSamples()), 0.25f) << files[i].getFileName();
    }

    // The Dirac wave on its own, as the oscillator menu sets it: it sounds.
    RenderOptions options;
    options.sampleRate = BankRender::sampleRate;
    options.seconds = 0.25;
    options.notes.push_back ({ 60, 0.0, 0.2, 100 });
    options.values.push_back ({ P::vco1Wave, 11.0f });
    juce::AudioBuffer<float> audio;
    juce::String error;
    ASSERT_TRUE (OfflineRenderer::render (options, audio, error)) << error;
    EXPECT_GT (BankRender::Levels::of (audio).peakDb, -30.0f);
}
}
}
