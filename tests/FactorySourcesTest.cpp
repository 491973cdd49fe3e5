// The factory build: every wrong source stops it with its file and line and
// leaves the previous build as it was; a good one writes files the program
// loads back to what the sources say, and drops what the sources no longer have.

#include "engine/GlissaroAudioProcessor.h"
#include "engine/MEngine.h"
#include "engine/persistence/ModelFile.h"
#include "engine/parameters/ParameterId.h"
#include "support/TempFolder.h"
#include "tools/talvora-factory/FactoryBuild.h"
#include "tools/talvora-factory/ScopedContentRoot.h"

#include <gtest/gtest.h>

namespace talvora
{
namespace
{
namespace P = ParameterId;

/** A sources folder (presets/ and models/) and an output folder beside it. */
struct FactorySources
{
    test::TempFolder temp;
    // Members are initialised in declaration order, so temp must come first; sources and out are
    // the "factory" and "built" folders side by side inside it.
    juce::File sources = temp.folder.getChildFile ("factory"), out = temp.folder.getChildFile ("built");

    juce::File recipe (const juce::String& relativePath, const juce::String& text) const
    {
        return write ("presets/" + relativePath, text);
    }

    juce::File model (const juce::String& name, const juce::String& text) const
    {
        return write ("models/" + name + ".model", text);
    }

    // Creates the parent folders under sources, such as presets/Pads, before writing. The
    // "factory/" prefix makes temp.write name the same file as sources.getChildFile
    // (relativePath), because sources is temp.folder/factory.
    juce::File write (const juce::String& relativePath, const juce::String& text) const
    {
        sources.getChildFile (relativePath).getParentDirectory().createDirectory();
        return temp.write ("factory/" + relativePath, text);
    }

    // The notes the build collects are thrown away. Callers see only the errors and the result of
    // FactoryBuild::run.
    bool build (juce::StringArray& errors) const
    {
        juce::StringArray notes;
        return FactoryBuild::run (sources, out, errors, notes);
    }

