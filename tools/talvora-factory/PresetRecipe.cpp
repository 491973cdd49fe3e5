#include "tools/talvora-factory/PresetRecipe.h"
#include "tools/talvora-factory/SourceText.h"

namespace talvora
{
std::optional<PresetRecipe> PresetRecipe::read (const juce::File& file, const juce::String& folder,
                                                juce::StringArray& errors)
{
    juce::StringArray lines;
    if (! SourceText::readLines (file, lines, errors))
        return std::nullopt;

    PresetRecipe recipe;
    recipe.file = file;
    const int errorsBefore = errors.size();
    int nameLine = 0, folderLine = 0;
    auto complain = [&] (int line, const juce::String& message) { errors.add (SourceText::where (file, line, message)); };

    for (int i = 0; i < lines.size(); ++i)
    {
        const int line = i + 1;
        const auto text = SourceText::withoutComment (lines[i]);
        if (text.isEmpty())
            continue;
        if (! text.containsChar ('='))
        {
            complain (line, "expected \"key = value\"");
            continue;
        }

        const auto key = text.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto value = text.fromFirstOccurrenceOf ("=", false, false).trim();
        auto once = [&] (int& seenAt, juce::String& target)
        {
            if (seenAt != 0)
                complain (line, "\"" + key + "\" is given twice (first on line " + juce::String (seenAt) + ")");
            seenAt = line;
            target = value;
        };

        if (key == "name")
            once (nameLine, recipe.name);
        else if (key == "folder")
            once (folderLine, recipe.folder);
        else if (key == "model")
        {
            once (recipe.modelLine, recipe.model);
            if (value.isEmpty())
                complain (line, "\"model\" needs the name of a factory model");
        }
        else if (key.isNotEmpty() && key.containsOnly ("0123456789") && key.length() <= 3)
        {
            double number = 0.0;
            if (! SourceText::parseNumber (value, number))
                complain (line, "the value of id " + key + " is not a number: \"" + value + "\"");
            else
                recipe.values.push_back ({ key.getIntValue(), (float) number, line });
        }
        else
        {
            complain (line, "unknown key \"" + key + "\" (name, folder, model or an engine value id)");
        }
    }

    if (nameLine == 0)
        complain (0, "\"name\" is missing");
    else if (recipe.name != file.getFileNameWithoutExtension())
        complain (nameLine, "the name \"" + recipe.name + "\" differs from the file's name \""
                            + file.getFileNameWithoutExtension() + "\"");
    if (folderLine == 0)
        complain (0, "\"folder\" is missing");
    else if (recipe.folder != folder)
        complain (folderLine, "the folder \"" + recipe.folder + "\" differs from the recipe's folder \"" + folder + "\"");

    if (errors.size() != errorsBefore)
        return std::nullopt;
    return recipe;
}

juce::Array<juce::File> PresetRecipe::find (const juce::File& presetsFolder)
{
    auto files = presetsFolder.findChildFiles (juce::File::findFiles, true, "*.recipe");
    files.sort();
    return files;
}
}
