/*
 * Runs plug-in registration. AAXRegisterPlugin clears the output. describeInto then wraps the host
 * unknown in a collection, has the host's class factory make the host collection, lets
 * describeEffects fill it and queries the plug-in definition out of it. Failures travel as
 * exceptions: the checked result throws ResultError, whose code is returned, and every other
 * exception is traced and becomes AAX_ERROR_UNKNOWN_EXCEPTION.
 */
#include "aax/AAX_RegisterPlugin.h"

#include "aax/AAX_Exception.h"
#include "aax/AAX_Trace.h"
#include "aax/AAX_VCollection.h"

#include <exception>

namespace
{
void describeInto (IACFUnknown* hostUnknown, IACFPluginDefinition** pluginDefinition, AAX_DescribeEffects describeEffects)
{
    // A local: destroyed on every path out, releasing what it holds.
    AAX_VCollection collection (hostUnknown);

    if (IACFClassFactory* factory = acquireClassFactory (hostUnknown))
    {
        collection.CreateHostCollection (*factory);
        factory->Release();
    }

    AAX_CheckedResult result;
    // The assignment runs the check, so a non-success answer from describeEffects throws here and
    // no definition is queried.
    result = describeEffects (&collection);

    void* definition = nullptr;
    IACFHostCollectionV1* hostCollection = collection.HostCollection();
    // A missing host collection or definition is reported by assigning AAX_ERROR_NULL_OBJECT,
    // which throws before *pluginDefinition is written, so it stays null.
    if (hostCollection == nullptr
        || hostCollection->QueryInterface (IACFPluginDefinition::interfaceId, &definition) != ACF_OK)
        result = AAX_ERROR_NULL_OBJECT;
    *pluginDefinition = static_cast<IACFPluginDefinition*> (definition);
}
}

AAX_Result AAXRegisterPlugin (IACFUnknown* hostUnknown, IACFPluginDefinition** pluginDefinition,
                              AAX_DescribeEffects describeEffects)
{
    constexpr const char* caught = "AAXRegisterPlugin exception caught: %s";

    // The host never sees an output left as it passed it in.
    *pluginDefinition = nullptr;

    try
    {
        describeInto (hostUnknown, pluginDefinition, describeEffects);
        return AAX_SUCCESS;
    }
    catch (const AAX::Exception::ResultError& error)
    {
        AAXTrace (AAX_TRACE_PRIORITY_ERROR, caught, error.What().c_str());
        return error.Result();
    }
    catch (const AAX::Exception::Any& error)
    {
        AAXTrace (AAX_TRACE_PRIORITY_ERROR, caught, error.What().c_str());
    }
    catch (const std::exception& error)
    {
        AAXTrace (AAX_TRACE_PRIORITY_ERROR, caught, error.what());
    }
    catch (...)
    {
        AAXTrace (AAX_TRACE_PRIORITY_ERROR, "AAXRegisterPlugin exception caught: unknown");
    }
    return AAX_ERROR_UNKNOWN_EXCEPTION;
}
