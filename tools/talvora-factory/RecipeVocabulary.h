#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace talvora
{
class MEngine;

/** The words a recipe names engine values with: the name of each host slot
    as the editor and the host show it ("VCF Cutoff"), and for the editor's
    switches without a slot the words below. */
class RecipeVocabulary
{
public:
    explicit RecipeVocabulary (MEngine& engine);

    /** The id the name stands for; nothing for a name no value has. */
    std::optional<int> idOf (const juce::String& name) const;
    /** The name a recipe uses for the id ("" when it has none). */
    juce::String nameOf (int id) const;

    /** The range a recipe may give the id: the slot's, or 0..1 for the
        editor's switches without a slot. Nothing (with the reason) for a value
        a recipe may not set. */
    std::optional<juce::Range<float>> rangeOf (int id, juce::String& why) const;

    /** The names a recipe may give the id's value by, as its box in the
        editor shows them (a wave, a filter type), in the box's order; none
        for a value that has no names. */
    static juce::StringArray choicesOf (int id);

    /** The value a recipe's text stands for: a number, or one of choicesOf.
        Nothing (with the reason) for any other text. */
    std::optional<float> valueOf (int id, const juce::String& text, juce::String& why) const;

    /** The host slot (0..127) that carries the id, -1 for none. */
    int slotOf (int id) const;

    /** Every value a recipe may set, one a line: its name, its range and,
        for a wave or a filter type, the names it takes. */
    static juce::String describeValues();

    /** The values that belong to the Env-2 stage chosen last. */
    static bool isStageValue (int id) noexcept;

private:
    MEngine& engine;
};
}
