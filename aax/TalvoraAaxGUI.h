#pragma once

#include "aax/AAX_CEffectGUI.h"
#include "aax/AaxMessageThread.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class TalvoraAaxEffect;

/** The synthesizer's editor inside the host's window: made for the
    instance's processor when the host attaches a window, placed on that
    window, moved when the host attaches another and deleted when it
    detaches. The editor is made and deleted on JUCE's message thread. */
class TalvoraAaxGUI final : public AAX_CEffectGUI
{
public:
    TalvoraAaxGUI();
    ~TalvoraAaxGUI() override;

    ACFRESULT GetViewSize (AAX_Point* size) const override;
    ACFRESULT SetControlHighlightInfo (const char*, AAX_CBoolean, int32_t) override { return AAX_SUCCESS; }
    void CreateViewContents() override;
    void CreateViewContainer() override;
    void DeleteViewContainer() override;

    juce::AudioProcessorEditor* getEditor() const { return editor.get(); }

    /** The creation procedure the description registers. */
    static AAX_IACFEffectGUI* create();

private:
    TalvoraAaxEffect* effect() const;

    AaxMessageThread::Use messageThread;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
