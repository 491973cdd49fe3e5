#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace talvora
{
/** One factory preset as its source text says it: the engine's initial sound
    with values set on top of it, in the order written.

        # comment
        name = Warm Pad          (the file's base name)
        folder = Pads            (the recipe's folder; empty for the root)
        model = Golden Swarm     (optional: a factory model, chosen as the model box does,
                                  which switches the clouds on)
        90 = 75                  (an engine value: ParameterId = value in its own units)
*/
struct PresetRecipe
{
    struct Value
    {
        int id = 0;
        float value = 0.0f;
        int line = 0;
    };

    juce::File file;
    juce::String name, folder, model;
    int modelLine = 0;
    std::vector<Value> values;

    /** Reads a recipe whose place under the presets folder is `folder` (""
        for the root). The syntax, the name and the folder are checked here;
        ids and ranges need an engine (RecipeVocabulary). Every complaint is
        added to errors as "file:line: message"; nothing is returned then. */
    static std::optional<PresetRecipe> read (const juce::File& file, const juce::String& folder,
                                             juce::StringArray& errors);

    /** Every "*.recipe" under the presets folder (its direct sub-folders are the
        category folders), sorted by folder and name. */
    static juce::Array<juce::File> find (const juce::File& presetsFolder);
};
}
