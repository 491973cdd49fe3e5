/*
 * Builds the Audio and MIDI page: four captioned combo boxes in rows 40 pixels apart, the MIDI
 * input list, the test-tone switch and a hidden no-device message. update rebuilds the boxes from
 * the engine's device manager. comboBoxChanged turns a choice into a device type change or a new
 * device setup, then calls update or saveOrReport, so the boxes and the saved state follow what
 * the manager accepted. attach calls update, so the page shows the manager's state as soon as it
 * is bound.
 */
#include "ui/editor/settings/SettingsAudioAndMidi.h"

#include "engine/GlobalSettings.h"
#include "engine/MEngine.h"
#include "platform/DialogService.h"
#include "ui/editor/settings/MMidiInputListBox.h"
#include "ui/editor/panels/SectionPanel.h"

namespace talvora
{
SettingsAudioAndMidi::SettingsAudioAndMidi()
{
    deviceTypeCaption = makeCaption ("AUDIO DEVICE", 50);
    deviceTypeBox = makeBox (50);
    outputCaption = makeCaption ("AUDIO OUTPUT", 90);
    outputBox = makeBox (90);
    sampleRateCaption = makeCaption ("SAMPLE RATE", 130);
    sampleRateBox = makeBox (130);
    bufferSizeCaption = makeCaption ("BUFFER SIZE", 170);
    bufferSizeBox = makeBox (170);
    midiInputsCaption = makeCaption ("MIDI INPUTS", 210);

    midiInputList = std::make_unique<MMidiInputListBox>();
    addAndMakeVisible (*midiInputList);
    midiInputList->setBounds (160, 210, 280, 112);

    testToneButton = std::make_unique<juce::ToggleButton> ("TEST TONE");
    testToneButton->addListener (this);
    addAndMakeVisible (*testToneButton);
    testToneButton->setBounds (157, 338, 150, 24);

    noDeviceMessage = std::make_unique<juce::Label> ("no device",
        "No audio output device is open, so nothing can be heard. Connect one, or choose "
        "another audio device or output below.");
    setUpCaption (*noDeviceMessage, 13.0f, juce::Justification::centredLeft);
    noDeviceMessage->setColour (juce::Label::textColourId, juce::Colours::white);
    noDeviceMessage->setMinimumHorizontalScale (1.0f);
    // Added hidden; update shows it only while a device manager has no open device.
    addChildComponent (*noDeviceMessage);
    noDeviceMessage->setBounds (57, 8, 486, 36);

    setSize (600, 400);
}

SettingsAudioAndMidi::~SettingsAudioAndMidi() = default;

std::unique_ptr<juce::Label> SettingsAudioAndMidi::makeCaption (const juce::String& text, int y)
{
    auto label = std::make_unique<juce::Label> ("new label", text);
    setUpCaption (*label, 13.0f, juce::Justification::centredLeft);
    label->setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (*label);
    label->setBounds (57, y, 120, 20);
    return label;
}

std::unique_ptr<MComboBox> SettingsAudioAndMidi::makeBox (int y)
{
    auto box = std::make_unique<MComboBox>();
    box->addListener (this);
    addAndMakeVisible (*box);
    box->setBounds (160, y, 280, 20);
    return box;
}

void SettingsAudioAndMidi::attach()
{
    EngineBase::attach();
    update();
}

void SettingsAudioAndMidi::update()
{
    testToneButton->setToggleState (GlobalSettings::testTone.load(), juce::dontSendNotification);

    auto* manager = engine != nullptr ? engine->deviceManager.get() : nullptr;
    // In the plug-in, where manager is null, the message stays hidden.
    noDeviceMessage->setVisible (manager != nullptr && manager->getCurrentAudioDevice() == nullptr);
    if (manager == nullptr)
    {
        deviceTypeBox->setEnabled (false);
        deviceTypeBox->setText ("Host");
        return;
    }

    // Type ids are the manager's type index plus one, the mapping that listOutputs and
    // comboBoxChanged undo with id - 1.
    deviceTypeBox->clear();
    const auto& types = manager->getAvailableDeviceTypes();
    for (int i = 0; i < types.size(); ++i)
        deviceTypeBox->addItem (types[i]->getTypeName(), i + 1);
    // Selecting the current type has to come before listOutputs, which finds the type through this
    // box's selected id.
    deviceTypeBox->setText (manager->getCurrentAudioDeviceType(), juce::dontSendNotification);

    // The outputs are scanned again only when the type changed.
    if (manager->getCurrentAudioDeviceType() != listedDeviceType)
    {
        listedDeviceType = manager->getCurrentAudioDeviceType();
        listOutputs (*manager);
    }

    sampleRateBox->clear();
    bufferSizeBox->clear();
    if (auto* device = manager->getCurrentAudioDevice())
    {
        listSampleRates (*device);
        listBufferSizes (*device);
    }
}

void SettingsAudioAndMidi::listOutputs (juce::AudioDeviceManager& manager)
{
    outputBox->clear();
    // With nothing selected the index is -1, for which the manager's OwnedArray gives nullptr, so
    // the output box stays empty.
    auto* type = manager.getAvailableDeviceTypes()[deviceTypeBox->getSelectedId() - 1];
    if (type == nullptr)
        return;

    // The type has to scan before it can name its devices.
    type->scanForDevices();
    const auto names = type->getDeviceNames (false);
    for (int i = 0; i < names.size(); ++i)
        outputBox->addItem (names[i], i + 1);
    // getIndexOfDevice gives -1 when no device is open, so id 0 selects nothing.
    outputBox->setSelectedId (type->getIndexOfDevice (manager.getCurrentAudioDevice(), false) + 1,
                              juce::dontSendNotification);
}

void SettingsAudioAndMidi::listSampleRates (juce::AudioIODevice& device)
{
    for (auto rate : device.getAvailableSampleRates())
    {
        const int hz = juce::roundToInt (rate);
        // The item id is the rate itself, rounded to whole hertz: 48000.0 Hz becomes id 48000.
        // This lets comboBoxChanged pass the id on as the sample rate.
        sampleRateBox->addItem (juce::String (hz) + " Hz", hz);
    }
    sampleRateBox->setSelectedId (juce::roundToInt (device.getCurrentSampleRate()), juce::dontSendNotification);
}

void SettingsAudioAndMidi::listBufferSizes (juce::AudioIODevice& device)
{
    // A device that does not tell its rate yet is read at 44100 Hz.
    double rate = device.getCurrentSampleRate();
    if (rate == 0.0)
        rate = 44100.0;

    for (auto size : device.getAvailableBufferSizes())
        bufferSizeBox->addItem (juce::String (size) + " samples (" + juce::String (size * 1000.0 / rate, 1) + " ms)", size);
    bufferSizeBox->setSelectedId (device.getCurrentBufferSizeSamples(), juce::dontSendNotification);
}

void SettingsAudioAndMidi::comboBoxChanged (MComboBox* box)
{
    auto* manager = engine != nullptr ? engine->deviceManager.get() : nullptr;
    if (manager == nullptr)
        return;

    // The current setup is copied first, so only the field the changed box sets differs from it.
    auto setup = manager->getAudioDeviceSetup();
    const int id = box->getSelectedId();

    if (box == deviceTypeBox.get())
    {
        if (auto* type = manager->getAvailableDeviceTypes()[id - 1])
        {
            // Passing true treats the new type as the chosen one. update then lists the new type's
            // outputs, because the type no longer matches listedDeviceType.
            manager->setCurrentAudioDeviceType (type->getTypeName(), true);
            update();
        }
        // The state is saved even when the id named no type.
        engine->saveAudioSettings();
    }
    else if (box == outputBox.get())
    {
        const int k = id - 1;
        auto* type = manager->getCurrentDeviceTypeObject();
        // Names come from the type in use, the same list listOutputs filled the box from, so item
        // k + 1 names output k.
        const auto names = type != nullptr ? type->getDeviceNames (false) : juce::StringArray();
        if (k >= 0 && k < names.size())
        {
            setup.outputDeviceName = names[k];
            const auto error = manager->setAudioDeviceSetup (setup, true);
            // update runs before the save or the alert, so the boxes show whichever device the
            // manager left open, even after a refused setup.
            update();
            saveOrReport (error);
        }
        else
        {
            engine->saveAudioSettings();
        }
    }
    else if (box == sampleRateBox.get() || box == bufferSizeBox.get())
    {
        // Id 0 means nothing is selected, so only the current state is saved.
        if (id <= 0)
        {
            engine->saveAudioSettings();
            return;
        }
        // The id is the rate in hertz or the size in samples, as listSampleRates and
        // listBufferSizes set them.
        if (box == sampleRateBox.get())
            setup.sampleRate = id;
        else
            setup.bufferSize = id;
        saveOrReport (manager->setAudioDeviceSetup (setup, true));
    }
}

void SettingsAudioAndMidi::saveOrReport (const juce::String& error)
{
    if (error.isNotEmpty())
        DialogService::get().showAlert (this, "Error when trying to open audio device!", error, {}, DialogService::Icon::none);
    else
        engine->saveAudioSettings();
}

void SettingsAudioAndMidi::buttonClicked (juce::Button* button)
{
    // The engine plays its test tone in place of the synthesizer; never saved.
    if (button == testToneButton.get())
        GlobalSettings::testTone = button->getToggleState();
}
}
