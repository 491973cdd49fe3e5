/*
 * Translates between the words a recipe uses and the engine's parameter ids. Names come first from
 * the local switch table and otherwise from the engine's parameter slots. Named choices for waves
 * and filter types come from the engine's wave and filter tables. idOf, valueOf and rangeOf are
 * the lookups for a recipe's lines, and describeValues lists every settable value from the
 * parameter rows plus the switches.
 */
#include "tools/talvora-factory/RecipeVocabulary.h"

#include "engine/MEngine.h"
#include "engine/dsp/FilterTypes.h"
#include "engine/parameters/ParameterId.h"
#include "engine/parameters/ParameterRows.h"
#include "engine/parameters/UnitCurve.h"
#include "engine/parameters/WaveNames.h"
#include "tools/talvora-factory/SourceText.h"

#include <iterator>
#include <utility>
#include <vector>

namespace talvora
{
namespace
{
namespace P = ParameterId;

/** The editor's switches that have no host slot, by the words of their panels. */
struct SwitchName
{
    int id;
    const char* name;
};

// These ids have no host slot. nameOf checks this table before the slots, and rangeOf checks it
// only after the slot lookup fails.
constexpr SwitchName switchNames[] = {
    { P::env2StageOn, "Env-2 Stage On" },
    { P::env2Center, "Env-2 Centered" },
    { P::vcfOn, "VCF On" },
    { P::filterPage, "Filter Page" },
    { P::lfoSync, "LFO Sync" },
};

/** The value each of the id's names stands for, in the box's order. */
std::vector<std::pair<juce::String, int>> namedValues (int id)
{
    // Any other id gives an empty list, which choicesOf and valueOf take as a value with no names.
    std::vector<std::pair<juce::String, int>> named;
    if (id == P::vco1Wave || id == P::vco2Wave)
        for (const auto& item : WaveNames::oscillatorWaves)
            named.emplace_back (item.text, item.wave);
    else if (id == P::lfoWave)
        for (int wave = 0; wave < (int) std::size (WaveNames::lfoWaves); ++wave)
            named.emplace_back (WaveNames::lfoWaves[wave], wave);
    else if (id == P::vcfType || id == P::talvFilterType)
        for (int type = 0; type < FilterTypes::numTypes; ++type)
            named.emplace_back (getFilterTypeName (type), type);
    return named;
}
}

RecipeVocabulary::RecipeVocabulary (MEngine& e) : engine (e) {}

juce::StringArray RecipeVocabulary::choicesOf (int id)
{
    juce::StringArray names;
    for (const auto& [name, value] : namedValues (id))
        names.add (name);
    return names;
}

std::optional<float> RecipeVocabulary::valueOf (int id, const juce::String& text, juce::String& why) const
{
    double number = 0.0;
    // A number is always accepted here, even for a choice box; whether it is in range is left to
    // rangeOf.
    if (SourceText::parseNumber (text, number))
        return (float) number;
    // Names are compared exactly, case included, so "saw" does not match "Saw".
    for (const auto& [name, value] : namedValues (id))
        if (name == text)
            return (float) value;
    const auto choices = choicesOf (id);
    // With no choices the message says only that the text is no number; otherwise it lists the
    // names that are accepted.
    why = choices.isEmpty() ? "the value of \"" + nameOf (id) + "\" is not a number: \"" + text + "\""
                            : "\"" + text + "\" is no choice of \"" + nameOf (id) + "\": a number or one of "
                                  + choices.joinIntoString (", ");
    return std::nullopt;
}

juce::String RecipeVocabulary::nameOf (int id) const
{
    // A switch's name wins over a slot's name for the same id.
    for (const auto& s : switchNames)
        if (s.id == id)
            return s.name;
    if (const auto* slot = engine.getParameterSlot (id))
        return slot->name;
    return {};
}

std::optional<int> RecipeVocabulary::idOf (const juce::String& name) const
{
    // Calls nameOf for every id from first to last, so each lookup is one pass over the id range.
    // The first id with the name wins, and an empty name never matches, so "" finds nothing.
    for (int id = P::first; id <= P::last; ++id)
        if (name.isNotEmpty() && nameOf (id) == name)
            return id;
    return std::nullopt;
}

int RecipeVocabulary::slotOf (int id) const
{
    return engine.getSlotIndex (id);
}

juce::String RecipeVocabulary::describeValues()
{
    juce::String text;
    auto line = [&] (const juce::String& name, const juce::String& range, int id)
    {
        text << "  " << name.paddedRight (' ', 24) << " " << range;
        // Only waves and filter types have names to list after the range.
        if (const auto choices = choicesOf (id); ! choices.isEmpty())
            text << ", or by name: " << choices.joinIntoString (", ");
        text << "\n";
    };
    for (const auto& row : ParameterRows::rows)
        if (row.id != P::talvType)
            line (row.name, (juce::String (row.minimum) + " .. " + juce::String (row.maximum) + " " + getUnitLabel (row.curve)).trimEnd(), row.id);
    for (const auto& s : switchNames)
        line (s.name, "0 .. 1 (off, on)", s.id);
    return text;
}

bool RecipeVocabulary::isStageValue (int id) noexcept
{
    return id == P::env2StageOn || id == P::env2Time || id == P::env2Level || id == P::env2Curve;
}

std::optional<juce::Range<float>> RecipeVocabulary::rangeOf (int id, juce::String& why) const
{
    const auto name = "\"" + nameOf (id) + "\"";
    // This is checked before the slot lookup, so the type is refused even though it may have a
    // slot.
    if (id == P::talvType)
    {
        why = name + " picks a model by its place in the table; name it instead: model = NAME";
        return std::nullopt;
    }
    // A value with a slot takes the slot's own minimum and maximum; the switches get 0..1 only
    // when the id has no slot.
    if (const auto* slot = engine.getParameterSlot (id))
        return juce::Range<float> ((float) slot->minimum, (float) slot->maximum);
    for (const auto& s : switchNames)
        if (s.id == id)
            return juce::Range<float> (0.0f, 1.0f);
    why = "no value of the editor is called " + name;
    return std::nullopt;
}
}
