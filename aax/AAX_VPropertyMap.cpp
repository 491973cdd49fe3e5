/*
 * Wraps a host property map, either made through the host's class factory or already held by the
 * host. Pointer calls go to the third version when present, and otherwise to a local store limited
 * to the process-procedure ids. A stem-format property is refused when no description host was
 * found and the value needs one. The description host is looked for on the host unknown first,
 * then on the map's own interfaces.
 */
#include "aax/AAX_VPropertyMap.h"

namespace
{
constexpr uint32_t firstStemFormatProperty = 51;
constexpr uint32_t secondStemFormatProperty = 52;
constexpr uint32_t largestPlainStemLayout = 12;
constexpr uint32_t firstProcessProcPointer = 36;
constexpr uint32_t lastProcessProcPointer = 42;

bool isStemFormat (uint32_t propertyId)
{
    return propertyId == firstStemFormatProperty || propertyId == secondStemFormatProperty;
}

/** Stem formats a host without a description host cannot know. */
bool needsDescriptionHost (int32_t value)
{
    // Worked numbers: 0x000D0000 has high half 13, above 12, so it needs a description host, while
    // 0x00080002 has 8 and does not. The two excluded patterns would otherwise pass, since their
    // high halves are far above 12.
    const uint32_t bits = uint32_t (value);
    if (bits == 0xFFFF0000u || bits == 0xFF9C0000u)
        return false;
    return (bits >> 16) > largestPlainStemLayout;
}
}

AAX_VPropertyMap* AAX_VPropertyMap::Create (IACFUnknown* hostUnknown)
{
    IACFClassFactory* factory = acquireClassFactory (hostUnknown);
    if (factory == nullptr)
        return nullptr;

    auto* map = new AAX_VPropertyMap();
    // Only a missing factory makes Create return null; a failed creation here still yields a map.
    map->interfaces.createFrom<0> (factory, acf::CLSID_PropertyMap);
    factory->Release();

    auto* first = map->interfaces.held<0>();
    map->interfaces.queryFrom<1> (first);
    map->interfaces.queryFrom<2> (first);
    map->takeDescriptionHost (hostUnknown);
    return map;
}

AAX_VPropertyMap::AAX_VPropertyMap (IACFUnknown* hostUnknown, IACFUnknown* existingHostMap)
{
    interfaces.queryFrom<0> (existingHostMap);
    interfaces.queryFrom<1> (existingHostMap);
    interfaces.queryFrom<2> (existingHostMap);
    interfaces.queryFrom<3> (hostUnknown);
    if (interfaces.held<3>() == nullptr)
        interfaces.queryFrom<3> (existingHostMap);
}

void AAX_VPropertyMap::takeDescriptionHost (IACFUnknown* hostUnknown)
{
    // The first source that yields a description host wins, and the host unknown is tried before
    // the map's own three versions.
    IACFUnknown* sources[] = { hostUnknown, interfaces.held<0>(), interfaces.held<1>(), interfaces.held<2>() };
    for (IACFUnknown* source : sources)
    {
        interfaces.queryFrom<3> (source);
        if (interfaces.held<3>() != nullptr)
            return;
    }
}

AAX_CBoolean AAX_VPropertyMap::GetPointer (uint32_t propertyId, const void** value)
{
    if (auto* third = interfaces.held<2>())
        return third->GetPointer (propertyId, value);

    const auto found = localPointers.find (propertyId);
    if (found == localPointers.end() || value == nullptr)
        return 0;
    *value = found->second;
    return 1;
}

AAX_Result AAX_VPropertyMap::AddProperty (uint32_t propertyId, int32_t value)
{
    if (isStemFormat (propertyId) && interfaces.held<3>() == nullptr && needsDescriptionHost (value))
        return AAX_ERROR_PROPERTY_UNDEFINED;

    if (auto* first = interfaces.held<0>())
        return first->AddProperty (propertyId, value);
    return AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VPropertyMap::AddPointer (uint32_t propertyId, const void* value)
{
    if (auto* third = interfaces.held<2>())
        return third->AddPointer (propertyId, value);

    // Without the third version only ids 36 to 42 are stored. Storing an id again replaces its
    // pointer, so AddPointer(36, p) then AddPointer(36, q) makes GetPointer(36) give q.
    if (propertyId < firstProcessProcPointer || propertyId > lastProcessProcPointer)
        return AAX_ERROR_UNIMPLEMENTED;
    localPointers[propertyId] = value;
    return AAX_SUCCESS;
}

AAX_Result AAX_VPropertyMap::AddPointer (uint32_t propertyId, const char* value)
{
    return AddPointer (propertyId, static_cast<const void*> (value));
}

IACFUnknown* AAX_VPropertyMap::HostInterface() const
{
    // The newest held version is what host calls such as SetProperties receive.
    if (auto* third = interfaces.held<2>())
        return third;
    if (auto* second = interfaces.held<1>())
        return second;
    return interfaces.held<0>();
}

AAX_IPropertyMap* newOwnedPropertyMap (IACFUnknown* hostUnknown, std::vector<std::unique_ptr<AAX_IPropertyMap>>& owner)
{
    AAX_VPropertyMap* map = AAX_VPropertyMap::Create (hostUnknown);
    if (map != nullptr)
        owner.emplace_back (map);
    return map;
}