    juce::File built (const juce::String& relativePath) const { return out.getChildFile (relativePath); }
};

// Gives exactly 32 comma-separated values: first, first + step, up to first + 31 * step. For
// example, times (10, 10) runs 10, 20, ..., 320. That is a valid model body, which the cases then
// spoil with replace: swapping "320" changes only the last value, and swapping "17" in times (1,
// 1) changes only the seventeenth.
juce::String times (float first, float step)
{
    juce::StringArray values;
    for (int i = 0; i < 32; ++i)
        values.add (juce::String (first + step * (float) i));
    return values.joinIntoString (", ");
}

// Each case must fail the build with exactly one complaint naming the right file. After every case
// the output of the earlier good build must still be there with its old modification time, and no
// "built.building" folder may be left beside the output.
TEST (FactoryBuild, EveryWrongSourceStopsTheBuildWithItsFileAndLineAndKeepsThePreviousBuild)
{
    struct Case
    {
        const char* what;
        juce::String recipe;   // Pads/Wide.recipe
        juce::String model;    // models/<modelName>.model, "" for none
        juce::String expected; // the complaint from the file's name on
        juce::String modelName = "Hall";
    };
    const juce::String head = "name = Wide\nfolder = Pads\n";
    const Case cases[] = {
        { "a name no value has", head + "Cutoff = 1\n", {}, "Wide.recipe:3: no value of the editor is called \"Cutoff\"" },
        { "a bare id", head + "# comment\n28 = 500\n", {}, "Wide.recipe:4: name the value, not its id: \"VCF Cutoff = 500\"" },
        { "above the slot's range", head + "VCF Cutoff = 30000  # cutoff\n", {}, "Wide.recipe:3: 30000 is outside the range of \"VCF Cutoff\" (16 .. 22050)" },
        { "below the slot's range", head + "Talv-Size = 5\n", {}, "Wide.recipe:3: 5 is outside the range of \"Talv-Size\" (10 .. 100)" },
        { "a switch without a slot", head + "VCF On = 2\n", {}, "Wide.recipe:3: 2 is outside the range of \"VCF On\" (0 .. 1)" },
        { "the model by index", head + "Talv-Type = 2\n", {}, "Wide.recipe:3: \"Talv-Type\" picks a model by its place in the table; name it instead: model = NAME" },
        { "a model nobody made", head + "model = Cathedral\n", {}, "Wide.recipe:3: no factory model is called \"Cathedral\"" },
        { "no number", head + "VCF Cutoff = 1.5.2\n", {}, "Wide.recipe:3: the value of \"VCF Cutoff\" is not a number: \"1.5.2\"" },
        { "a wave no box offers", head + "VCO-1 Wave = Sawtooth\n", {},
          "Wide.recipe:3: \"Sawtooth\" is no choice of \"VCO-1 Wave\": a number or one of Sine, Triangle, Square, Saw, White, Pink, Brown, Geiger, Dirac, Off" },
        { "a filter type's name in another case", head + "VCF Type = lp 2\n", {}, "Wide.recipe:3: \"lp 2\" is no choice of \"VCF Type\": a number or one of LP 0, LP 1, LP 2, LP 3, LP 4, "
          "LP 1 BP 2, LP 2 BP 2, BP 2, BP 4, HP 1 BP 2, HP2 BP 2, HP 1, HP 2, HP 3, HP 4, Notch 2, Notch 4, Notch 2 BP 2" },
        { "no equals sign", head + "VCF Cutoff 500\n", {}, "Wide.recipe:3: expected \"key = value\"" },
        { "a value twice", head + "VCF Cutoff = 500\nVCF Reson = 10\nVCF Cutoff = 600\n", {}, "Wide.recipe:5: \"VCF Cutoff\" is given twice (first on line 3)" },
        { "a stage value twice in one stage", head + "Env-2 Stage = 2\nEnv-2 Time = 5\nEnv-2 Time = 6\n", {},
          "Wide.recipe:5: \"Env-2 Time\" is given twice (first on line 4) for Env-2 stage 2" },
        { "a stage chosen twice", head + "Env-2 Stage = 1\nEnv-2 Stage = 2\nEnv-2 Stage = 1\n", {},
          "Wide.recipe:5: \"Env-2 Stage\" is given twice (first on line 3) for Env-2 stage 1" },
        { "a learned value off its minimum", head + "VCF-Mod LFO = 20\nlearn VCF-Mod LFO = 1  # wheel\n", {},
          "Wide.recipe:4: controller 1 at rest sets \"VCF-Mod LFO\" to its minimum 0, but the preset has 20: learn a value the preset keeps at its minimum" },
        { "a learned value without a slot", head + "learn VCF On = 1\n", {}, "Wide.recipe:3: \"VCF On\" has no host slot a controller could move" },
        { "a controller beyond MIDI", head + "learn VCF-Mod LFO = 128\n", {}, "Wide.recipe:3: a MIDI controller is a whole number 0..127, not 128" },
        { "a level beyond Main Volume", head + "level = 10\n", {}, "Wide.recipe:3: level 10 dB takes Main Volume to 10.0 dB, outside its -80 .. 6 dB" },
        { "a level the drive cannot carry", head + "Drive Active = 1\nDrive = 99\nlevel = 6\n", {}, "Wide.recipe:5: the drive cannot take a level of 6.0 dB ahead of it" },
        { "a flat velocity without a reason", head + "flat velocity =\n", {}, "Wide.recipe:3: \"flat velocity\" needs the reason the preset plays every velocity alike" },
        { "no name", "folder = Pads\n", {}, "Wide.recipe: \"name\" is missing" },
        { "another name", "name = Narrow\nfolder = Pads\n", {}, "Wide.recipe:1: the name \"Narrow\" differs from the file's name \"Wide\"" },
        { "another folder", "name = Wide\nfolder = Leads\n", {}, "Wide.recipe:2: the folder \"Leads\" differs from the recipe's folder \"Pads\"" },
        { "the folder twice", head + "folder = Pads\n", {}, "Wide.recipe:3: \"folder\" is given twice (first on line 2)" },
        { "a short model", head, "# hall\n1, 2, 3\n", "Hall.model:2: 3 times; a model has exactly 32" },
        { "a time too long", head, "# hall\n" + times (10.0f, 10.0f).replace ("320", "10400"), "Hall.model:2: 10400 ms is outside 0..10000 ms" },
        { "a time that is no number", head, times (1.0f, 1.0f).replace ("17", "17ms"), "Hall.model:1: \"17ms\" is not a number of ms" },
        { "a built-in model's name", head, times (1.0f, 1.0f), "steady.model: a built-in model has this name already", "steady" },
    };

    // A first good build from the bare head gives the earlier output that every failing case must
    // leave alone.
    FactorySources f;
    f.recipe ("Pads/Wide.recipe", head);
    juce::StringArray errors;
    ASSERT_TRUE (f.build (errors)) << errors.joinIntoString ("\n");
    const auto previous = f.built ("Factory Presets/Pads/Wide.tlv");
    ASSERT_TRUE (previous.existsAsFile());
    // The modification time is checked after each case to prove the earlier file was not written
    // again.
    const auto previousTime = previous.getLastModificationTime();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The models folder is wiped each round so a model written for one case cannot affect the
        // next; each case writes at most one model.
        f.sources.getChildFile ("models").deleteRecursively();
        // Model cases use the head alone as their recipe, so their only possible complaint comes
        // from the model file.
        f.recipe ("Pads/Wide.recipe", c.recipe);
        if (c.model.isNotEmpty())
            f.model (c.modelName, c.model);

        errors.clear();
        EXPECT_FALSE (f.build (errors));
        ASSERT_EQ (errors.size(), 1) << errors.joinIntoString ("\n");
        // The complaint must name the model file when the case writes one, and the recipe
        // otherwise, by its full path followed by ":".
        const auto expectedFile = c.model.isNotEmpty() ? f.sources.getChildFile ("models/" + c.modelName + ".model")
                                                       : f.sources.getChildFile ("presets/Pads/Wide.recipe");
        EXPECT_TRUE (errors[0].startsWith (expectedFile.getFullPathName() + ":")) << errors[0];
        EXPECT_TRUE (errors[0].endsWith (c.expected)) << errors[0];
        EXPECT_EQ (previous.getLastModificationTime(), previousTime) << "the previous build stays";
        // The name "built.building" comes from the output folder's own name; nothing by that name
        // may remain after a failed build.
        EXPECT_FALSE (f.out.getSiblingFile ("built.building").exists());
    }
}

TEST (FactoryBuild, WritesFilesTheProgramLoadsBackToWhatTheSourcesSay)
{
    FactorySources f;
    // The model's times run 10, 22.5, 35 ... up to 10 + 12.5 * 31 = 397.5.
    f.model ("Slow Comb", "# a comb\n" + times (10.0f, 12.5f));
    // An empty folder puts the preset directly in "Factory Presets", as the path checked below
    // shows.
    f.recipe ("New Sound.recipe", "name = New Sound\nfolder =\n");
    // Env-2 stage values go to the stage chosen last, as on the editor's
    // panel; the stages a recipe leaves out hold the level before them.
    f.recipe ("Keys/Stages.recipe", "name = Stages\nfolder = Keys\nEnv-2 Stage = 3\nEnv-2 Time = 1234\nEnv-2 Stage = 1\nEnv-2 Level = 40\nVCO-1 Wave = 11\n");
    // Waves and filter types by the names their boxes show, numbers as well.
    f.recipe ("Leads/Named.recipe", "name = Named\nfolder = Leads\nVCO-1 Wave = Saw\nVCO-2 Wave = 9\nLFO Wave = Rand Hold\n"
                                    "VCF Type = LP 2 BP 2\nTalv-Filter Type = Notch 4\n");
    // Text after "#" is a comment. Naming the model also turns the clouds on, so talvActive reads
    // 1 when this preset is loaded, while Stages, which names no model, reads 0.
    f.recipe ("Pads/Comb.recipe", "name = Comb\nfolder = Pads\nmodel = Slow Comb  # switches the clouds on\nTalv-Size = 75\n");
    // The wheel and the level: learned with the preset, the level in Main
    // Volume, the paths left at their balance.
    f.recipe ("Leads/Wheel.recipe", "name = Wheel\nfolder = Leads\nlearn VCF-Mod LFO = 1\nlevel = -6.5\n");
    // This recipe is there only to be deleted before the second build, which must then drop its
    // file.
    f.recipe ("Pads/Gone.recipe", "name = Gone\nfolder = Pads\n");

    juce::StringArray errors;
    ASSERT_TRUE (f.build (errors)) << errors.joinIntoString ("\n");

    // The model file is the model writer's text of the source's times.
    ModelFile::Times expected {};
    for (int i = 0; i < 32; ++i)
        expected[(size_t) i] = 10.0f + 12.5f * (float) i;
    // The built model file must equal ModelFile::format of the same times, so it is written with
    // the model writer's own formatting.
    EXPECT_EQ (f.built ("Factory Models/Slow Comb.txt").loadFileAsString(), ModelFile::format (expected));
    // No sample sources are given, yet exactly four .wav files must appear in the output.
    EXPECT_EQ (f.built ("Factory Samples").findChildFiles (juce::File::findFiles, false, "*.wav").size(), 4);

    {
        test::TempFolder home;
        // For the rest of this block the program looks for its content in home and in the build
        // output, so built models and presets resolve as the real program would find them.
        ScopedContentRoot root (home.folder, f.out);
        ASSERT_TRUE (root.isReady());

        // "New Sound" is the initial sound, byte for byte as a new engine saves it.
        GlissaroAudioProcessor fresh;
        auto& initial = fresh.getEngine();
        initial.setPresetFolder (juce::File());
        const auto saved = home.folder.getChildFile ("New Sound.tlv");
        ASSERT_TRUE (initial.savePreset (saved));
        // Compared as whole file text: the built initial preset must match what a new engine
        // saves.
        EXPECT_EQ (f.built ("Factory Presets/New Sound.tlv").loadFileAsString(), saved.loadFileAsString());

        GlissaroAudioProcessor processor;
        auto& engine = processor.getEngine();
        ASSERT_TRUE (engine.loadPresetFile (f.built ("Factory Presets/Keys/Stages.tlv")));
        EXPECT_EQ (engine.getPresetName(), "Stages");
        EXPECT_FLOAT_EQ (engine.getValue (P::env2Time, 3), 1234.0f);
        EXPECT_FLOAT_EQ (engine.getValue (P::env2Level, 1), 40.0f);
        const struct { int stage; float time, level, curve; } stages[] = {
            { 0, 0.0f, 0.0f, 0.0f },        // left out: nothing before it, 0 %
            { 1, 500.0f, 40.0f, -100.0f },  // given: the initial stage with its level set
            { 2, 0.0f, 40.0f, 0.0f },       // left out: holds stage 1's level
            { 3, 1234.0f, 0.0f, 100.0f },
            { 4, 0.0f, 0.0f, 0.0f },
        };
        for (const auto& stage : stages)
        {
            SCOPED_TRACE ("Env-2 stage " + juce::String (stage.stage));
            EXPECT_FLOAT_EQ (engine.getValue (P::env2Time, stage.stage), stage.time);
            EXPECT_FLOAT_EQ (engine.getValue (P::env2Level, stage.stage), stage.level);
            EXPECT_FLOAT_EQ (engine.getValue (P::env2Curve, stage.stage), stage.curve);
        }
        EXPECT_FLOAT_EQ (engine.getValue (P::vco1Wave, 0), 11.0f);
        EXPECT_FLOAT_EQ (engine.getValue (P::vco2Wave, 0), 12.0f) << "Dirac switches the other oscillator off";
        // Stages names no model, so the clouds stay off.
        EXPECT_FLOAT_EQ (engine.getValue (P::talvActive, 0), 0.0f);

        ASSERT_TRUE (engine.loadPresetFile (f.built ("Factory Presets/Leads/Named.tlv")));
        EXPECT_FLOAT_EQ (engine.getValue (P::vco1Wave, 0), 3.0f);
        EXPECT_FLOAT_EQ (engine.getValue (P::vco2Wave, 0), 9.0f);
        EXPECT_FLOAT_EQ (engine.getValue (P::lfoWave, 0), 7.0f);
        EXPECT_FLOAT_EQ (engine.getValue (P::vcfType, 0), 6.0f);
        EXPECT_FLOAT_EQ (engine.getValue (P::talvFilterType, 0), 16.0f);

        // The dry and wet levels of Named, a recipe with no level line, are kept so Wheel can be
        // shown to leave them at the same balance.
        const float dryDb = engine.getValue (P::dryLevel, 0), wetDb = engine.getValue (P::wetLevel, 0);
        // -1 here means no controller is learned; Wheel's preset must set it to controller 1.
        EXPECT_EQ (engine.getSlot (engine.getSlotIndex (P::vcfModLfo)).midiController.load(), -1);
        ASSERT_TRUE (engine.loadPresetFile (f.built ("Factory Presets/Leads/Wheel.tlv")));
        EXPECT_EQ (engine.getSlot (engine.getSlotIndex (P::vcfModLfo)).midiController.load(), 1);
        EXPECT_FLOAT_EQ (engine.getValue (P::dryLevel, 0), dryDb);
        EXPECT_FLOAT_EQ (engine.getValue (P::wetLevel, 0), wetDb);
        // Checked within 0.001 dB: the recipe's level of -6.5 dB must arrive in Main Volume.
        EXPECT_NEAR (engine.getValue (P::mainVolume, 0), -6.5f, 1.0e-3f);

        ASSERT_TRUE (engine.loadPresetFile (f.built ("Factory Presets/Pads/Comb.tlv")));
        // talvType holds the model's place in the engine's table, so the test looks the model up
        // by name instead of assuming a number.
        const int model = (int) engine.getValue (P::talvType, 0);
        EXPECT_EQ (engine.getModelName (model), "Slow Comb");
        // The engine's times for the model must equal those read back from the built model file.
        EXPECT_EQ (engine.models.getTimes (model), *ModelFile::read (f.built ("Factory Models/Slow Comb.txt")));
        EXPECT_FLOAT_EQ (engine.getValue (P::talvActive, 0), 1.0f);
        EXPECT_FLOAT_EQ (engine.getValue (P::talvSize, 0), 75.0f);

        // Nothing of where it was built: the same files come out of every build tree.
        juce::MemoryBlock bytes;
        ASSERT_TRUE (f.built ("Factory Presets/Pads/Comb.tlv").loadFileAsData (bytes));
        const std::string data (static_cast<const char*> (bytes.getData()), bytes.getSize());
        // Looks for the temp folder's name anywhere in the preset's bytes; finding it would mean
        // the build tree's path was written into the file.
        EXPECT_EQ (data.find (f.temp.folder.getFileName().toStdString()), std::string::npos);
    }

    // A source taken away takes its file with it at the next build.
    f.sources.getChildFile ("presets/Pads/Gone.recipe").deleteFile();
    // errors is still empty from the first build, which succeeded.
    ASSERT_TRUE (f.build (errors)) << errors.joinIntoString ("\n");
    EXPECT_FALSE (f.built ("Factory Presets/Pads/Gone.tlv").exists());
    EXPECT_TRUE (f.built ("Factory Presets/Pads/Comb.tlv").existsAsFile());
}
}
}
