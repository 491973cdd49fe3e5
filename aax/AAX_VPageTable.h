#pragma once

#include "aax/AAX_Interfaces.h"

/** A host page table; every operation forwards to the host (see the wrapper table). */
class AAX_VPageTable : public AAX_IPageTable
{
    AAX_WRAPPER_BODY (AAX_PAGE_TABLE_OPERATIONS, AAX_PAGE_TABLE_HELD)

    explicit AAX_VPageTable (IACFUnknown* unknown) : interfaces (unknown) {}
};
