#include "aax/TalvoraAaxGUI.h"

#include "aax/AAX_HostCallGuard.h"
#include "aax/AAX_VViewContainer.h"
#include "aax/TalvoraAaxEffect.h"

TalvoraAaxGUI::TalvoraAaxGUI() = default;

TalvoraAaxGUI::~TalvoraAaxGUI()
{
    // Detach while this object's view operations still exist.
    Uninitialize();
}

AAX_IACFEffectGUI* TalvoraAaxGUI::create()
{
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

TalvoraAaxEffect* TalvoraAaxGUI::effect() const
{
    // The host hands back the effect-parameters interface of this library's
    // own instance.
    return static_cast<TalvoraAaxEffect*> (GetEffectParameters());
}

void TalvoraAaxGUI::CreateViewContents()
{
}

void TalvoraAaxGUI::CreateViewContainer()
{
    auto* container = GetViewContainer();
    auto* instance = effect();
    if (container == nullptr || instance == nullptr)
        return;

    void* window = container->GetPtr();
    messageThread.callOnMessageThread ([this, instance, window]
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
    if (size == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    if (editor == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    size->horz = float (editor->getWidth());
    size->vert = float (editor->getHeight());
    return AAX_SUCCESS;
}
