#pragma once

#include "aax/AAX_Interfaces.h"

/** The host's controller for one effect instance, with its page-table
    providers and the host's class factory (kept to make page tables). */
class AAX_VController : public AAX_IController
{
    AAX_WRAPPER_BODY (AAX_CONTROLLER_OPERATIONS, AAX_CONTROLLER_HELD)

    explicit AAX_VController (IACFUnknown* unknown) : interfaces (unknown) {}

private:
    template <typename Provider>
    AAX_IPageTable* requestPageTable (Provider* provider,
                                      ACFRESULT (Provider::*request) (uint32_t, int32_t, IACFUnknown*),
                                      uint32_t tableType, int32_t pageSize);
};
