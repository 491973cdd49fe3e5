/*
 * Wraps the host's component descriptor. The constructor makes interface 0 through the host's
 * class factory and queries interfaces 1 and 2 from it, so a failed creation leaves all three
 * null. AddProcessProc hands the map to interface 2 when the host offers it. Otherwise
 * ManuallyAddProcessProcs reads the flag and pointer properties itself and registers a native
 * procedure, a _TI one, or both, through interface 0. New maps and copies come from
 * newOwnedPropertyMap with this object's propertyMaps.
 */
#include "aax/AAX_VComponentDescriptor.h"

#include "aax/AAX_Trace.h"
#include "aax/AAX_VPropertyMap.h"

#include <algorithm>

namespace
{
// Property identifiers the process-procedure registration reads.
enum : uint32_t
{
    nativeProcessFlagA = 13,
    nativeProcessFlagB = 14,
    secondKindProcessFlag = 15,
    nativeProcessProc = 36,
    nativeInstanceInitProc = 37,
    nativeBackgroundProc = 38,
    secondKindDllFileName = 39,
    secondKindProcessProc = 40,
    secondKindInstanceInitProc = 41,
    secondKindBackgroundProc = 42,
    nativeAudioBufferLength = 54,
    // These are the inclusive bounds of the ids DuplicatePropertyMap walks, which makes 392
    // lookups.
    firstCopiedProperty = 10,
    lastCopiedProperty = 401
};

// Asks only GetProperty, so it tests the integer lookup alone, and the value read is discarded.
bool hasProperty (AAX_IPropertyMap& properties, uint32_t propertyId)
{
    int32_t value = 0;
    return properties.GetProperty (propertyId, &value) != 0;
}

/** The pointer property, or null (traced when a message is given). */
const void* pointerOrNull (AAX_IPropertyMap& properties, uint32_t propertyId, const char* missingTrace = nullptr)
{
    const void* value = nullptr;
    // A zero answer means the property is missing; the trace is written only when missingTrace is
    // given, so optional procedures stay silent.
    if (properties.GetPointer (propertyId, &value) == 0)
    {
        if (missingTrace != nullptr)
            AAXTrace (AAX_TRACE_PRIORITY_ERROR, "%s", missingTrace);
        return nullptr;
    }
    return value;
}
}

AAX_VComponentDescriptor::AAX_VComponentDescriptor (IACFUnknown* unknown)
    : hostUnknown (unknown)
{
    interfaces.createThroughFactoryOf<0> (unknown, acf::CLSID_ComponentDescriptor);
    // Querying a null held<0> gives null, because queryHostObject refuses a null object.
    interfaces.queryFrom<1> (interfaces.held<0>());
    interfaces.queryFrom<2> (interfaces.held<0>());
}

AAX_IPropertyMap* AAX_VComponentDescriptor::NewPropertyMap()
{
    return newOwnedPropertyMap (hostUnknown.get(), propertyMaps);
}

AAX_IPropertyMap* AAX_VComponentDescriptor::DuplicatePropertyMap (AAX_IPropertyMap* properties)
{
    AAX_IPropertyMap* copy = NewPropertyMap();
    // A null source yields an empty new map, and a failed NewPropertyMap yields null.
    if (copy == nullptr || properties == nullptr)
        return copy;

    for (uint32_t propertyId = firstCopiedProperty; propertyId <= lastCopiedProperty; ++propertyId)
    {
        int32_t number = 0;
        const void* pointer = nullptr;
        // The integer lookup is tried first, so an id found by both lookups keeps only its integer
        // value; each id costs one or two host calls.
        if (properties->GetProperty (propertyId, &number) != 0)
            copy->AddProperty (propertyId, number);
        else if (properties->GetPointer (propertyId, &pointer) != 0)
            copy->AddPointer (propertyId, pointer);
    }
    return copy;
}

