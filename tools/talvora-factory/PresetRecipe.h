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
        VCF Cutoff = 5000        (an engine value by the name the editor and the host show,
                                  in its own units)
        VCF Type = LP 2          (a filter type or a wave by the name its box shows)
        learn VCF-Mod LFO = 1    (optional: the value follows MIDI controller 1, the mod wheel)
        level = -4.5             (optional: the preset's level in dB, its Main Volume)
        flat velocity = REASON   (optional: why the preset plays every velocity alike)

    The names are checked against an engine's vocabulary (RecipeVocabulary). */
struct PresetRecipe
{
    struct Value
    {
        juce::String name;
        float value = 0.0f;
        /** The value as written when it is no number: a choice by its name
            ("Saw", "LP 2"), which needs the engine's vocabulary. */
        juce::String text;
        int line = 0;
    };

    struct Learn
    {
        juce::String name;
        int controller = 0;
        int line = 0;
    };

    juce::File file;
    juce::String name, folder, model, flatVelocity;
    int modelLine = 0;
    float levelDb = 0.0f;
    int levelLine = 0;
    std::vector<Value> values;
    std::vector<Learn> learned;

    /** Reads a recipe whose place under the presets folder is `folder` (""
        for the root). The syntax, the name and the folder are checked here;
        the value names and ranges need an engine (RecipeVocabulary). Every
        complaint is added to errors as "file:line: message"; nothing is
        returned then. */
    static std::optional<PresetRecipe> read (const juce::File& file, const juce::String& folder,
                                             juce::StringArray& errors);

    /** Every "*.recipe" under the presets folder (its direct sub-folders are the
        category folders), sorted by folder and name. */
    static juce::Array<juce::File> find (const juce::File& presetsFolder);

    /** The recipe of a preset file built from it: <sources>/<folder>/<name>.recipe. */
    static juce::File sourceOf (const juce::File& preset, const juce::File& factoryPresets, const juce::File& recipes);
};
}
