#pragma once

#include "aax/AAX_Results.h"
#include "aax/CACFUnknown.h"
#include "aax/host/EffectInterfaces.h"

#include <memory>

class AAX_VController;
class AAX_VTransport;
class AAX_VViewContainer;

/** The user-interface object a host makes for an effect instance when it
    shows the editor: it connects to the instance's effect parameters, holds
    the host's view container and tells the subclass when to create and
    remove its view. The view operations have empty bodies here, so the
    destructor's Uninitialize never reaches a subclass that is already gone;
    a subclass with a view runs Uninitialize in its own destructor. Every
    operation a host calls catches whatever is thrown and answers
    AAX_ERROR_UNKNOWN_EXCEPTION. */
class AAX_CEffectGUI : public AAX_IACFEffectGUI, public CACFUnknown
{
public:
    AAX_CEffectGUI();
    ~AAX_CEffectGUI() override;

    ACFRESULT QueryInterface (const acfUID& iid, void** object) override { return GetOuterUnknown()->QueryInterface (iid, object); }
    uint32_t AddRef() override { return GetOuterUnknown()->AddRef(); }
    uint32_t Release() override { return GetOuterUnknown()->Release(); }
    ACFRESULT InternalQueryInterface (const acfUID& iid, void** object) override;

    ACFRESULT Initialize (IACFUnknown* host) override;
    ACFRESULT Uninitialize() override;
    ACFRESULT NotificationReceived (uint32_t, const void*, uint32_t) override { return AAX_SUCCESS; }
    ACFRESULT SetViewContainer (IACFUnknown* viewContainer) override;
    ACFRESULT GetViewSize (AAX_Point*) const override { return AAX_SUCCESS; }
    ACFRESULT GuiHook8 (void*) override { return AAX_SUCCESS; }
    ACFRESULT GuiHook9 (void*) override { return AAX_SUCCESS; }
    ACFRESULT ParameterUpdated (const char*) override { return AAX_SUCCESS; }
    ACFRESULT GuiHook11 (void*) override { return AAX_ERROR_NULL_OBJECT; }
    ACFRESULT SetControlHighlightInfo (const char*, AAX_CBoolean, int32_t) override { return AAX_SUCCESS; }

    /** The subclass creates its editor content. */
    virtual void CreateViewContents() {}
    /** The subclass attaches its editor to the host window. */
    virtual void CreateViewContainer() {}
    /** The subclass detaches its editor. */
    virtual void DeleteViewContainer() {}
    /** Reports every parameter once through ParameterUpdated. */
    virtual void UpdateAllParameters();

    AAX_VController* Controller() const { return controller.get(); }
    AAX_VTransport* Transport() const { return transport.get(); }
    AAX_IACFEffectParameters* GetEffectParameters() const { return effectParameters; }
    AAX_VViewContainer* GetViewContainer() const { return viewContainer.get(); }

private:
    std::unique_ptr<AAX_VController> controller;
    AAX_IACFEffectParameters* effectParameters = nullptr;
    std::unique_ptr<AAX_VViewContainer> viewContainer;
    std::unique_ptr<AAX_VTransport> transport;
};
