/*
 * Builds the factory content folder from its sources. run reads every model source and preset
 * recipe first, collecting every complaint, and writes nothing if any source is wrong. It then
 * redirects the content root into a staging folder beside the output and silences the engines'
 * settings file and dialogs with QuietEngines. Inside that, it writes the models, then the
 * generated samples, then one preset per recipe, each from a fresh processor. The staging content
 * replaces the output only when the errors list is still empty at the end. All helpers add
 * "file:line: message" lines to the shared errors list rather than stopping at the first problem.
 */
#include "tools/talvora-factory/FactoryBuild.h"
#include "tools/talvora-factory/DriveLevel.h"
#include "tools/talvora-factory/ImpulseSamples.h"
#include "tools/talvora-factory/ModelSource.h"
#include "tools/talvora-factory/PresetRecipe.h"
#include "tools/talvora-factory/RecipeVocabulary.h"
#include "tools/talvora-factory/ScopedContentRoot.h"
#include "tools/talvora-factory/SourceText.h"
#include "tools/talvora-render/EditorValueWrite.h"

#include "engine/persistence/ContentFolders.h"
#include "engine/GlissaroAudioProcessor.h"
#include "engine/GlobalSettings.h"
#include "engine/MEngine.h"
#include "engine/persistence/ModelTable.h"
#include "engine/dsp/EnvelopeSettings.h"
#include "engine/parameters/ParameterId.h"
#include "platform/DialogService.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace talvora
{
namespace
{
// Recipes directly in the presets root get an empty folder; deeper ones get their relative path,
// such as "Pads" or "Pads/Soft".
juce::String folderOf (const juce::File& recipe, const juce::File& presetsRoot)
{
    const auto parent = recipe.getParentDirectory();
    return parent == presetsRoot ? juce::String() : parent.getRelativePathFrom (presetsRoot);
}

/** Keeps the settings file and the dialogs of the engines made here away
    from the user: nothing is saved, and a failure the engine would show in
    a box is recorded instead. */
class QuietEngines
{
public:
    // exchange (false) turns settings saving off and remembers the previous state, which the
    // destructor puts back. In run this object is made after the ScopedContentRoot and is
    // destroyed before it.
    QuietEngines() : savedSettings (GlobalSettings::saveSettingsFile.exchange (false))
    {
        DialogService::set (dialogs);
    }
    ~QuietEngines()
    {
        // The dialog service is cleared before the settings flag is restored, the reverse of the
        // constructor's order.
        DialogService::set (nullptr);
        GlobalSettings::saveSettingsFile.store (savedSettings);
    }

    /** The messages shown since the last call, joined. */
    juce::String takeMessages()
    {
        juce::StringArray texts;
        for (const auto& shown : dialogs->shown)
            texts.add (shown.title + ": " + shown.message);
        // Clearing the list means a later call reports only the messages shown after this one.
        dialogs->shown.clear();
        return texts.joinIntoString ("; ");
    }

private:
    const bool savedSettings;
    std::shared_ptr<ScriptedDialogService> dialogs = std::make_shared<ScriptedDialogService>();
};

bool writeModels (const std::vector<ModelSource>& models, const juce::File& folder, juce::StringArray& errors)
{
    // This table is used only for the names in rows 0 and 1, the built-in models, which a factory
    // model may not reuse.
    const ModelTable builtIn;
    for (const auto& model : models)
    {
        if (model.name == builtIn.getModelName (0) || model.name == builtIn.getModelName (1))
        {
            errors.add (SourceText::where (model.file, 0, "a built-in model has this name already"));
            continue;
        }

        // The model editor's save: the current row, written by the table's writer.
        ModelTable table;
        table.setTimes (0, model.times);
        bool writeFailed = false;
        const auto file = folder.getChildFile (model.name + ".txt");
        table.saveModel (0, file, {}, writeFailed);
        // Reading the file back catches a file that was written but that ModelFile cannot parse;
        // that counts as a write failure too.
        if (writeFailed || ! ModelFile::read (file).has_value())
            errors.add (SourceText::where (model.file, 0, "cannot write " + file.getFullPathName()));
    }
    return errors.isEmpty();
}

bool writeSamples (const juce::File& folder, juce::StringArray& errors, juce::StringArray& notes)
{
    // Every sample gets a note with its measurements, even when writing it failed.
    for (const auto& sample : ImpulseSamples::make())
    {
        juce::String error;
        if (! ImpulseSamples::write (sample, folder.getChildFile (sample.name + ".wav"), error))
            errors.add (error);
        notes.add (ImpulseSamples::describe (sample));
    }
    return errors.isEmpty();
}

// Returns the first model whose name matches exactly, or -1 when none does.
int findModel (MEngine& engine, const juce::String& name)
{
    for (int i = 0; i < engine.getNumModels(); ++i)
        if (engine.getModelName (i) == name)
            return i;
    return -1;
}

/** One preset: the initial sound of a new engine, the recipe on top, saved. */
void writePreset (const PresetRecipe& recipe, const juce::File& presetsFolder, QuietEngines& quiet,
                  juce::StringArray& errors)
{
    // A new processor for each recipe starts from the initial sound, so no value from an earlier
    // recipe can leak into this preset.
    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    // The errors list already holds earlier recipes' complaints, so this count is what tells
    // whether this recipe added any.
    const int errorsBefore = errors.size();

    if (recipe.model.isNotEmpty())
    {
        const int index = findModel (engine, recipe.model);
        if (index < 0)
            errors.add (SourceText::where (recipe.file, recipe.modelLine, "no factory model is called \"" + recipe.model + "\""));
        else
        {
            // As the model box: a model chosen while the clouds are off switches them on.
            if (engine.getValue (ParameterId::talvActive, 0) <= 0.0f)
                engine.setValueNotifyingHost (ParameterId::talvActive, 1.0f, 0);
            engine.setValueNotifyingHost (ParameterId::talvType, (float) index, 0);
        }
    }

    const RecipeVocabulary words (engine);
    auto complain = [&] (int line, const juce::String& message) { errors.add (SourceText::where (recipe.file, line, message)); };

    // Each value once, but the stage values once per stage chosen.
    std::map<std::pair<int, int>, int> firstLine;
    // This is the stage that the most recent 'Env-2 Stage' line chose; stage values before any
    // such line go to stage 0.
    int stage = 0;
    std::array<bool, Env2Settings::numStages> stagesGiven {};
    for (const auto& v : recipe.values)
    {
        const auto id = words.idOf (v.name);
        if (! id.has_value())
        {
            // A name made only of digits is looked up as an id, so the complaint can suggest the
            // value's name instead.
            const auto asId = v.name.containsOnly ("0123456789") ? words.nameOf (v.name.getIntValue()) : juce::String();
            complain (v.line, asId.isNotEmpty() ? "name the value, not its id: \"" + asId + " = " + juce::String (v.value) + "\""
                                                : "no value of the editor is called \"" + v.name + "\"");
            continue;
        }

        juce::String why;
        const auto range = words.rangeOf (*id, why);
        if (! range.has_value())
        {
            complain (v.line, why);
            continue;
        }
        // A value given as a word, such as 'Saw', is turned into a number by the vocabulary;
        // otherwise the parsed number is used directly.
        const auto value = v.text.isEmpty() ? std::optional<float> (v.value) : words.valueOf (*id, v.text, why);
        if (! value.has_value())
        {
            complain (v.line, why);
            continue;
        }
        if (*value < range->getStart() || *value > range->getEnd())
        {
            complain (v.line, juce::String (*value) + " is outside the range of \"" + v.name + "\" ("
                                  + juce::String (range->getStart()) + " .. " + juce::String (range->getEnd()) + ")");
            continue;
        }

        if (*id == ParameterId::env2Stage)
        {
            // The stage value is rounded to the nearest stage index. That stage is marked as
            // given, which keeps the fill step below from overwriting it.
            stage = juce::roundToInt (*value);
            stagesGiven[(size_t) stage] = true;
        }
        // For example, 'Env-2 Level' after 'Env-2 Stage = 3' gets the key (env2Level, 3).
        const auto key = std::make_pair (*id, *id == ParameterId::env2Stage ? stage : RecipeVocabulary::isStageValue (*id) ? stage : -1);
        if (const auto seen = firstLine.find (key); seen != firstLine.end())
            complain (v.line, "\"" + v.name + "\" is given twice (first on line " + juce::String (seen->second) + ")"
                                  + (RecipeVocabulary::isStageValue (*id) || *id == ParameterId::env2Stage ? " for Env-2 stage " + juce::String (stage) : juce::String()));
        else
            firstLine[key] = v.line;
        // A duplicate is still written, but the complaint already stops this preset from being
        // saved.
        writeEditorValue (engine, *id, *value);
    }

    // Any complaint from this recipe stops it here, before the envelope fill, the level and the
    // save.
    if (errors.size() != errorsBefore)
        return;

    // A recipe gives only the Env-2 stages it uses: each other one holds the
    // level the stage before it reached (stage 0: 0 %), in no time.
    if (std::find (stagesGiven.begin(), stagesGiven.end(), true) != stagesGiven.end())
    {
        // For example, if stages 0 and 1 are given and stage 1 ends at 0 %, then stages 2, 3 and 4
        // are written with time 0 and level 0. If stage 1 ended at 50 %, each of them would hold
        // 50 %.
        float reached = 0.0f;
        for (int s = 0; s < (int) stagesGiven.size(); ++s)
        {
            if (! stagesGiven[(size_t) s])
                for (const auto& [id, v] : { std::make_pair (ParameterId::env2Stage, (float) s), std::make_pair (ParameterId::env2Time, 0.0f),
                                             std::make_pair (ParameterId::env2Level, reached), std::make_pair (ParameterId::env2Curve, 0.0f) })
                    writeEditorValue (engine, id, v);
            // The level is read back after each stage, given or filled, so the next missing stage
            // copies what this one actually ends at.
            reached = engine.getValue (ParameterId::env2Level, s);
        }
    }

    // The preset's level is its Main Volume: the dry and wet gains keep the
    // balance MIX shows and sets.
    float levelDb = recipe.levelDb;
    // A level of exactly 0 dB leaves both the drive and Main Volume as the recipe set them.
    if (levelDb != 0.0f)
    {
        // The drive comes before Main Volume: it would now see the level it
        // used to see trimmed. Its input gain takes the trim instead, and
        // Main Volume undoes the change in the drive's own output level.
        if (engine.getValue (ParameterId::driveActive, 0) > 0.0f)
        {
            // The drive value is passed with its sign. keep returns nothing when no setting of
            // that sign reaches the input gain the level needs, and the preset is then refused.
            const auto kept = DriveLevel::keep (engine.getValue (ParameterId::drive, 0), levelDb);
            if (! kept.has_value())
            {
                complain (recipe.levelLine, "the drive cannot take a level of " + juce::String (levelDb, 1) + " dB ahead of it");
                return;
            }
            engine.setValueNotifyingHost (ParameterId::drive, kept->drive, 0);
            // From here on, levelDb holds only what is left for Main Volume after the drive took
            // its share.
            levelDb = kept->afterDb;
        }
        // The level is added to whatever Main Volume the recipe or the initial sound set. For
        // example, -6 dB on a volume of 0 gives -6 dB.
        const float volume = engine.getValue (ParameterId::mainVolume, 0) + levelDb;
        const auto& slot = engine.getSlot (engine.getSlotIndex (ParameterId::mainVolume));
        // Both ends of the slot's range are allowed; anything beyond them is refused rather than
        // clamped.
        if (volume > (float) slot.maximum || volume < (float) slot.minimum)
        {
            complain (recipe.levelLine, "level " + juce::String (recipe.levelDb) + " dB takes Main Volume to "
                                            + juce::String (volume, 1) + " dB, outside its " + juce::String (slot.minimum)
                                            + " .. " + juce::String (slot.maximum) + " dB");
            return;
        }
        engine.setValueNotifyingHost (ParameterId::mainVolume, volume, 0);
    }

    // A learned controller moves its slot over the whole range: at rest (0)
    // it must leave the value as the recipe set it, at the slot's minimum.
    for (const auto& learn : recipe.learned)
    {
        const auto id = words.idOf (learn.name);
        // -1 covers both an unknown name and a value that has no host slot.
        const int slot = id.has_value() ? words.slotOf (*id) : -1;
        if (slot < 0)
        {
            complain (learn.line, id.has_value() ? "\"" + learn.name + "\" has no host slot a controller could move"
                                                 : "no value of the editor is called \"" + learn.name + "\"");
            continue;
        }
        const auto& s = engine.getSlot (slot);
        const float value = engine.getValue (*id, 0);
        // The tolerance is 1e-4 of the slot's span. For a -80..6 dB slot that is 0.0086 dB, so
        // only a value effectively at the minimum passes.
        if (std::abs (value - (float) s.minimum) > 1.0e-4f * (float) (s.maximum - s.minimum))
            complain (learn.line, "controller " + juce::String (learn.controller) + " at rest sets \"" + learn.name
                                      + "\" to its minimum " + juce::String (s.minimum) + ", but the preset has "
                                      + juce::String (value) + ": learn a value the preset keeps at its minimum");
        // The controller is stored even after a complaint, but the errors check below keeps such a
        // preset from being saved.
        engine.getSlot (slot).midiController.store (learn.controller);
    }

    if (errors.size() != errorsBefore)
        return;

    // The stream keeps the folder that was open when it was saved; a factory
    // preset is saved from no folder, so its file is the same wherever it is built.
    engine.setPresetFolder (juce::File());
    const auto folder = recipe.folder.isEmpty() ? presetsFolder : presetsFolder.getChildFile (recipe.folder);
    const auto file = folder.getChildFile (recipe.name + ".tlv");
    // A save failure also collects any dialog messages the engine raised while saving, so the
    // cause reaches the error line.
    if (! folder.createDirectory() || ! engine.savePreset (file))
        errors.add (SourceText::where (recipe.file, 0, "cannot save " + file.getFullPathName() + " "
                                                           + quiet.takeMessages()));
}
}

// Reads every source first, so one run reports every wrong file, not only the first.
bool FactoryBuild::run (const juce::File& sources, const juce::File& out, juce::StringArray& errors,
                        juce::StringArray& notes)
{
    const auto presetsRoot = sources.getChildFile ("presets");
    std::vector<ModelSource> models;
    std::vector<PresetRecipe> recipes;

    // read adds its own complaints and returns nothing on failure; the loop carries on with the
    // remaining files.
    for (const auto& file : ModelSource::find (sources.getChildFile ("models")))
        if (auto model = ModelSource::read (file, errors))
            models.push_back (std::move (*model));
    // More than 40 models is a build error, because the rest of the table is kept free for the
    // user's own models.
    if ((int) models.size() > maxFactoryModels)
        errors.add (SourceText::where (sources.getChildFile ("models"), 0,
                                       juce::String ((int) models.size()) + " models; at most "
                                           + juce::String (maxFactoryModels) + " leave room for the user's own"));

    for (const auto& file : PresetRecipe::find (presetsRoot))
        if (auto recipe = PresetRecipe::read (file, folderOf (file, presetsRoot), errors))
            recipes.push_back (std::move (*recipe));

    // If any source is wrong, nothing is written at all, not even the staging folder.
    if (! errors.isEmpty())
        return false;

    // For example, an out folder named "factory" is staged in "factory.building" beside it;
    // leftovers from an earlier run are removed first.
    const auto staging = out.getSiblingFile (out.getFileName() + ".building");
    staging.deleteRecursively();
    bool built = false;
    {
        // While root is alive, the ContentFolders getters point inside the staging folder. quiet
        // is declared after it so it is destroyed first.
        ScopedContentRoot root (staging);
        QuietEngines quiet;
        const auto content = root.getContentFolder();
        // Samples are written only when the models worked, and presets only when both did.
        // writePreset reports only through errors, which are checked below.
        if (writeModels (models, ContentFolders::getFactoryModelsFolder(), errors)
            && writeSamples (ContentFolders::getFactorySamplesFolder(), errors, notes))
        {
            const auto presetsFolder = ContentFolders::getFactoryPresetsFolder();
            for (const auto& recipe : recipes)
                writePreset (recipe, presetsFolder, quiet, errors);
        }

        // The old output is deleted only after every file of the new build was written without a
        // complaint.
        if (errors.isEmpty())
        {
            out.deleteRecursively();
            built = content.moveFileTo (out);
            if (! built)
                errors.add ("cannot move the built content to " + out.getFullPathName());
        }
    }
    // This runs after the block closes, once the content root and the settings flag have been
    // restored; the staging folder is removed whether or not the build succeeded.
    staging.deleteRecursively();
    return built;
}
}
