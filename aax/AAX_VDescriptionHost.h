#pragma once

#include "aax/AAX_Interfaces.h"

/** The host's description services and its host definition, both queried
    from the host's unknown; either may be missing. */
class AAX_VDescriptionHost : public AAX_IDescriptionHost
{
    AAX_WRAPPER_BODY (AAX_DESCRIPTION_HOST_OPERATIONS, AAX_DESCRIPTION_HOST_HELD)

    explicit AAX_VDescriptionHost (IACFUnknown* hostUnknown) : interfaces (hostUnknown) {}
};
