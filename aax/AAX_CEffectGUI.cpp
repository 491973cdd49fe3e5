/*
 * Runs the host-driven life of an effect's editor. Initialize builds controller and transport
 * wrappers around the host, takes its effect parameters interface and lets the subclass create
 * content. SetViewContainer attaches or detaches the host window and pushes every parameter to a
 * newly attached editor. Uninitialize detaches the view and releases all of it again.
 */
#include "aax/AAX_CEffectGUI.h"

#include "aax/AAX_CString.h"
#include "aax/AAX_HostCallGuard.h"
#include "aax/AAX_VController.h"
#include "aax/AAX_VTransport.h"
#include "aax/AAX_VViewContainer.h"
#include "aax/host/AcfIdentifiers.h"

AAX_CEffectGUI::AAX_CEffectGUI() = default;

AAX_CEffectGUI::~AAX_CEffectGUI()
{
    // Uninitialize detaches any view container before the pointers it uses are reset.
    Uninitialize();
    viewContainer.reset();
}

ACFRESULT AAX_CEffectGUI::InternalQueryInterface (const acfUID& iid, void** object)
{
    if (object != nullptr && iid == acf::IID_EffectGUIV1)
    {
        *object = static_cast<AAX_IACFEffectGUI*> (this);
        AddRef();
        return ACF_OK;
    }
    return CACFUnknown::InternalQueryInterface (iid, object);
}

ACFRESULT AAX_CEffectGUI::Initialize (IACFUnknown* host)
{
    return AAX_GuardHostCall ("AAX_CEffectGUI::Initialize", [&]() -> AAX_Result
    {
        // The controller is made even for a null host; a null host then ends initialization with
        // an error.
        controller = std::make_unique<AAX_VController> (host);
        if (host == nullptr)
            return AAX_ERROR_NOT_INITIALIZED;

        // Releases any interface kept from an earlier Initialize. The reference taken next is
        // released in Uninitialize or in the next Initialize.
        if (effectParameters != nullptr)
            effectParameters->Release();
        effectParameters = nullptr;
        host->QueryInterface (acf::IID_EffectParametersV1, reinterpret_cast<void**> (&effectParameters));

        transport = std::make_unique<AAX_VTransport> (host);
        // Runs last, so the subclass's content can use the controller, the transport and the
        // effect parameters.
        CreateViewContents();
        return AAX_SUCCESS;
    });
}

ACFRESULT AAX_CEffectGUI::Uninitialize()
{
    return AAX_GuardHostCall ("AAX_CEffectGUI::Uninitialize", [&]() -> AAX_Result
    {
        if (viewContainer != nullptr)
            SetViewContainer (nullptr);
        if (effectParameters != nullptr)
        {
            effectParameters->Release();
            effectParameters = nullptr;
        }
        controller.reset();
        transport.reset();
        return AAX_SUCCESS;
    });
}

ACFRESULT AAX_CEffectGUI::SetViewContainer (IACFUnknown* hostContainer)
{
    return AAX_GuardHostCall ("AAX_CEffectGUI::SetViewContainer", [&]() -> AAX_Result
    {
        if (hostContainer == nullptr)
        {
            DeleteViewContainer();
            viewContainer.reset();
            return AAX_SUCCESS;
        }

        viewContainer = std::make_unique<AAX_VViewContainer> (hostContainer);
        CreateViewContainer();
        // Runs after CreateViewContainer, so the attached editor gets every current value.
        UpdateAllParameters();
        return AAX_SUCCESS;
    });
}

void AAX_CEffectGUI::UpdateAllParameters()
{
    if (effectParameters == nullptr)
        return;

    int32_t count = 0;
    if (effectParameters->GetNumberOfParameters (&count) != AAX_SUCCESS)
        return;

    for (int32_t i = 0; i < count; ++i)
    {
        AAX_CString identifier;
        if (effectParameters->GetParameterIDFromIndex (i, &identifier) == AAX_SUCCESS)
            ParameterUpdated (identifier.Get());
    }
}
