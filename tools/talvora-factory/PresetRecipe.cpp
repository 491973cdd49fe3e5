/*
 * Reads a preset recipe, one "key = value" a line, into a PresetRecipe, checking only what needs
 * no engine. That covers the syntax, repeats of the single keys, the name against the file's base
 * name and the folder against the caller's. Any other key goes into values, as a number or as
 * text, with its line, for a later check against an engine's vocabulary. The reader reports every
 * problem it finds and returns nothing if this call added a complaint. find and sourceOf map
 * between recipe files and the presets built from them.
 */
#include "tools/talvora-factory/PresetRecipe.h"
#include "tools/talvora-factory/SourceText.h"

#include <cmath>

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
    // errors may already hold complaints about other files; only the ones added from here on make
    // this recipe fail.
    const int errorsBefore = errors.size();
    // A line of 0 means the key has not been seen yet; real lines count from 1, so 0 is free for
    // that.
    int nameLine = 0, folderLine = 0, flatLine = 0;
    auto complain = [&] (int line, const juce::String& message) { errors.add (SourceText::where (file, line, message)); };

    for (int i = 0; i < lines.size(); ++i)
    {
        const int line = i + 1;
        const auto text = SourceText::withoutComment (lines[i]);
        if (text.isEmpty())
            continue;
        // Only the first "=" splits the key from the value, so a value may itself hold "=".
        if (! text.containsChar ('='))
        {
            complain (line, "expected \"key = value\"");
            continue;
        }

        const auto key = text.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto value = text.fromFirstOccurrenceOf ("=", false, false).trim();
        // For a key that may appear only once: records its line and stores its value. A repeat is
        // a complaint naming the first line, and the later value still replaces the earlier one.
        auto once = [&] (int& seenAt, juce::String& target)
        {
            if (seenAt != 0)
                complain (line, "\"" + key + "\" is given twice (first on line " + juce::String (seenAt) + ")");
            seenAt = line;
            target = value;
        };
        auto number = [&] (const juce::String& what, double& out)
        {
            if (SourceText::parseNumber (value, out))
                return true;
            complain (line, "the value of " + what + " is not a number: \"" + value + "\"");
            return false;
        };

        double n = 0.0;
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
        else if (key == "flat velocity")
        {
            once (flatLine, recipe.flatVelocity);
            if (value.isEmpty())
                complain (line, "\"flat velocity\" needs the reason the preset plays every velocity alike");
        }
        else if (key == "level")
        {
            // The text of level is kept nowhere; once is called only to catch a second "level",
            // and the number is read on its own.
            juce::String unused;
            once (recipe.levelLine, unused);
            if (number ("\"level\"", n))
                recipe.levelDb = (float) n;
        }
        else if (key.startsWith ("learn ") || key == "learn")
        {
            // "learn" alone leaves an empty slot, which is a complaint; "learn VCF-Mod LFO" gives
            // the slot "VCF-Mod LFO".
            const auto slot = key.fromFirstOccurrenceOf ("learn", false, false).trim();
            if (slot.isEmpty())
                complain (line, "\"learn\" needs the name of the value the controller moves: learn VCF-Mod LFO = 1");
            else if (number ("\"learn " + slot + "\"", n))
            {
                // Rejects fractions and anything outside 0..127: 1.5 and 128 fail, while 1 and 1.0
                // both give controller 1.
                if (n != std::floor (n) || n < 0.0 || n > 127.0)
                    complain (line, "a MIDI controller is a whole number 0..127, not " + value);
                else
                    recipe.learned.push_back ({ slot, (int) n, line });
            }
        }
        else if (key.isNotEmpty())
        {
            // A number keeps an empty text; any other value keeps its text and 0, to be looked up
            // later as a named choice.
            if (SourceText::parseNumber (value, n))
                recipe.values.push_back ({ key, (float) n, {}, line });
            else
                recipe.values.push_back ({ key, 0.0f, value, line });
        }
        else
        {
            complain (line, "a value without a name");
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
    // true searches the sub-folders too; sorting the full paths orders the files by folder, then
    // by name.
    auto files = presetsFolder.findChildFiles (juce::File::findFiles, true, "*.recipe");
    files.sort();
    return files;
}

juce::File PresetRecipe::sourceOf (const juce::File& preset, const juce::File& factoryPresets, const juce::File& recipes)
{
    // A preset directly in factoryPresets has no sub-folder, so its recipe sits directly in
    // recipes. Otherwise the same relative path is followed under recipes: a preset Warm Pad in
    // Pads maps to <recipes>/Pads/Warm Pad.recipe.
    const auto relative = preset.getParentDirectory() == factoryPresets
                              ? juce::String()
                              : preset.getParentDirectory().getRelativePathFrom (factoryPresets);
    const auto folder = relative.isEmpty() ? recipes : recipes.getChildFile (relative);
    return folder.getChildFile (preset.getFileNameWithoutExtension() + ".recipe");
}
}
