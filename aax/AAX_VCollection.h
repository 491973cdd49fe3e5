#pragma once

#include "aax/AAX_Interfaces.h"
#include "aax/AAX_VDescriptionHost.h"

#include <memory>
#include <vector>

/** The host's effect collection for one registration, with the effect
    descriptors and property maps made through it (it owns them). */
class AAX_VCollection : public AAX_ICollection
{
    // Declared first so the host unknown is released after everything else.
    AAX_HostReference hostUnknown;

    AAX_WRAPPER_BODY (AAX_COLLECTION_OPERATIONS, AAX_COLLECTION_HELD)

    /** Adds one reference to hostUnknown and queries its description host
        and host definition. The host collection itself comes later. */
    explicit AAX_VCollection (IACFUnknown* hostUnknown);

    /** Asks the host's class factory to make the host collection. */
    void CreateHostCollection (IACFClassFactory& factory);

    IACFHostCollectionV1* HostCollection() const { return interfaces.held<0>(); }

private:
    AAX_VDescriptionHost descriptionHost;
    std::vector<std::unique_ptr<AAX_IEffectDescriptor>> descriptors;
    std::vector<std::unique_ptr<AAX_IPropertyMap>> propertyMaps;
};
