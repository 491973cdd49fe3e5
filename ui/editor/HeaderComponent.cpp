/*
 * The editor's top strip: a level meter, a preset box with previous and next buttons, a volume
 * knob, a MIDI light and channel menu, a render-activity bar, and buttons that open settings and
 * about windows or toggle the preset browser and section area. A timer pulls meter levels, MIDI
 * activity and render progress from the engine; it does nothing until attach has set the engine.
 * Preset actions go through the engine and the dialog service; choosers and questions answer
 * later, so their callbacks hold a SafePointer and skip a deleted header, and each ends in a
 * refresh of the main component and the header. The presets and editor buttons change the parent
 * MainComponent's overlays and layout.
 */
#include "ui/editor/HeaderComponent.h"

#include "engine/persistence/ContentFolders.h"
#include "engine/MEngine.h"
#include "engine/clouds/MTalvora.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/persistence/PresetFileName.h"
#include "platform/DialogService.h"
#include "ui/editor/AboutComponent.h"
#include "ui/editor/EditorComponent.h"
#include "ui/editor/MainComponent.h"
#include "ui/editor/browser/PresetsComponent.h"
#include "ui/editor/settings/SettingsComponent.h"
#include "ui/widgets/LevelMeters.h"
#include "ui/widgets/MPopupMenu.h"
#include "ui/widgets/RotaryKnob.h"

#include "TalvoraArt.h"

namespace talvora
{
namespace
{
// ImageCache keys the image on the data pointer, so repeated calls for the same art return the
// cached image instead of decoding again.
juce::Image art (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

// Pastes the name into TalvoraArt's matching data and size pair, so TALVORA_ART (next_button)
// reads next_button_png with next_button_pngSize.
#define TALVORA_ART(name) art (TalvoraArt::name##_png, TalvoraArt::name##_pngSize)

std::unique_ptr<juce::ImageButton> makeImageButton (const juce::String& name)
{
    return std::make_unique<juce::ImageButton> (name);
}

/** Images scaled to the button with their proportions kept, at full
    opacity without overlays; the second image while pressed or on. */
void setTwoStateImages (juce::ImageButton& button, const juce::Image& off, const juce::Image& on)
{
    // The hover image is the off image, so moving the mouse over the button does not change its
    // look.
    button.setImages (false, true, true,
                      off, 1.0f, juce::Colours::transparentBlack,
                      off, 1.0f, juce::Colours::transparentBlack,
                      on, 1.0f, juce::Colours::transparentBlack);
}

/** One image for both states, at half opacity while pressed. */
void setPressImage (juce::ImageButton& button, const juce::Image& image)
{
    button.setImages (false, true, true,
                      image, 1.0f, juce::Colours::transparentBlack,
                      image, 1.0f, juce::Colours::transparentBlack,
                      image, 0.5f, juce::Colours::transparentBlack);
}

// Compared and appended in the open and save-as callbacks; the choosers' "*.tlv" filter is a
// separate literal.
const juce::String presetExtension (".tlv");
}

// Children are added in this order, which is their z-order, and get fixed bounds here rather than
// in a layout pass. The settings and about components are owned but never added as children: they
// appear only inside dialog windows.
HeaderComponent::HeaderComponent()
{
    setName ("Header");

    stereoMeter = std::make_unique<StereoMeter>();
    stereoMeter->setName ("meter");
    addAndMakeVisible (*stereoMeter);

    aboutButton = makeImageButton ("about");
    addAndMakeVisible (*aboutButton);

    // The empty nothing-selected text matters little, because refreshPresetMenu writes the preset
    // name into the box text itself.
    presetBox = std::make_unique<MComboBox> ("Preset");
    presetBox->setTooltip ("Select a preset.");
    presetBox->setEditableText (false);
    presetBox->setTextWhenNothingSelected ({});
    presetBox->addListener (this);
    addAndMakeVisible (*presetBox);

    midiLed = makeImageButton ("midi light");
    setTwoStateImages (*midiLed, TALVORA_ART (midi_light_off), TALVORA_ART (midi_light_on));
    addAndMakeVisible (*midiLed);

    midiChannelButton = makeImageButton ("midi channel");
    addAndMakeVisible (*midiChannelButton);

    // The bar holds a reference to activity and reads it on its own; timerCallback only writes the
    // value, from 0 to 1.
    activityBar = std::make_unique<juce::ProgressBar> (activity);
    activityBar->setName ("new component");
    activityBar->setPercentageDisplay (false);
    activityBar->setTooltip ("Shows the background process activity of the talvora synthesis. Most recent notes "
                             "are computed first so you can continue playing while the process is active.");
    addAndMakeVisible (*activityBar);

    presetsButton = makeImageButton ("presets");
    // Clicking flips the state before buttonClicked runs, so the handlers read the new state.
    presetsButton->setClickingTogglesState (true);
    setTwoStateImages (*presetsButton, TALVORA_ART (presets_button), TALVORA_ART (presets_button_on));
    addAndMakeVisible (*presetsButton);

    editorButton = makeImageButton ("editor");
    editorButton->setClickingTogglesState (true);
    setTwoStateImages (*editorButton, TALVORA_ART (editor_button), TALVORA_ART (editor_button_on));
    addAndMakeVisible (*editorButton);

    logoButton = makeImageButton ("logo");
    // Both states show the logo, so the button never changes look.
    setTwoStateImages (*logoButton, TALVORA_ART (maker_logo), TALVORA_ART (maker_logo));
    addAndMakeVisible (*logoButton);

    volumeKnob = std::make_unique<RotaryKnob> ("Black");
    volumeKnob->setTooltip ("Change the main volume of the synthesizer.");
    volumeKnob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    volumeKnob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 14);
    volumeKnob->parameterId = 4;
    volumeKnob->subIndex = -1;
    addAndMakeVisible (*volumeKnob);

