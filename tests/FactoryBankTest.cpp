// The factory bank as this tree's build made it, played through the real
// processor at 48 kHz: every preset loads and sounds at a playable level, no
// two are near-copies, every model is in the table and the presets that name
// one play its times, and the Dirac wave has its sample.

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
#include "tools/talvora-factory/BankRender.h"
#include "tools/talvora-factory/PresetRecipe.h"
#include "tools/talvora-factory/ScopedContentRoot.h"
#include "tools/talvora-factory/Spectrogram.h"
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

/** What tells two chords apart: the spectrogram's shape (each cell relative
    to the render's own level, so a quieter copy is still a copy) and the level
    envelope's shape (relative to its loudest frame), in dB. */
struct ChordPrint
{
    static constexpr int frames = 25, bands = 24;
    static constexpr float floorDb = -80.0f;
    juce::String name;
    std::vector<float> cells, envelope;

    ChordPrint (const juce::String& n, const juce::AudioBuffer<float>& chord) : name (n)
    {
        const Spectrogram s (chord, BankRender::sampleRate, frames, bands);
        float loudest = floorDb;
        for (int f = 0; f < frames; ++f)
            loudest = std::max (loudest, s.getFrameRms (f));
        for (int f = 0; f < frames; ++f)
        {
            envelope.push_back (std::max (floorDb, s.getFrameRms (f) - loudest));
            for (int b = 0; b < bands; ++b)
                cells.push_back (std::max (floorDb, s.getLevel (f, b) - loudest));
        }
    }

    /** Mean cell difference plus mean envelope difference, in dB. */
    float distanceTo (const ChordPrint& other) const
    {
        auto meanDifference = [] (const std::vector<float>& a, const std::vector<float>& b)
        {
            double sum = 0.0;
            for (size_t i = 0; i < a.size(); ++i)
                sum += std::abs (a[i] - b[i]);
            return (float) (sum / (double) a.size());
        };
        return meanDifference (cells, other.cells) + meanDifference (envelope, other.envelope);
    }
};

/** Under ThreadSanitizer a preset's two renders take some fifteen seconds,
    and the whole bank would take this tree a quarter of an hour: it plays the
    first preset of each folder, which takes the same threads through both
    paths (classic and clouds). The renders are the same sample for sample in
    every tree, so the other trees' checks over the whole bank hold for this
    one too. */
#if defined(__SANITIZE_THREAD__)
constexpr bool wholeBank = false;
#else
constexpr bool wholeBank = true;
#endif

juce::Array<juce::File> presetsToPlay (const juce::File& factoryPresets)
{
    auto presets = BankRender::listPresets (factoryPresets);
    if (wholeBank)
        return presets;
    juce::Array<juce::File> firstOfEachFolder;
    for (const auto& preset : presets)
        if (firstOfEachFolder.isEmpty() || firstOfEachFolder.getLast().getParentDirectory() != preset.getParentDirectory())
            firstOfEachFolder.add (preset);
    return firstOfEachFolder;
}

/** Two presets closer than this sound alike to a listener: a copy with a
    knob nudged. Presets that differ in wave, filter family or envelope lie
    several dB apart. */
constexpr float nearCopyDb = 2.0f;

TEST (FactoryBank, EveryPresetLoadsAndPlaysItsNoteAndChordAtAPlayableLevelAndNoTwoAreNearCopies)
{
    BuiltBank bank;
    ASSERT_TRUE (bank.root.isReady());
    const auto presets = presetsToPlay (bank.presets);
    ASSERT_TRUE (presets.contains (bank.presets.getChildFile ("New Sound.tlv")));

    std::vector<ChordPrint> prints;
    for (const auto& preset : presets)
    {
        const auto name = preset.getRelativePathFrom (bank.presets);
        SCOPED_TRACE (name);
        for (const auto* keys : { &BankRender::noteKeys(), &BankRender::chordKeys() })
        {
            juce::AudioBuffer<float> audio;
            juce::String error;
            ASSERT_TRUE (BankRender::render (preset, *keys, audio, error)) << error;
            const auto levels = BankRender::Levels::of (audio);
            EXPECT_TRUE (levels.finite);
            EXPECT_TRUE (levels.isPlayable()) << (keys->size() == 1 ? "note" : "chord") << " peak " << levels.peakDb
                                              << " dBFS, outside " << BankRender::lowestPeakDb << " .. "
                                              << BankRender::highestPeakDb;
            if (keys->size() > 1)
                prints.emplace_back (name, audio);
        }
    }

    struct Pair
    {
        float distance;
        juce::String a, b;
    };
    std::vector<Pair> pairs;
    for (size_t i = 0; i < prints.size(); ++i)
        for (size_t j = i + 1; j < prints.size(); ++j)
            pairs.push_back ({ prints[i].distanceTo (prints[j]), prints[i].name, prints[j].name });
    std::sort (pairs.begin(), pairs.end(), [] (const Pair& x, const Pair& y) { return x.distance < y.distance; });

    std::cout << "closest presets (chord spectrogram and envelope, dB):\n";
    for (size_t i = 0; i < std::min<size_t> (8, pairs.size()); ++i)
        std::cout << "  " << juce::String (pairs[i].distance, 2) << "  " << pairs[i].a << "  ~  " << pairs[i].b << "\n";
    for (const auto& pair : pairs)
        EXPECT_GE (pair.distance, nearCopyDb) << pair.a << " and " << pair.b << " are near-copies";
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
        if (recipe->model.isEmpty() || ! played.contains (preset))
            continue;
        SCOPED_TRACE (recipe->name);

        GlissaroAudioProcessor processor;
        auto& engine = processor.getEngine();
        processor.prepareToPlay (BankRender::sampleRate, 512);
        ASSERT_TRUE (engine.loadPresetFile (preset));
        juce::String error;
        ASSERT_TRUE (BankRender::waitForClouds (engine, { 60 }, error)) << error;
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
    options.notes.push_back ({ 60, 0.0, 0.2, BankRender::velocity });
    options.values.push_back ({ P::vco1Wave, 11.0f });
    juce::AudioBuffer<float> audio;
    juce::String error;
    ASSERT_TRUE (OfflineRenderer::render (options, audio, error)) << error;
    EXPECT_GT (BankRender::Levels::of (audio).peakDb, -30.0f);
}
}
}
