/*
 * Wraps the host collection for one registration. The constructor keeps a reference to the host
 * unknown and builds the description host, CreateHostCollection fills slot 0, and the New methods
 * make descriptors and property maps stored in this object's vectors. AddEffect and SetProperties
 * forward to the host collection and answer AAX_ERROR_NULL_OBJECT while it is missing.
 */
#include "aax/AAX_VCollection.h"

#include "aax/AAX_VEffectDescriptor.h"
#include "aax/AAX_VPropertyMap.h"

AAX_VCollection::AAX_VCollection (IACFUnknown* unknown)
    : hostUnknown (unknown), descriptionHost (unknown)
{
}

void AAX_VCollection::CreateHostCollection (IACFClassFactory& factory)
{
    interfaces.createFrom<0> (&factory, acf::CLSID_HostCollection);
}

AAX_IEffectDescriptor* AAX_VCollection::NewDescriptor()
{
    // The vector holds unique_ptrs, so the returned pointer stays valid when the vector grows,
    // until the collection is destroyed.
    descriptors.push_back (std::make_unique<AAX_VEffectDescriptor> (hostUnknown.get()));
    return descriptors.back().get();
}

AAX_Result AAX_VCollection::AddEffect (const char* effectId, AAX_IEffectDescriptor* descriptor)
{
    auto* collection = interfaces.held<0>();
    // Only descriptors made as AAX_VEffectDescriptor pass; any other AAX_IEffectDescriptor is
    // answered with AAX_ERROR_NULL_OBJECT.
    auto* wrapper = dynamic_cast<AAX_VEffectDescriptor*> (descriptor);
    if (collection == nullptr || wrapper == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    return collection->AddEffect (effectId, wrapper->HostInterface());
}

AAX_IPropertyMap* AAX_VCollection::NewPropertyMap()
{
    return newOwnedPropertyMap (hostUnknown.get(), propertyMaps);
}

AAX_Result AAX_VCollection::SetProperties (AAX_IPropertyMap* properties)
{
    auto* collection = interfaces.held<0>();
    if (collection == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    return collection->SetProperties (AAX_HostInterfaceOf (properties));
}

AAX_IDescriptionHost* AAX_VCollection::DescriptionHost()
{
    return descriptionHost.Interfaces().held<0>() != nullptr ? &descriptionHost : nullptr;
}

const AAX_IDescriptionHost* AAX_VCollection::DescriptionHost() const
{
    return descriptionHost.Interfaces().held<0>() != nullptr ? &descriptionHost : nullptr;
}

IACFUnknown* AAX_VCollection::HostDefinition() const
{
    return descriptionHost.Interfaces().held<1>();
}
