#pragma once

#include "aax/AAX_Interfaces.h"

/** The host window an editor is attached to; every operation forwards to the host (see the wrapper table). */
class AAX_VViewContainer : public AAX_IViewContainer
{
    AAX_WRAPPER_BODY (AAX_VIEW_CONTAINER_OPERATIONS, AAX_VIEW_CONTAINER_HELD)

    explicit AAX_VViewContainer (IACFUnknown* unknown) : interfaces (unknown) {}
};
