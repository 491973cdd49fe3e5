// Fuzz target of the controls-state chunk: any bytes a host hands back as the
// chunk's data are compared with and restored into an effect with float and
// switch parameters, which must neither crash nor read outside the data, and
// must end with every value inside its range.

#include "aax/AAX_CBinaryDisplayDelegate.h"
#include "aax/AAX_CBinaryTaperDelegate.h"
#include "aax/AAX_CEffectParameters.h"
#include "aax/AAX_CLinearTaperDelegate.h"
#include "aax/AAX_CNumberDisplayDelegate.h"
#include "aax/AAX_CParameter.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
class FuzzEffect final : public AAX_CEffectParameters
{
public:
    AAX_Result EffectInit() override
    {
        for (const char* identifier : { "MasterBypassID", "PreviewID", "s" })
            parameterRegistry.Add (new AAX_CParameter<bool> (identifier, AAX_CString (identifier), false,
                                                             AAX_CBinaryTaperDelegate<bool>(),
                                                             AAX_CBinaryDisplayDelegate<bool> ("bypass", "on"), true));
        for (const char* identifier : { "0", "7", "12", "long identifier" })
            parameterRegistry.Add (new AAX_CParameter<float> (identifier, AAX_CString (identifier), 0.5f,
                                                              AAX_CLinearTaperDelegate<float, 0> (0.0f, 1.0f),
                                                              AAX_CNumberDisplayDelegate<float, 3, 0>(), true));
        return AAX_SUCCESS;
    }
};

void require (bool condition)
{
    if (! condition)
        std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static FuzzEffect* effect = []
    {
        auto* made = new FuzzEffect();
        made->AddRef();
        require (made->Initialize (nullptr) == AAX_SUCCESS);
        return made;
    }();

    // The record holds exactly the input as its data, so any read past the
    // declared size lands outside the allocation.
    std::vector<uint8_t> record (sizeof (AAX_SPlugInChunkHeader) + size);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*> (record.data());
    chunk->fSize = int32_t (size);
    chunk->fVersion = 1;
    chunk->fChunkID = AAX_ControlsStateChunkID;
    if (size > 0)
        std::memcpy (record.data() + sizeof (AAX_SPlugInChunkHeader), data, size);

    AAX_CBoolean equal = 2;
    require (effect->CompareActiveChunk (chunk, &equal) == AAX_SUCCESS);
    require (equal == 0 || equal == 1);
    require (effect->SetChunk (AAX_ControlsStateChunkID, chunk) == AAX_SUCCESS);

    int32_t count = 0;
    effect->GetNumberOfParameters (&count);
    char identifier[64];
    for (int32_t i = 0; i < count; ++i)
    {
        AAX_CString name;
        require (effect->GetParameterIDFromIndex (i, &name) == AAX_SUCCESS);
        std::snprintf (identifier, sizeof (identifier), "%s", name.Get());
        double value = -1.0;
        require (effect->GetParameterNormalizedValue (identifier, &value) == AAX_SUCCESS);
        require (std::isfinite (value) && value >= 0.0 && value <= 1.0);
    }

    // What was restored is what the effect now stores and compares equal to.
    uint32_t storedSize = 0;
    require (effect->GetChunkSize (AAX_ControlsStateChunkID, &storedSize) == AAX_SUCCESS);
    std::vector<uint8_t> stored (sizeof (AAX_SPlugInChunkHeader) + storedSize);
    auto* storedChunk = reinterpret_cast<AAX_SPlugInChunk*> (stored.data());
    require (effect->GetChunk (AAX_ControlsStateChunkID, storedChunk) == AAX_SUCCESS);
    storedChunk->fChunkID = AAX_ControlsStateChunkID;
    require (effect->CompareActiveChunk (storedChunk, &equal) == AAX_SUCCESS && equal == 1);
    return 0;
}