    volumeLabel = std::make_unique<juce::Label> ("label1", "VOLUME");
    volumeLabel->setFont (juce::Font ("Quicksand", 13.0f, juce::Font::bold));
    volumeLabel->setJustificationType (juce::Justification::centred);
    volumeLabel->setEditable (false, false, false);
    volumeLabel->setColour (juce::Label::textColourId, juce::Colour (0xffc3c3c3));
    addAndMakeVisible (*volumeLabel);

    previousButton = makeImageButton ("previous");
    setPressImage (*previousButton, TALVORA_ART (previous_button));
    addAndMakeVisible (*previousButton);

    nextButton = makeImageButton ("next");
    setPressImage (*nextButton, TALVORA_ART (next_button));
    addAndMakeVisible (*nextButton);

    settingsButton = makeImageButton ("settings");
    setPressImage (*settingsButton, TALVORA_ART (settings_button));
    addAndMakeVisible (*settingsButton);

    // One listener serves every button; buttonClicked tells them apart by pointer.
    for (auto* button : { aboutButton.get(), midiLed.get(), midiChannelButton.get(), presetsButton.get(),
                          editorButton.get(), logoButton.get(), previousButton.get(), nextButton.get(),
                          settingsButton.get() })
        button->addListener (this);

    // The meters run from -60 to 0.4 dB as horizontal bars.
    for (int channel = 0; channel < 2; ++channel)
    {
        auto& meter = stereoMeter->getMeter (channel);
        meter.maxDb = 0.4f;
        meter.getLevelComponent().createBackgroundImage();
    }

    // Fixed header coordinates. The channel button (472..497 by 4..29) covers the MIDI light
    // (480..488 by 13..21) and was added after it, so clicks there reach the button. The previous
    // and next buttons stack at 32..47 and 47..62, together the height of the preset box at
    // 32..62.
    stereoMeter->setBounds (760, 32, 85, 28);
    aboutButton->setBounds (3, 27, 251, 39);
    presetBox->setBounds (368, 32, 240, 30);
    midiLed->setBounds (480, 13, 8, 8);
    midiChannelButton->setBounds (472, 4, 25, 25);
    activityBar->setBounds (368, 68, 240, 11);
    presetsButton->setBounds (331, 32, 33, 31);
    editorButton->setBounds (649, 32, 33, 31);
    logoButton->setBounds (867, 28, 102, 35);
    volumeKnob->setBounds (709, 27, 42, 52);
    volumeLabel->setBounds (704, 8, 52, 20);
    previousButton->setBounds (612, 32, 33, 15);
    nextButton->setBounds (612, 47, 33, 15);
    settingsButton->setBounds (294, 32, 33, 31);

    // Drawn unscaled at the origin in paint.
    backgroundImage = TALVORA_ART (header_background);

