#pragma once

#include "aax/AAX_Interfaces.h"

#include <memory>
#include <vector>

/** One effect of the description, with the components and property maps
    made through it (it owns them). */
class AAX_VEffectDescriptor : public AAX_IEffectDescriptor
{
    // Declared first so the host unknown is released after everything else.
    AAX_HostReference hostUnknown;

    AAX_WRAPPER_BODY (AAX_EFFECT_DESCRIPTOR_OPERATIONS, AAX_EFFECT_DESCRIPTOR_HELD)

    /** Creates the host's effect descriptor through the class factory of
        hostUnknown (one reference added to hostUnknown). */
    explicit AAX_VEffectDescriptor (IACFUnknown* hostUnknown);

    /** The host interface handed to the collection. */
    IACFUnknown* HostInterface() const { return interfaces.held<0>(); }

private:
    std::vector<std::unique_ptr<AAX_IComponentDescriptor>> components;
    std::vector<std::unique_ptr<AAX_IPropertyMap>> propertyMaps;
};
