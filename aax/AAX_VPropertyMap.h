#pragma once

#include "aax/AAX_Interfaces.h"

#include <map>
#include <memory>
#include <vector>

/** A host property map. Without the host's third version, the pointers of
    the process-procedure properties (36 to 42) are kept here. */
class AAX_VPropertyMap : public AAX_IPropertyMap
{
    AAX_WRAPPER_BODY (AAX_PROPERTY_MAP_OPERATIONS, AAX_PROPERTY_MAP_HELD)

    /** A new host map made through the class factory of hostUnknown; null
        when the factory query fails. */
    static AAX_VPropertyMap* Create (IACFUnknown* hostUnknown);

    /** Wraps a map the host already has. */
    AAX_VPropertyMap (IACFUnknown* hostUnknown, IACFUnknown* existingHostMap);

private:
    AAX_VPropertyMap() = default;
    void takeDescriptionHost (IACFUnknown* hostUnknown);

    std::map<uint32_t, const void*> localPointers;
};

/** A new map through the class factory of hostUnknown, kept by owner; null
    when the factory query fails. */
AAX_IPropertyMap* newOwnedPropertyMap (IACFUnknown* hostUnknown, std::vector<std::unique_ptr<AAX_IPropertyMap>>& owner);

/** The host interface of a map, or null for no map. */
inline IACFUnknown* AAX_HostInterfaceOf (const AAX_IPropertyMap* properties)
{
    return properties != nullptr ? properties->HostInterface() : nullptr;
}