    settingsComponent = std::make_unique<SettingsComponent>();
    aboutComponent = std::make_unique<AboutComponent>();
    setSize (width, height);
    // Starts before any engine is set; each tick returns early until attach has set one.
    startTimer (timerIntervalMs);
}

HeaderComponent::~HeaderComponent()
{
    // Stopped first so no tick reads the meter, light or bar while they are being destroyed.
    stopTimer();
    // Only the windows this header opened; other editors keep theirs. They
    // go before their contents, which they do not own.
    for (int i = openWindows.size(); --i >= 0;)
        if (auto* window = openWindows.getReference (i).getComponent())
        {
            // Windows from launchAsync run modally, so their modal state ends before the window is
            // deleted.
            window->exitModalState (1);
            delete window;
        }
    openWindows.clear();

    // Reset in a fixed order before the members' own destruction; the settings and about
    // components go last, after the windows that showed them without owning them.
    stereoMeter.reset();
    aboutButton.reset();
    presetBox.reset();
    midiLed.reset();
    midiChannelButton.reset();
    activityBar.reset();
    presetsButton.reset();
    editorButton.reset();
    logoButton.reset();
    volumeKnob.reset();
    volumeLabel.reset();
    previousButton.reset();
    nextButton.reset();
    settingsButton.reset();
    settingsComponent.reset();
    aboutComponent.reset();
}

void HeaderComponent::paint (juce::Graphics& g)
{
    // Resets opacity so the background always draws fully opaque.
    g.setOpacity (1.0f);
    g.drawImageAt (backgroundImage, 0, 0);
}

MainComponent* HeaderComponent::getMainParent() const
{
    // Null when the header is not placed directly inside a MainComponent; every caller checks for
    // that.
    return dynamic_cast<MainComponent*> (getParentComponent());
}

void HeaderComponent::updateMainComponent()
{
    if (auto* main = getMainParent())
        main->update();
}

//==============================================================================
void HeaderComponent::attach()
{
    // The base walk binds the EngineBase children first; update then reads the engine through this
    // header.
    EngineBase::attach();
    update();

    // The pointer comparison keeps a repeated attach from setting the same look-and-feel again.
    if (auto* main = getMainParent())
        if (&volumeKnob->getLookAndFeel() != &main->darkLookAndFeel)
            volumeKnob->setLookAndFeel (&main->darkLookAndFeel);

    // The about component is not a child, so the base walk never reaches it; it is bound here, as
    // its own owner.
    aboutComponent->owner = aboutComponent.get();
    aboutComponent->engine = engine;
    aboutComponent->attach();
}

void HeaderComponent::update()
{
    if (engine == nullptr)
        return;
    refreshPresetMenu();
    // Set without notification so syncing the toggles does not run buttonClicked.
    editorButton->setToggleState (engine->editorVisible, juce::dontSendNotification);
    if (auto* main = getMainParent())
    {
        // The browser is made only when first shown, so a null one means it has never been open
        // and the button stays off.
        auto* browser = main->editorComponent->presetBrowser.get();
        presetsButton->setToggleState (browser != nullptr && browser->isVisible(), juce::dontSendNotification);
    }
}

//==============================================================================
void HeaderComponent::refreshPresetMenu()
{
    if (engine == nullptr)
        return;
    // Rebuilt from scratch: fixed action ids first, then one item per preset file at firstPresetId
    // plus its index, so presetMenuAction maps an id back to a file. The third file gets
    // firstPresetId + 2 and loads index 2.
    presetBox->clear();
    presetBox->addItem ("Open ...", openId);
    presetBox->addItem ("New", newId);
    presetBox->addSeparator();
    presetBox->addItem ("Save", saveId);
    presetBox->addItem ("Save As ...", saveAsId);
    presetBox->addSeparator();

    const auto current = engine->getCurrentPresetPath();
    const auto& files = engine->presets.getFiles();
    int currentId = 0;
    for (int i = 0; i < files.size(); ++i)
    {
        presetBox->addItem (files.getReference (i).getFileNameWithoutExtension(), firstPresetId + i);
        if (files.getReference (i).getFullPathName() == current)
            currentId = firstPresetId + i;
    }
    // A preset whose path is not in the list leaves nothing selected; either way the box text is
    // then overwritten with the engine's preset name, so the box shows the sound's name even then.
    if (currentId != 0)
        presetBox->setSelectedId (currentId, juce::dontSendNotification);
    presetBox->setText (engine->getPresetName(), juce::dontSendNotification);
}

// An exact path match wins; failing that, the "New Sound" entry counts as current; otherwise -1,
// which stepPreset treats as no position.
int HeaderComponent::getCurrentPresetIndex() const
{
    if (engine == nullptr)
        return -1;
    const auto current = engine->getCurrentPresetPath();
    const auto& files = engine->presets.getFiles();
    for (int i = 0; i < files.size(); ++i)
        if (files.getReference (i).getFullPathName() == current)
            return i;
    for (int i = 0; i < files.size(); ++i)
        if (files.getReference (i).getFileNameWithoutExtension() == "New Sound")
            return i;
    return -1;
}

// refreshPresetMenu changes the box without notification, so only the user's picks arrive here.
void HeaderComponent::comboBoxChanged (MComboBox* box)
{
    if (box == presetBox.get())
        presetMenuAction (presetBox->getSelectedId());
}

void HeaderComponent::finishPresetAction()
{
    updateMainComponent();
    update();
}

void HeaderComponent::presetMenuAction (int id)
{
    if (engine == nullptr)
        return;

    // The finish callback may run after a dialog closes, when this header can already be gone.
    juce::Component::SafePointer<HeaderComponent> safe (this);
    auto finish = [safe]
    {
        if (safe != nullptr)
            safe->finishPresetAction();
    };

    // The box keeps showing the sound's name while a chooser or question is
    // on screen, not the action that opened it.
    if (id == openId || id == saveId || id == saveAsId)
        refreshPresetMenu();

    switch (id)
    {
        // These three return because their dialogs call finish once answered; the others fall
        // through and finish at once.
        case openId:   openPreset (finish); return;
        case newId:    loadNewSound(); break;
        case saveId:   save (finish); return;
        case saveAsId: savePresetAs (finish); return;
        default:
            // Ids below firstPresetId that are not actions load nothing but still refresh.
            if (id >= firstPresetId)
                engine->loadPreset (id - firstPresetId);
            break;
    }
    finish();
}

void HeaderComponent::loadNewSound()
{
    // Without a "New Sound" file nothing changes and nothing is said; one
    // that is there but cannot be read is damaged, and the user is told.
    const auto file = MEngine::getFactoryPresetsFolder().getChildFile ("New Sound.tlv");
    if (! engine->loadPresetFile (file) && file.existsAsFile())
        DialogService::get().showAlert (this, "Error", "Failed to load file.");
}

void HeaderComponent::save (std::function<void()> then)
{
    // A preset never saved, or whose file is gone, goes to Save As instead.
    const auto file = engine->presets.getCurrentPresetFile();
    if (! file.existsAsFile())
    {
        savePresetAs (std::move (then));
        return;
    }

    juce::Component::SafePointer<HeaderComponent> safe (this);
    // Even an existing file is saved only after the user agrees; then runs whatever the answer, so
    // the box is refreshed after a cancel too.
    confirmOverwrite (this, file, [safe, file, then] (bool overwrite)
    {
        if (safe != nullptr && overwrite && safe->engine != nullptr)
            safe->engine->savePreset (file);
        if (then)
            then();
    });
}

void HeaderComponent::confirmOverwrite (juce::Component* dialogOwner, const juce::File& file,
                                        std::function<void (bool)> onAnswer, DialogService::Icon icon)
{
    DialogService::get().askQuestion (dialogOwner, "File already exists",
                                      "There's already a file called: " + file.getFullPathName()
                                          + "\n\n" + "Are you sure you want to overwrite it?",
                                      "Overwrite", "Cancel", std::move (onAnswer), icon);
}

void HeaderComponent::openPreset (std::function<void()> then)
{
    juce::Component::SafePointer<HeaderComponent> safe (this);
    // lastOpenFolder is shared and sets where the chooser starts; it moves to the chosen file's
    // folder even when loading fails.
    DialogService::get().chooseFileToOpen (this, "Choose a file to open...", ContentFolders::lastOpenFolder, "*.tlv",
                                           [safe, then] (juce::File file)
    {
        // A cancelled chooser gives an empty File; a file without the preset extension is ignored
        // without a message, and then still runs.
        if (safe != nullptr && safe->engine != nullptr && file != juce::File()
            && file.hasFileExtension (presetExtension))
        {
            // Loading a file tells nobody when it fails; the user asked for it.
            if (! safe->engine->loadPresetFile (file))
                DialogService::get().showAlert (safe, "Error", "Failed to load file.");
            ContentFolders::lastOpenFolder = file.getParentDirectory();
            safe->updateMainComponent();
        }
        if (then)
            then();
    });
}

void HeaderComponent::savePresetAs (std::function<void()> then)
{
    if (engine == nullptr)
        return;

    juce::Component::SafePointer<HeaderComponent> safe (this);
    // The folder is remembered only when savePreset reports success.
    auto saveTo = [safe] (const juce::File& file)
    {
        if (safe != nullptr && safe->engine != nullptr && safe->engine->savePreset (file))
            ContentFolders::lastSaveFolder = file.getParentDirectory();
    };

    DialogService::get().chooseFileToSave (this, "Choose a file to save...", proposeSaveAsFile (engine->getPresetName()),
                                           "*.tlv", true, [safe, saveTo, then] (juce::File chosen)
    {
        // Cancelled: nothing is saved, but the refresh still runs.
        if (chosen == juce::File())
        {
            if (then)
                then();
            return;
        }
        if (chosen.hasFileExtension (presetExtension))
        {
            // The chooser has asked before replacing this very file.
            saveTo (chosen);
            if (then)
                then();
            return;
        }
        // The name gets its extension; a file already there under the
        // longer name was never asked about.
        const auto file = chosen.withFileExtension (chosen.getFileExtension() + presetExtension);
        // The extension is appended, not substituted: "Pad" becomes "Pad.tlv" and "Pad.v2" becomes
        // "Pad.v2.tlv". Only when that longer name already exists is the user asked.
        if (! file.exists())
        {
            saveTo (file);
            if (then)
                then();
            return;
        }
        // Either answer ends in then, so the header refreshes after a refusal too.
        confirmOverwrite (safe, file, [saveTo, file, then] (bool overwrite)
        {
            if (overwrite)
                saveTo (file);
            if (then)
                then();
        });
    });
}

//==============================================================================
void HeaderComponent::buttonClicked (juce::Button* button)
{
    if (button == aboutButton.get())
        showAbout();
    else if (button == midiChannelButton.get())
        showMidiChannelMenu();
    else if (button == presetsButton.get())
    {
        // The first layout pass places the browser; when the section area was hidden, the flag is
        // raised and a second pass shows it. update then syncs both toggles, so the editor button
        // shows on as well.
        if (auto* main = getMainParent(); main != nullptr && engine != nullptr)
        {
            main->editorComponent->showPresets (presetsButton->getToggleState());
            main->updateLayout();
            if (presetsButton->getToggleState() && ! engine->editorVisible)
            {
                // The browser lives in the section area, which must show too.
                engine->editorVisible = true;
                main->updateLayout();
            }
            update();
        }
    }
    else if (button == editorButton.get())
    {
        if (auto* main = getMainParent(); main != nullptr && engine != nullptr)
        {
            // The button's new state becomes the engine flag that updateLayout reads.
            engine->editorVisible = editorButton->getToggleState();
            main->updateLayout();
        }
    }
    else if (button == previousButton.get())
        stepPreset (-1);
    else if (button == nextButton.get())
        stepPreset (1);
    else if (button == settingsButton.get())
        showSettings();
}

// Steps wrap around: with 5 files, index 0 back goes to 4 and index 4 forward goes to 0; with no
// current index, either direction loads index 0.
void HeaderComponent::stepPreset (int direction)
{
    if (engine == nullptr)
        return;
    const int count = engine->presets.getFiles().size();
    // An empty folder has nothing to step to; loading its "first" entry
    // would only report a file that does not exist.
    if (count == 0)
        return;
    int index = getCurrentPresetIndex();
    if (direction < 0)
        index = index < 0 ? 0 : (index == 0 ? count - 1 : index - 1);
    else
        index = (index < 0 || index + 1 >= count) ? 0 : index + 1;

    engine->loadPreset (index);
    refreshPresetMenu();
    updateMainComponent();
}

//==============================================================================
double HeaderComponent::getRenderActivity (MEngine& renderingEngine)
{
    // Inactive synthesis shows an empty bar.
    if (! renderingEngine.talvoraActive.load())
        return 0.0;
    int count = 0, queued = 0;
    auto& pool = renderingEngine.getPool();
    // Counts the clouds the pool holds for these keys and how many of them are still queued: 8
    // clouds with 2 queued give 6 / 8 = 0.75.
    for (int key = 0; key < MTalvoraPool::numKeys; ++key)
        if (auto* cloud = pool.getCloud (1, key))
        {
            ++count;
            if (cloud->jobState.load() == MTalvora::queued)
                ++queued;
        }
    if (count == 0)
        return 0.0;
    const double value = (double) (count - queued) / (double) count;
    // Once every cloud is done the ratio reaches 1.0, which is shown as 0, so the bar empties
    // instead of staying full.
    return value >= 1.0 ? 0.0 : value;
}

void HeaderComponent::timerCallback()
{
    if (engine == nullptr)
        return;

    stereoMeter->setLevel (0, engine->outputLevel[0].load());
    stereoMeter->setLevel (1, engine->outputLevel[1].load());

    // exchange clears the flag, so each tick shows whether any MIDI arrived since the last tick;
    // the light is touched only when its state changes.
    const bool midi = engine->midiActivity.exchange (false);
    if (midi != midiLed->getToggleState())
        midiLed->setToggleState (midi, juce::dontSendNotification);

    activity = getRenderActivity (*engine);
}

//==============================================================================
void HeaderComponent::showMidiChannelMenu()
{
    if (engine == nullptr)
        return;
    // Engine channel 0 means omni. Menu ids 1 to 16 are the channels themselves, and omni needs
    // its own id because a result of 0 means the menu was dismissed.
    const int channel = engine->midiChannel.load();
    const int current = channel == 0 ? omniMenuId : channel;

    MPopupMenu menu;
    if (auto* main = findParentComponentOfClass<MainComponent>())
        menu.setLookAndFeel (&main->darkLookAndFeel);
    menu.addSectionHeader ("MIDI Channel");
    menu.addItem (omniMenuId, "Omni", true, current == omniMenuId);
    for (int i = 1; i <= 16; ++i)
        menu.addItem (i, juce::String (i), true, current == i);

    const auto options = MPopupMenu::Options()
                             .withTargetComponent (midiChannelButton.get())
                             .withItemThatMustBeVisible (current)
                             .withMinimumWidth (midiChannelButton->getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (juce::jlimit (12, 20, midiChannelButton->getHeight()));
    juce::Component::SafePointer<HeaderComponent> safe (this);
    // The menu answers later; the SafePointer drops the answer if the header is gone.
    menu.showMenuAsync (options, [safe] (int result)
    {
        if (safe != nullptr)
            safe->midiChannelMenuFinished (result);
    });
}

void HeaderComponent::midiChannelMenuFinished (int result)
{
    // Zero or less means dismissed, and the channel stays as it was.
    if (engine == nullptr || result <= 0)
        return;
    if (result >= 1 && result <= 16)
        engine->midiChannel.store (result);
    else if (result == omniMenuId)
        engine->midiChannel.store (0);
}

//==============================================================================
void HeaderComponent::launchWindow (const juce::String& title, juce::Component& content)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = title;
    options.dialogBackgroundColour = juce::Colour (0xff0e345a);
    // The window shows the content without owning it; the header keeps the content alive and
    // deletes the window first in its destructor.
    options.content.setNonOwned (&content);
    options.componentToCentreAround = getParentComponent();
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    // Taken before launching, while the content still has its own size.
    const auto size = content.getBounds().withZeroOrigin();
    auto* window = options.launchAsync();
    // The window is framed for the framework's own title bar first and keeps
    // that size when it switches to the native one, which would stretch the
    // content by the frame at every opening: the content keeps its size and
    // the window fits around it.
    window->setContentComponentSize (size.getWidth(), size.getHeight());
    window->centreAroundComponent (getParentComponent(), window->getWidth(), window->getHeight());
    // Entries of windows already closed are dropped, so the list holds only windows the destructor
    // must still close.
    openWindows.removeIf ([] (const auto& w) { return w == nullptr; });
    openWindows.add (window);
}

void HeaderComponent::showSettings()
{
    // The engine pointer is refreshed at every opening, but attach runs only on the first.
    settingsComponent->owner = settingsComponent.get();
    settingsComponent->engine = engine;
    if (! settingsComponent->attached)
        settingsComponent->attach();
    launchWindow ("Settings", *settingsComponent);
}

void HeaderComponent::showAbout()
{
    // The about component was bound to the engine in attach.
    launchWindow ("About Talvora", *aboutComponent);
}
}
