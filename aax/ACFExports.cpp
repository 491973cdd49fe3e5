/*
 * Implements the module entry points an AAX host calls by name, each run through guarded so any
 * exception becomes ACF_E_UNEXPECTED instead of crossing into the host. Registration passes
 * GetEffectDescriptions to AAXRegisterPlugin, which builds the plug-in definition. The component
 * and class-factory lookups answer with null outputs. Start-up and shut-down create and destroy
 * the process-wide hostServices object through one routine. The unload check reports how many
 * CACFUnknown-based objects are still alive.
 */
#include "aax/ACFExports.h"

#include "aax/AAX_EffectDescriptions.h"
#include "aax/AAX_RegisterPlugin.h"
#include "aax/AAX_Results.h"
#include "aax/AAX_Trace.h"
#include "aax/AAX_VHostServices.h"
#include "aax/CACFUnknown.h"

namespace
{
// Copied unchanged into ACFGetSDKVersion's output.
constexpr uint64_t interfaceVersion = 0x0000020300D5E5B4ull;

/** Runs an export; no exception ever reaches the host. */
template <typename Body>
ACFRESULT guarded (Body&& body)
{
    try
    {
        return body();
    }
    catch (...)
    {
        // The catch-all also takes throws of non-standard types, so the C boundary only ever sees
        // a result code.
        return ACF_E_UNEXPECTED;
    }
}

/** Start-up (a host unknown) and shut-down (null) share one routine. */
void changeHostServices (IACFUnknown* hostUnknown)
{
    // Only the two transitions act. Empty to set happens on start-up with a host, and set to empty
    // on shut-down. A second start-up keeps the first services, and shut-down with none alive does
    // nothing.
    if (hostServices == nullptr && hostUnknown != nullptr)
        hostServices = new AAX_VHostServices (hostUnknown);
    else if (hostServices != nullptr && hostUnknown == nullptr)
    {
        AAX_VHostServices* services = hostServices;
        // The global is cleared before the delete, so anything reached from the destructor finds
        // no services rather than a half-destroyed object.
        hostServices = nullptr;
        delete services;
    }
}
}

ACFRESULT ACFRegisterPlugin (IACFUnknown* hostUnknown, IACFPluginDefinition** pluginDefinition)
{
    return guarded ([&]
    {
        if (pluginDefinition == nullptr)
            return ACFRESULT (AAX_ERROR_NULL_ARGUMENT);
        return AAXRegisterPlugin (hostUnknown, pluginDefinition, GetEffectDescriptions);
    });
}

ACFRESULT ACFRegisterComponent (IACFUnknown*, const acfUID*, IACFUnknown** component)
{
    return guarded ([&]
    {
        // Nulled so the host never reads an unset pointer from a call that registers nothing.
        if (component != nullptr)
            *component = nullptr;
        return ACFRESULT (AAX_SUCCESS);
    });
}

ACFRESULT ACFGetClassFactory (IACFUnknown*, const acfUID*, const acfUID*, void** factory)
{
    return guarded ([&]
    {
        if (factory != nullptr)
            *factory = nullptr;
        return ACFRESULT (AAX_ERROR_UNIMPLEMENTED);
    });
}

ACFRESULT ACFCanUnloadNow (IACFUnknown*)
{
    // The live-object count is itself the result. Zero reads as success, and two live effects
    // answer 2.
    return guarded ([] { return ACFRESULT (CACFUnknown::GetActiveObjectCount()); });
}

ACFRESULT ACFStartup (IACFUnknown* hostUnknown)
{
    return guarded ([&]
    {
        changeHostServices (hostUnknown);
        return ACFRESULT (AAX_SUCCESS);
    });
}

ACFRESULT ACFShutdown (IACFUnknown*)
{
    return guarded ([]
    {
        changeHostServices (nullptr);
        return ACFRESULT (AAX_SUCCESS);
    });
}

ACFRESULT ACFGetSDKVersion (uint64_t* version)
{
    return guarded ([&]
    {
        if (version == nullptr)
            return ACFRESULT (AAX_ERROR_NULL_ARGUMENT);
        *version = interfaceVersion;
        return ACFRESULT (AAX_SUCCESS);
    });
}
