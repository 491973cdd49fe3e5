// The host's view of the engine: which engine value each of the 128 host
// slots carries, with its range, unit curve and flags. Slots 0..71 are filled
// in this order; 72..127 stay free.

#include "engine/MEngine.h"
#include "engine/parameters/ParameterRows.h"

namespace talvora
{

void MEngine::addParameter (int id, const juce::String& name, float min, float max, float defaultValue,
                            float step, int curve, bool rendersTalvora, bool automatable)
{
    for (auto& slot : slots)
    {
        if (! slot.isFree())
            continue;

        slot.name = name;
        slot.label = getUnitLabel (curve);
        slot.minimum = min;
        slot.maximum = max;
        slot.defaultValue = defaultValue;
        slot.step = step;
        slot.curve = curve;
        slot.rendersTalvora = rendersTalvora;
        slot.automatable = automatable;
        slot.extended = rendersTalvora && automatable;
        slot.parameterId = id;
        return;
    }
}

void MEngine::createParameters()
{
    for (const auto& row : ParameterRows::rows)
    {
        const float maximum = row.maximum == ParameterRows::modelCount ? (float) getNumModels() : row.maximum;
        addParameter (row.id, row.name, row.minimum, maximum, row.defaultValue, row.step,
                      row.curve, row.rendersTalvora, row.automatable);
    }
}

ParameterSlot* MEngine::getParameterSlot (int id) noexcept
{
    if (id < 0)
        return nullptr;
    for (auto& slot : slots)
        if (slot.parameterId == id)
            return &slot;
    return nullptr;
}

int MEngine::getNumModels() const noexcept
{
    return models.getNumModels();
}
}
