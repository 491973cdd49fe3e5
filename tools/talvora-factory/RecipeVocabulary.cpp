#include "tools/talvora-factory/RecipeVocabulary.h"

#include "engine/MEngine.h"
#include "engine/parameters/ParameterId.h"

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

constexpr SwitchName switchNames[] = {
    { P::env2StageOn, "Env-2 Stage On" },
    { P::env2Center, "Env-2 Centered" },
    { P::vcfOn, "VCF On" },
    { P::filterPage, "Filter Page" },
    { P::lfoSync, "LFO Sync" },
};
}

RecipeVocabulary::RecipeVocabulary (MEngine& e) : engine (e) {}

juce::String RecipeVocabulary::nameOf (int id) const
{
    for (const auto& s : switchNames)
        if (s.id == id)
            return s.name;
    if (const auto* slot = engine.getParameterSlot (id))
        return slot->name;
    return {};
}

std::optional<int> RecipeVocabulary::idOf (const juce::String& name) const
{
    for (int id = P::first; id <= P::last; ++id)
        if (name.isNotEmpty() && nameOf (id) == name)
            return id;
    return std::nullopt;
}

int RecipeVocabulary::slotOf (int id) const
{
    return engine.getSlotIndex (id);
}

bool RecipeVocabulary::isStageValue (int id) noexcept
{
    return id == P::env2StageOn || id == P::env2Time || id == P::env2Level || id == P::env2Curve;
}

std::optional<juce::Range<float>> RecipeVocabulary::rangeOf (int id, juce::String& why) const
{
    const auto name = "\"" + nameOf (id) + "\"";
    if (id == P::talvType)
    {
        why = name + " picks a model by its place in the table; name it instead: model = NAME";
        return std::nullopt;
    }
    if (const auto* slot = engine.getParameterSlot (id))
        return juce::Range<float> ((float) slot->minimum, (float) slot->maximum);
    for (const auto& s : switchNames)
        if (s.id == id)
            return juce::Range<float> (0.0f, 1.0f);
    why = "no value of the editor is called " + name;
    return std::nullopt;
}
}
