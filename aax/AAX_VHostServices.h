#pragma once

#include "aax/AAX_Interfaces.h"

/** The host's trace and assertion services, created through the host's
    class factory; each of the three versions may be missing. */
class AAX_VHostServices : public AAX_IHostServices
{
    AAX_WRAPPER_BODY (AAX_HOST_SERVICES_OPERATIONS, AAX_HOST_SERVICES_HELD)

    explicit AAX_VHostServices (IACFUnknown* hostUnknown);
};
