/*
 * Writes one value as the editor would: a stage value goes to the Env-2 stage chosen now, then a
 * new render is requested. Slot values flagged rendersTalvora ask the pool to render, and values
 * without a slot write renderRequest.
 */
#include "tools/talvora-render/EditorValueWrite.h"

#include "engine/MEngine.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/parameters/ParameterId.h"

namespace talvora
{
void writeEditorValue (MEngine& engine, int id, float value)
{
    // Ids from env2StageOn to env2Center, except the stage selector itself, are written to the
    // stage the selector holds now.
    const bool stageValue = id >= ParameterId::env2StageOn && id <= ParameterId::env2Center
                            && id != ParameterId::env2Stage;
    const int subIndex = stageValue ? (int) engine.getValue (ParameterId::env2Stage, 0) : 0;
    engine.setValueNotifyingHost (id, value, subIndex);
    if (const auto* slot = engine.getParameterSlot (id))
    {
        if (slot->rendersTalvora)
            engine.getPool().requestRender (false);
    }
    else if (id != ParameterId::renderRequest)
    {
        engine.setValueNotifyingHost (ParameterId::renderRequest, 0.0f, 0);
    }
}
}
