#pragma once

#include "aax/AAX_Interfaces.h"

/** The host's transport; every operation forwards to the host (see the wrapper table). */
class AAX_VTransport : public AAX_ITransport
{
    AAX_WRAPPER_BODY (AAX_TRANSPORT_OPERATIONS, AAX_TRANSPORT_HELD)

    explicit AAX_VTransport (IACFUnknown* unknown) : interfaces (unknown) {}
};