AAX_Result AAX_VComponentDescriptor::AddProcessProc_Native (void* processProc, AAX_IPropertyMap* properties,
                                                            void* instanceInitProc, void* backgroundProc, int32_t* procId)
{
    auto* first = interfaces.held<0>();
    if (first == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    return first->AddProcessProc_Native (processProc, AAX_HostInterfaceOf (properties),
                                         instanceInitProc, backgroundProc, procId);
}

AAX_Result AAX_VComponentDescriptor::AddProcessProc_TI (const void* dllFileName, const void* processProcName,
                                                        AAX_IPropertyMap* properties, const void* instanceInitProcName,
                                                        const void* backgroundProcName, int32_t* procId)
{
    auto* first = interfaces.held<0>();
    if (first == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    return first->AddProcessProc_TI (dllFileName, processProcName,
                                     AAX_HostInterfaceOf (properties),
                                     instanceInitProcName, backgroundProcName, procId);
}

AAX_Result AAX_VComponentDescriptor::AddProcessProc (AAX_IPropertyMap* properties, int32_t* procIds, int32_t maxCount)
{
    // Interface 2 takes the whole map at once. The manual path is the fallback and needs both
    // interface 0 and a map.
    if (auto* third = interfaces.held<2>())
        return third->AddProcessProc (AAX_HostInterfaceOf (properties), procIds, maxCount);
    if (interfaces.held<0>() != nullptr && properties != nullptr)
        return ManuallyAddProcessProcs (properties, procIds, maxCount);
    return AAX_ERROR_NULL_OBJECT;
}

// Answers either the caller's map or a copy; the copy is used only when the buffer-length property
// was found in both maps and the copy has a host interface.
AAX_IPropertyMap* AAX_VComponentDescriptor::mapForNativeProc (AAX_IPropertyMap* properties)
{
    // The buffer-length property is for the description only: the procedure
    // gets a copy without it.
    if (! hasProperty (*properties, nativeAudioBufferLength))
        return properties;

    AAX_IPropertyMap* copy = DuplicatePropertyMap (properties);
    // Without a host-backed copy, the original map is handed on with the buffer length still in
    // it.
    if (copy == nullptr || copy->HostInterface() == nullptr)
        return properties;

    // Checks that the copy really received the property before removing it; on a miss the
    // assertion is reported and the original is used.
    if (! hasProperty (*copy, nativeAudioBufferLength))
    {
        AAXReportAssertion ("AAX_VComponentDescriptor", 89, "0 != gotPropertySuccess");
        return properties;
    }
    if (copy->RemoveProperty (nativeAudioBufferLength) != AAX_SUCCESS)
        AAXReportAssertion ("AAX_VComponentDescriptor", 93, "AAX_SUCCESS == removeNativeAudioBufferLengthResult");
    return copy;
}

AAX_Result AAX_VComponentDescriptor::ManuallyAddProcessProcs (AAX_IPropertyMap* properties, int32_t* procIds, int32_t maxCount)
{
    std::vector<int32_t> registered;

    // Either native flag is enough. The init and background pointers are optional; a missing
    // process pointer is traced but still passed on as null.
    if (hasProperty (*properties, nativeProcessFlagA) || hasProperty (*properties, nativeProcessFlagB))
    {
        const void* process = pointerOrNull (*properties, nativeProcessProc,
            "AAX_VComponentDescriptor.cpp: ManuallyAddProcessProcs() - no value found for AAX_eProperty_NativeProcessProc");
        const void* instanceInit = pointerOrNull (*properties, nativeInstanceInitProc);
        const void* background = pointerOrNull (*properties, nativeBackgroundProc);

        int32_t procId = 0;
        // mapForNativeProc strips the buffer-length property for this call only; the _TI call
        // below gets the caller's map unchanged.
        const AAX_Result result = AddProcessProc_Native (const_cast<void*> (process), mapForNativeProc (properties),
                                                         const_cast<void*> (instanceInit), const_cast<void*> (background), &procId);
        if (result != AAX_SUCCESS)
            return result;
        registered.push_back (procId);
    }

    if (hasProperty (*properties, secondKindProcessFlag))
    {
        const void* dllFileName = pointerOrNull (*properties, secondKindDllFileName,
            "AAX_VComponentDescriptor.cpp: ManuallyAddProcessProcs() - no value found for AAX_eProperty_TIDLLFileName");
        const void* processName = pointerOrNull (*properties, secondKindProcessProc,
            "AAX_VComponentDescriptor.cpp: ManuallyAddProcessProcs() - no value found for AAX_eProperty_TIProcessProc");
        const void* instanceInitName = pointerOrNull (*properties, secondKindInstanceInitProc);
        const void* backgroundName = pointerOrNull (*properties, secondKindBackgroundProc);

        int32_t procId = 0;
        const AAX_Result result = AddProcessProc_TI (dllFileName, processName, properties, instanceInitName, backgroundName, &procId);
        // A failure here returns before procIds is written, even when the native call above
        // succeeded.
        if (result != AAX_SUCCESS)
            return result;
        registered.push_back (procId);
    }

    // With a null procIds the ids are dropped and success is returned. Example: two procedures
    // need maxCount 3, and with maxCount 2 the overflow code comes back with nothing written.
    if (procIds != nullptr)
    {
        // The list ends with a 0, so it needs one entry more than there are procedures.
        if (int32_t (registered.size()) >= maxCount)
            return AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW;
        std::copy (registered.begin(), registered.end(), procIds);
        procIds[registered.size()] = 0;
    }
    return AAX_SUCCESS;
}
