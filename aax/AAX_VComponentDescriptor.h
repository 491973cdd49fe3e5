#pragma once

#include "aax/AAX_Interfaces.h"

#include <memory>
#include <vector>

/** One processing component of an effect description. */
class AAX_VComponentDescriptor : public AAX_IComponentDescriptor
{
    // Declared first so the host unknown is released after everything else.
    AAX_HostReference hostUnknown;

    AAX_WRAPPER_BODY (AAX_COMPONENT_DESCRIPTOR_OPERATIONS, AAX_COMPONENT_DESCRIPTOR_HELD)

    /** Creates the host's component descriptor through the class factory of
        hostUnknown (one reference added to hostUnknown). */
    explicit AAX_VComponentDescriptor (IACFUnknown* hostUnknown);

    /** Registers the process procedures a map names, for hosts without the
        third version: the native ones when property 13 or 14 is present, the
        second kind when 15 is; their identifiers go to procIds with a
        terminating 0 (-20046 when maxCount leaves no room). */
    AAX_Result ManuallyAddProcessProcs (AAX_IPropertyMap* properties, int32_t* procIds, int32_t maxCount);

private:
    AAX_IPropertyMap* mapForNativeProc (AAX_IPropertyMap* properties);

    std::vector<std::unique_ptr<AAX_IPropertyMap>> propertyMaps;
};
