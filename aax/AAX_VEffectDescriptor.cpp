/*
 * Hand-writes the effect-descriptor operations that do more than forward: it owns the components
 * and maps it makes, and passes them to the host as their host interfaces.
 */
#include "aax/AAX_VEffectDescriptor.h"

#include "aax/AAX_VComponentDescriptor.h"
#include "aax/AAX_VPropertyMap.h"

AAX_VEffectDescriptor::AAX_VEffectDescriptor (IACFUnknown* unknown)
    : hostUnknown (unknown)
{
    interfaces.createThroughFactoryOf<0> (unknown, acf::CLSID_EffectDescriptor);
    // The second descriptor version is looked up on the first, not on hostUnknown.
    interfaces.queryFrom<1> (interfaces.held<0>());
}

AAX_IComponentDescriptor* AAX_VEffectDescriptor::NewComponentDescriptor()
{
    // Each call adds a component that lives as long as this descriptor, so the returned pointer is
    // not the caller's to delete.
    components.push_back (std::make_unique<AAX_VComponentDescriptor> (hostUnknown.get()));
    return components.back().get();
}

AAX_Result AAX_VEffectDescriptor::AddComponent (AAX_IComponentDescriptor* component)
{
    auto* first = interfaces.held<0>();
    // A component not made as an AAX_VComponentDescriptor reaches the host as null.
    auto* wrapper = dynamic_cast<AAX_VComponentDescriptor*> (component);
    if (first == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    return first->AddComponent (wrapper != nullptr ? wrapper->Interfaces().held<0>() : nullptr);
}

AAX_IPropertyMap* AAX_VEffectDescriptor::NewPropertyMap()
{
    return newOwnedPropertyMap (hostUnknown.get(), propertyMaps);
}

AAX_Result AAX_VEffectDescriptor::SetProperties (AAX_IPropertyMap* properties)
{
    auto* first = interfaces.held<0>();
    if (first == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    // A null map reaches the host as null. Otherwise the host gets what the map's HostInterface
    // returns, which for AAX_VPropertyMap is its newest held version.
    return first->SetProperties (AAX_HostInterfaceOf (properties));
}

AAX_Result AAX_VEffectDescriptor::AddMeterDescription (uint32_t meterId, const char* name, AAX_IPropertyMap* properties)
{
    auto* first = interfaces.held<0>();
    if (first == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    return first->AddMeterDescription (meterId, name, AAX_HostInterfaceOf (properties));
}
