#pragma once

#include "platform/DialogService.h"
#include "ui/editor/EngineBase.h"
#include "ui/widgets/MComboBox.h"

#include <functional>
#include <memory>

namespace talvora
{
class AboutComponent;
class MainComponent;
class RotaryKnob;
class SettingsComponent;
class StereoMeter;

/** The 980 x 90 bar at the top of the editor: the preset menu with the file
    operations on sounds, previous and next preset, the master volume, the
    output meter, the MIDI light with the MIDI channel menu, the render
    activity of the delay clouds, the buttons that show the preset browser
    and the section area, and the entries to the settings and about windows.

    It refreshes itself only through update (after its own actions and the
    main component's) and a 40 ms timer that polls meters, the MIDI light and
    the render activity. Choosers and questions go through the DialogService;
    what follows them runs in their continuation, also after Cancel. */
class HeaderComponent : public juce::Component,
                        public EngineBase,
                        public MComboBox::Listener,
                        public juce::Button::Listener,
                        private juce::Timer
{
public:
    static constexpr int width = 980, height = 90;
    static constexpr int timerIntervalMs = 40;
    /** The preset menu's ids; preset i of the list has id firstPresetId + i. */
    enum MenuId { openId = 1, newId = 2, saveId = 3, saveAsId = 4, firstPresetId = 6 };
    static constexpr int omniMenuId = 17;

    HeaderComponent();
    ~HeaderComponent() override;

    void paint (juce::Graphics&) override;

    // EngineBase
    void attach() override;
    void update() override;

    void comboBoxChanged (MComboBox*) override;
    void buttonClicked (juce::Button*) override;

    void showSettings();
    void showAbout();

    void refreshPresetMenu();
    /** The current preset's entry, else the entry named "New Sound", else -1. */
    int getCurrentPresetIndex() const;
    /** Opens a chosen ".tlv" file; then runs `then`, also after Cancel. */
    void openPreset (std::function<void()> then = {});
    /** Asks before a file is replaced; the answer is true for "Overwrite".
        The question belongs to the owner and closes with it. */
    static void confirmOverwrite (juce::Component* dialogOwner, const juce::File& file,
                                  std::function<void (bool overwrite)> onAnswer,
                                  DialogService::Icon icon = DialogService::Icon::warning);
    /** Saves under a chosen name; then runs `then`, also after Cancel. */
    void savePresetAs (std::function<void()> then = {});
    /** Performs a preset menu choice, then the main component's update and
        this header's (after the dialogs of the choice are answered). */
    void presetMenuAction (int id);

    void showMidiChannelMenu();
    void midiChannelMenuFinished (int result);

    /** The share of the render row's clouds that are not queued, while the
        clouds are active; 0 with no cloud, and 0 once all are done. */
    static double getRenderActivity (MEngine& renderingEngine);

    /** Children, in the order they were added. */
    std::unique_ptr<StereoMeter> stereoMeter;
    std::unique_ptr<juce::ImageButton> aboutButton;
    std::unique_ptr<MComboBox> presetBox;
    std::unique_ptr<juce::ImageButton> midiLed;
    std::unique_ptr<juce::ImageButton> midiChannelButton;
    std::unique_ptr<juce::ProgressBar> activityBar;
    std::unique_ptr<juce::ImageButton> presetsButton;
    std::unique_ptr<juce::ImageButton> editorButton;
    std::unique_ptr<juce::ImageButton> logoButton;
    std::unique_ptr<RotaryKnob> volumeKnob;
    std::unique_ptr<juce::Label> volumeLabel;
    std::unique_ptr<juce::ImageButton> previousButton;
    std::unique_ptr<juce::ImageButton> nextButton;
    std::unique_ptr<juce::ImageButton> settingsButton;

    double activity = 0.0;
    std::unique_ptr<SettingsComponent> settingsComponent;
    std::unique_ptr<AboutComponent> aboutComponent;

    /** The timer's work, callable without waiting for it. */
    void timerCallback() override;

private:
    /** The parent when it is the main component. */
    MainComponent* getMainParent() const;
    void updateMainComponent();
    void finishPresetAction();
    void save (std::function<void()> then);
    /** "New": loads "New Sound" from the factory presets. */
    void loadNewSound();
    void stepPreset (int direction);
    void launchWindow (const juce::String& title, juce::Component& content);

    juce::Image backgroundImage;
    /** The dialog windows this header opened, so it closes only its own. */
    juce::Array<juce::Component::SafePointer<juce::DialogWindow>> openWindows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderComponent)
};
}
