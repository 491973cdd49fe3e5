#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace talvora
{
class GlissaroAudioProcessor;
class MainComponent;

/** The standalone program's only window: it owns the processor (and with it
    the engine, connected to the computer's audio and MIDI devices), shows
    the processor's editor under the application's menu bar and follows the
    editor's size; the user cannot resize it. Closing it quits the program. */
class MainAppWindow : public juce::DocumentWindow
{
public:
    static constexpr juce::uint32 backgroundColour = 0xffd3d3d3;
    static constexpr int minimumHeight = 40;

    MainAppWindow (juce::MenuBarModel& menuModel, juce::ApplicationCommandManager& commandManager);
    ~MainAppWindow() override;

    /** A key no child and no command took gives the keyboard focus to the
        on-screen keyboard, so the next keys play notes; the key itself is
        consumed. */
    bool keyPressed (const juce::KeyPress& key) override;
    void closeButtonPressed() override;

    /** The editor's main component (its first child), or null. */
    MainComponent* getMainComponent() const;

    std::unique_ptr<GlissaroAudioProcessor> processor;

private:
    void deleteEditorAndProcessor();

    juce::ApplicationCommandManager& commandManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainAppWindow)
};
}
