#pragma once

#include "aax/AAX_CEffectGUI.h"
#include "aax/AaxMessageThread.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class TalvoraAaxEffect;

/** The synthesizer's editor inside the host's window: made for the
    instance's processor when the host attaches a window, placed on that
    window, moved when the host attaches another and deleted when it
    detaches. The editor is made and deleted on JUCE's message thread.
    It shows only an instance of this library: effect parameters that do
    not lead to one (another plug-in's, a proxy that hides ours) are
    refused with AAX_ERROR_NULL_OBJECT and no editor is made. */
class TalvoraAaxGUI final : public AAX_CEffectGUI
{
public:
    TalvoraAaxGUI();
    ~TalvoraAaxGUI() override;

    ACFRESULT Initialize (IACFUnknown* host) override;
    ACFRESULT Uninitialize() override;
    ACFRESULT SetViewContainer (IACFUnknown* viewContainer) override;
    ACFRESULT GetViewSize (AAX_Point* size) const override;
    ACFRESULT SetControlHighlightInfo (const char*, AAX_CBoolean, int32_t) override { return AAX_SUCCESS; }
    void CreateViewContents() override;
    void CreateViewContainer() override;
    void DeleteViewContainer() override;

    juce::AudioProcessorEditor* getEditor() const { return editor.get(); }

    /** The creation procedure the description registers. */
    static AAX_IACFEffectGUI* create();

private:
    void forgetInstance();

    AaxMessageThread::Use messageThread;
    // The instance found behind the host's effect parameters, kept alive by
    // the reference its root unknown was answered with.
    IACFUnknown* instanceUnknown = nullptr;
    TalvoraAaxEffect* instance = nullptr;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
