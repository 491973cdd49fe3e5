/*
 * Connects the host's editor interface to one live effect instance and shows that instance's JUCE
 * editor in the window the host hands over. Initialize finds the instance behind the host's effect
 * parameters by its root unknown and keeps that reference until Uninitialize or destruction
 * releases it. The view-container calls then make, move and delete the editor through the message
 * thread, and GetViewSize reports the editor's current size.
 */
#include "aax/TalvoraAaxGUI.h"

#include "aax/AAX_HostCallGuard.h"
#include "aax/AAX_VViewContainer.h"
#include "aax/TalvoraAaxEffect.h"
#include "aax/host/AcfIdentifiers.h"

#include <utility>

TalvoraAaxGUI::TalvoraAaxGUI() = default;

TalvoraAaxGUI::~TalvoraAaxGUI()
{
    // Detach while this object's view operations still exist.
    Uninitialize();
}

AAX_IACFEffectGUI* TalvoraAaxGUI::create()
{
    // An exception from construction is traced and turned into a null answer, so none leaves the
    // creation procedure.
    try
    {
        return new TalvoraAaxGUI();
    }
    catch (...)
    {
        AAXTrace (AAX_TRACE_PRIORITY_ERROR, "TalvoraAaxGUI::create exception caught");
        return nullptr;
    }
}

ACFRESULT TalvoraAaxGUI::Initialize (IACFUnknown* host)
{
    // The base class initializes first, and its failure is returned before any lookup of the
    // instance.
    if (const ACFRESULT result = AAX_CEffectGUI::Initialize (host); result != AAX_SUCCESS)
        return result;

    return AAX_GuardHostCall ("TalvoraAaxGUI::Initialize", [&]() -> AAX_Result
    {
        // A repeated Initialize releases the reference held from the previous one before the new
        // lookup, so at most one root reference is held.
        forgetInstance();
        auto* parameters = GetEffectParameters();
        if (parameters == nullptr)
            return AAX_ERROR_NULL_OBJECT;

        // An object's root unknown is its identity, whatever interface or
        // proxy it was reached through: only the root of one of our live
        // instances is taken, and the object itself is never cast.
        IACFUnknown* root = nullptr;
        // The root comes back with a reference that this object now owns: it is released when
        // findInstance, which matches by address alone, does not recognise it, and otherwise it is
        // kept in instanceUnknown.
        if (parameters->QueryInterface (acf::IID_IACFUnknown, reinterpret_cast<void**> (&root)) != ACF_OK || root == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        instance = TalvoraAaxEffect::findInstance (root);
        if (instance == nullptr)
        {
            root->Release();
            return AAX_ERROR_NULL_OBJECT;
        }
        instanceUnknown = root;
        return AAX_SUCCESS;
    });
}

ACFRESULT TalvoraAaxGUI::Uninitialize()
{
    const ACFRESULT result = AAX_CEffectGUI::Uninitialize();
    forgetInstance();
    return result;
}

// Clears the instance pointer and then releases the held root, doing nothing when none is held;
// Initialize, Uninitialize and the destructor through Uninitialize all reach it.
void TalvoraAaxGUI::forgetInstance()
{
    instance = nullptr;
    if (auto* root = std::exchange (instanceUnknown, nullptr))
        root->Release();
}

ACFRESULT TalvoraAaxGUI::SetViewContainer (IACFUnknown* hostContainer)
{
    // Without an instance of ours there is no editor to show in a window.
    if (hostContainer != nullptr && instance == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    return AAX_CEffectGUI::SetViewContainer (hostContainer);
}

void TalvoraAaxGUI::CreateViewContents()
{
}

void TalvoraAaxGUI::CreateViewContainer()
{
    auto* container = GetViewContainer();
    if (container == nullptr || instance == nullptr)
        return;

    void* window = container->GetPtr();
    // The editor is made once and reused: when the host attaches another window, it is taken off
    // its current placement before being added to the new one.
    messageThread.callOnMessageThread ([this, window]
    {
        if (editor == nullptr)
            editor.reset (instance->getProcessor().createEditorIfNeeded());
        if (editor == nullptr)
            return;
        if (editor->isOnDesktop())
            editor->removeFromDesktop();
        editor->setVisible (true);
        editor->addToDesktop (0, window);
    });
}

void TalvoraAaxGUI::DeleteViewContainer()
{
    messageThread.callOnMessageThread ([this]
    {
        if (editor == nullptr)
            return;
        editor->removeFromDesktop();
        editor.reset();
    });
}

ACFRESULT TalvoraAaxGUI::GetViewSize (AAX_Point* size) const
{
    // Answers AAX_ERROR_NULL_OBJECT before CreateViewContainer has made an editor and after
    // DeleteViewContainer has deleted it.
    if (size == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    if (editor == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    size->horz = float (editor->getWidth());
    size->vert = float (editor->getHeight());
    return AAX_SUCCESS;
}
