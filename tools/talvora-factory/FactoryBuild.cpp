#include "tools/talvora-factory/FactoryBuild.h"
#include "tools/talvora-factory/ImpulseSamples.h"
#include "tools/talvora-factory/ModelSource.h"
#include "tools/talvora-factory/PresetRecipe.h"
#include "tools/talvora-factory/ScopedContentRoot.h"
#include "tools/talvora-factory/SourceText.h"
#include "tools/talvora-render/EditorValueWrite.h"

#include "engine/persistence/ContentFolders.h"
#include "engine/GlissaroAudioProcessor.h"
#include "engine/GlobalSettings.h"
#include "engine/MEngine.h"
#include "engine/persistence/ModelTable.h"
#include "engine/parameters/ParameterId.h"
#include "platform/DialogService.h"

#include <optional>
#include <vector>

namespace talvora
{
namespace
{
/** Values without a host slot that the editor's controls still set: all of them switches. */
bool isEditorSwitch (int id)
{
    namespace P = ParameterId;
    return id == P::env2StageOn || id == P::env2Center || id == P::vcfOn || id == P::filterPage || id == P::lfoSync;
}

/** The range a recipe may give an id: the slot's, or 0..1 for the editor's
    switches without a slot. Nothing (with the reason) for any other id. */
std::optional<juce::Range<float>> recipeRange (MEngine& engine, int id, juce::String& why)
{
    if (id == ParameterId::talvType)
    {
        why = "id 95 picks a model by its place in the table; name it instead: model = NAME";
        return std::nullopt;
    }
    if (id == ParameterId::renderRequest)
    {
        why = "id 99 asks for a re-render, which every value already does";
        return std::nullopt;
    }
    if (id == ParameterId::sustainPedal)
    {
        why = "id 103 is the sustain pedal, which a sound does not keep";
        return std::nullopt;
    }
    if (const auto* slot = engine.getParameterSlot (id))
        return juce::Range<float> (slot->minimum, slot->maximum);
    if (isEditorSwitch (id))
        return juce::Range<float> (0.0f, 1.0f);
    why = "unknown id " + juce::String (id) + ": no control of the editor sets it";
    return std::nullopt;
}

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
    QuietEngines() : savedSettings (GlobalSettings::saveSettingsFile.exchange (false))
    {
        DialogService::set (dialogs);
    }
    ~QuietEngines()
    {
        DialogService::set (nullptr);
        GlobalSettings::saveSettingsFile.store (savedSettings);
    }

    /** The messages shown since the last call, joined. */
    juce::String takeMessages()
    {
        juce::StringArray texts;
        for (const auto& shown : dialogs->shown)
            texts.add (shown.title + ": " + shown.message);
        dialogs->shown.clear();
        return texts.joinIntoString ("; ");
    }

private:
    const bool savedSettings;
    std::shared_ptr<ScriptedDialogService> dialogs = std::make_shared<ScriptedDialogService>();
};

bool writeModels (const std::vector<ModelSource>& models, const juce::File& folder, juce::StringArray& errors)
{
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
        if (writeFailed || ! ModelFile::read (file).has_value())
            errors.add (SourceText::where (model.file, 0, "cannot write " + file.getFullPathName()));
    }
    return errors.isEmpty();
}

bool writeSamples (const juce::File& folder, juce::StringArray& errors, juce::StringArray& notes)
{
    for (const auto& sample : ImpulseSamples::make())
    {
        juce::String error;
        if (! ImpulseSamples::write (sample, folder.getChildFile (sample.name + ".wav"), error))
            errors.add (error);
        notes.add (ImpulseSamples::describe (sample));
    }
    return errors.isEmpty();
}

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
    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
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

    for (const auto& v : recipe.values)
    {
        juce::String why;
        const auto range = recipeRange (engine, v.id, why);
        if (! range.has_value())
            errors.add (SourceText::where (recipe.file, v.line, why));
        else if (v.value < range->getStart() || v.value > range->getEnd())
            errors.add (SourceText::where (recipe.file, v.line,
                                           juce::String (v.value) + " is outside the range of id " + juce::String (v.id)
                                               + " (" + juce::String (range->getStart()) + " .. "
                                               + juce::String (range->getEnd()) + ")"));
        else
            writeEditorValue (engine, v.id, v.value);
    }

    if (errors.size() != errorsBefore)
        return;

    // The stream keeps the folder that was open when it was saved; a factory
    // preset is saved from no folder, so its file is the same wherever it is built.
    engine.setPresetFolder (juce::File());
    const auto folder = recipe.folder.isEmpty() ? presetsFolder : presetsFolder.getChildFile (recipe.folder);
    const auto file = folder.getChildFile (recipe.name + ".tlv");
    if (! folder.createDirectory() || ! engine.savePreset (file))
        errors.add (SourceText::where (recipe.file, 0, "cannot save " + file.getFullPathName() + " "
                                                           + quiet.takeMessages()));
}
}

bool FactoryBuild::run (const juce::File& sources, const juce::File& out, juce::StringArray& errors,
                        juce::StringArray& notes)
{
    const auto presetsRoot = sources.getChildFile ("presets");
    std::vector<ModelSource> models;
    std::vector<PresetRecipe> recipes;

    for (const auto& file : ModelSource::find (sources.getChildFile ("models")))
        if (auto model = ModelSource::read (file, errors))
            models.push_back (std::move (*model));
    if ((int) models.size() > maxFactoryModels)
        errors.add (SourceText::where (sources.getChildFile ("models"), 0,
                                       juce::String ((int) models.size()) + " models; at most "
                                           + juce::String (maxFactoryModels) + " leave room for the user's own"));

    for (const auto& file : PresetRecipe::find (presetsRoot))
        if (auto recipe = PresetRecipe::read (file, folderOf (file, presetsRoot), errors))
            recipes.push_back (std::move (*recipe));

    if (! errors.isEmpty())
        return false;

    const auto staging = out.getSiblingFile (out.getFileName() + ".building");
    staging.deleteRecursively();
    bool built = false;
    {
        ScopedContentRoot root (staging);
        QuietEngines quiet;
        const auto content = root.getContentFolder();
        if (writeModels (models, ContentFolders::getFactoryModelsFolder(), errors)
            && writeSamples (ContentFolders::getFactorySamplesFolder(), errors, notes))
        {
            const auto presetsFolder = ContentFolders::getFactoryPresetsFolder();
            for (const auto& recipe : recipes)
                writePreset (recipe, presetsFolder, quiet, errors);
        }

        if (errors.isEmpty())
        {
            out.deleteRecursively();
            built = content.moveFileTo (out);
            if (! built)
                errors.add ("cannot move the built content to " + out.getFullPathName());
        }
    }
    staging.deleteRecursively();
    return built;
}
}
