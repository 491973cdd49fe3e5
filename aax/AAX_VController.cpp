/*
 * Hand-writes the controller operations that do more than forward. One calls the second controller
 * version and clears its output when that version is missing. The four page-table requests share
 * one template.
 */
#include "aax/AAX_VController.h"

#include "aax/AAX_VPageTable.h"

AAX_Result AAX_VController::Operation21 (IACFUnknown** output)
{
    if (auto* second = interfaces.held<1>())
        return second->Slot22 (output);
    if (output != nullptr)
        *output = nullptr;
    return AAX_ERROR_UNIMPLEMENTED;
}

template <typename Provider>
AAX_IPageTable* AAX_VController::requestPageTable (Provider* provider,
                                                   ACFRESULT (Provider::*request) (uint32_t, int32_t, IACFUnknown*),
                                                   uint32_t tableType, int32_t pageSize)
{
    if (provider == nullptr)
        return nullptr;

    void* object = nullptr;
    // The table is made through the held class factory. When the factory is missing or creation
    // fails, the provider is still asked, with a null table.
    if (auto* factory = interfaces.held<5>())
        if (factory->CreateInstance (nullptr, acf::CLSID_PageTable, acf::IID_PageTableV2, &object) != ACF_OK)
            object = nullptr;
    auto* table = static_cast<IACFPageTableV2*> (object);

    AAX_IPageTable* answer = nullptr;
    // A wrapper is returned only when the provider answers ACF_OK, and the caller gets a new
    // object that nothing here keeps.
    if ((provider->*request) (tableType, pageSize, table) == ACF_OK)
        answer = new AAX_VPageTable (table);

    // Released on every path, after any wrapper has been built from it.
    if (table != nullptr)
        table->Release();
    return answer;
}

AAX_IPageTable* AAX_VController::PageTableRequest1 (uint32_t tableType, int32_t pageSize)
{
    return requestPageTable (interfaces.held<3>(), &IACFPageTableProviderV1::Slot3, tableType, pageSize);
}

AAX_IPageTable* AAX_VController::PageTableRequest2 (uint32_t tableType, int32_t pageSize)
{
    return requestPageTable (interfaces.held<3>(), &IACFPageTableProviderV1::Slot4, tableType, pageSize);
}

AAX_IPageTable* AAX_VController::PageTableRequest3 (uint32_t tableType, int32_t pageSize)
{
    return requestPageTable (interfaces.held<4>(), &IACFPageTableProviderV2::Slot5, tableType, pageSize);
}

AAX_IPageTable* AAX_VController::PageTableRequest4 (uint32_t tableType, int32_t pageSize)
{
    return requestPageTable (interfaces.held<4>(), &IACFPageTableProviderV2::Slot6, tableType, pageSize);
}
