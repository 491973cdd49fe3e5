// The Audio and MIDI page of the settings window with a device manager of
// the test's own: where the controls sit, what the boxes list, what each
// choice asks of the device manager and when the device state is saved, the
// MIDI input list, and the plug-in's page without a device manager.

#include "engine/GlissaroAudioProcessor.h"
#include "engine/GlobalSettings.h"
#include "engine/MEngine.h"
#include "platform/DialogService.h"
#include "support/MessagePump.h"
#include "support/Pixels.h"
#include "support/Placement.h"
#include "support/TestWindow.h"
#include "ui/editor/settings/MMidiInputListBox.h"
#include "ui/editor/settings/SettingsAudioAndMidi.h"
#include "ui/widgets/MLookAndFeel.h"

#include <gtest/gtest.h>

namespace talvora::gui
{
namespace
{
/** An output-only device that opens at any offered rate and size, unless
    its name is "Broken" or the rate is 96000 Hz. A device named "Zero Rate"
    never tells its rate. */
class FakeDevice : public juce::AudioIODevice
{
public:
    // Holds only a name and a type name; opening at a given rate and size is what makes it report
    // values.
    FakeDevice (const juce::String& deviceName, const juce::String& type) : juce::AudioIODevice (deviceName, type) {}
    // Closing in the destructor also stops the device, so a callback still attached is told it
    // stopped.
    ~FakeDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0, 96000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 64, 256 }; }
    int getDefaultBufferSize() override { return 256; }

    // Errors are returned as text, which the page is expected to show as the alert message; the
    // name is checked before the rate, so "Broken" fails at every rate.
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double rate, int size) override
    {
        if (getName() == "Broken")
            return "The device is broken";
        if (rate == 96000.0)
            return "96000 Hz is refused";
        opened = true;
        // "Zero Rate" opens but reports a rate of 0, which the type-switch test relies on to leave
        // no rate selected.
        sampleRate = getName() == "Zero Rate" ? 0.0 : rate;
        bufferSize = size;
        return {};
    }
    // Stops before clearing the open flag, so the callback's audioDeviceStopped runs while the
    // device still counts as open.
    void close() override { stop(); opened = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* cb) override
    {
        // Only the first callback is taken; a second start while one is attached is ignored.
        if (cb != nullptr && callback == nullptr)
        {
            callback = cb;
            callback->audioDeviceAboutToStart (this);
        }
    }
    void stop() override
    {
        // The callback is cleared before being notified, so repeated stops notify it only once.
        if (auto* cb = std::exchange (callback, nullptr))
            cb->audioDeviceStopped();
    }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    // Mask 3 sets bits 0 and 1, the two outputs "Left" and "Right".
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 0; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    bool opened = false;
    double sampleRate = 0.0;
    int bufferSize = 0;
    juce::AudioIODeviceCallback* callback = nullptr;
};

class FakeType : public juce::AudioIODeviceType
{
public:
    // The scan counter is shared by reference, so scans of both types add up in one fixture field
    // that the rescan test reads.
    FakeType (const juce::String& name, juce::StringArray outputNames, int& scans)
        : juce::AudioIODeviceType (name), outputs (std::move (outputNames)), scanCount (scans) {}

    void scanForDevices() override { ++scanCount; }
    juce::StringArray getDeviceNames (bool wantInputNames) const override { return wantInputNames ? juce::StringArray() : outputs; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    // Finds a device by its name; null devices and input queries give -1, because this type lists
    // outputs only.
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        return device == nullptr || asInput ? -1 : outputs.indexOf (device->getName());
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    // Returns null for a name it does not list; a created device goes to the caller, the device
    // manager, which owns it.
    juce::AudioIODevice* createDevice (const juce::String& output, const juce::String&) override
    {
        return outputs.contains (output) ? new FakeDevice (output, getTypeName()) : nullptr;
    }

private:
    juce::StringArray outputs;
    int& scanCount;
};

struct AudioPage : ::testing::Test
{
    MLookAndFeel lookAndFeel;
    GlissaroAudioProcessor processor;
    MEngine& engine = processor.getEngine();
    int scans = 0;
    // The scripted service records each dialog in shown instead of showing it, which is how the
    // tests see alerts.
    std::shared_ptr<ScriptedDialogService> dialogs = std::make_shared<ScriptedDialogService>();
    std::unique_ptr<SettingsAudioAndMidi> page;

    AudioPage() { DialogService::set (dialogs); }
    // The page is taken off the look-and-feel and destroyed, and the device manager dropped,
    // before the remaining members are destructed; clearing the dialog service keeps later tests
    // from using this fixture's recorder.
    ~AudioPage() override
    {
        if (page != nullptr)
            page->setLookAndFeel (nullptr);
        page.reset();
        engine.deviceManager.reset();
        DialogService::set (nullptr);
    }

    /** Two device types of the test's own, the first one open on "Out 1". */
    void giveFakeDevices()
    {
        // The second argument of setCurrentAudioDeviceType opens the type's default device, index
        // 0, which is "Out 1".
        engine.deviceManager = std::make_unique<juce::AudioDeviceManager>();
        engine.deviceManager->addAudioDeviceType (std::make_unique<FakeType> ("Fake A", juce::StringArray { "Out 1", "Out 2", "Broken" }, scans));
        engine.deviceManager->addAudioDeviceType (std::make_unique<FakeType> ("Fake B", juce::StringArray { "Zero Rate" }, scans));
        engine.deviceManager->setCurrentAudioDeviceType ("Fake A", true);
        // A failed ASSERT here returns only from this helper; the calling test goes on with
        // whatever was built.
        ASSERT_NE (engine.deviceManager->getCurrentAudioDevice(), nullptr);
    }

    void attachPage()
    {
        // owner and engine are set before attach, so attach can read the engine's device manager
        // and settings.
        page = std::make_unique<SettingsAudioAndMidi>();
        page->setLookAndFeel (&lookAndFeel);
        page->owner = page.get();
        page->engine = &engine;
        page->attach();
    }

    // The tests detect a save by deleting this file and checking whether it exists again.
    juce::File settingsFile() const { return MEngine::getAudioSettingsFile(); }
};

// Builds "id=text" for each item, joined by "|", so ids and texts are both compared in one string.
juce::String itemsOf (const MComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (juce::String (box.getItemForIndex (i)->itemId) + "=" + box.getItemText (i));
    return texts.joinIntoString ("|");
}

// A synchronous notification runs the page's handler before choose returns, so its effects can be
// checked at once.
void choose (MComboBox& box, int id) { box.setSelectedId (id, juce::sendNotificationSync); }

/** The image over the settings window's grey, as the window shows the page. */
juce::Image onWindowGrey (const juce::Image& image)
{
    juce::Image shown (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    juce::Graphics g (shown);
    g.fillAll (juce::Colour (0xff555555));
    g.drawImageAt (image, 0, 0);
    return shown;
}

juce::MouseEvent doubleClickOn (juce::Component& component)
{
    // A click count of 2, with the list as both event and origin component, at position zero; the
    // list acts only on the row index it is given.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, juce::Time(), {},
                             juce::Time(), 2, false);
}
}

TEST_F (AudioPage, WithoutADeviceManagerShowsHostAndChangesNothing)
{
    attachPage();
    // Every place below is checked here, where no devices are present, so the layout does not
    // depend on what the machine has.
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (600, 400));
    expectPlaces ({
        { "device caption", page->deviceTypeCaption.get(), { 57, 50, 120, 20 } },
        { "device type", page->deviceTypeBox.get(), { 160, 50, 280, 20 } },
        { "output caption", page->outputCaption.get(), { 57, 90, 120, 20 } },
        { "output", page->outputBox.get(), { 160, 90, 280, 20 } },
        { "rate caption", page->sampleRateCaption.get(), { 57, 130, 120, 20 } },
        { "sample rate", page->sampleRateBox.get(), { 160, 130, 280, 20 } },
        { "buffer caption", page->bufferSizeCaption.get(), { 57, 170, 120, 20 } },
        { "buffer size", page->bufferSizeBox.get(), { 160, 170, 280, 20 } },
        { "MIDI caption", page->midiInputsCaption.get(), { 57, 210, 120, 20 } },
        { "MIDI inputs", page->midiInputList.get(), { 160, 210, 280, 112 } },
        { "test tone", page->testToneButton.get(), { 157, 338, 150, 24 } },
    });
    struct Caption { juce::Label* label; const char* text; };
    for (auto row : { Caption { page->deviceTypeCaption.get(), "AUDIO DEVICE" }, Caption { page->outputCaption.get(), "AUDIO OUTPUT" },
                      Caption { page->sampleRateCaption.get(), "SAMPLE RATE" }, Caption { page->bufferSizeCaption.get(), "BUFFER SIZE" },
                      Caption { page->midiInputsCaption.get(), "MIDI INPUTS" } })
    {
        EXPECT_EQ (row.label->getText(), row.text);
        EXPECT_TRUE (row.label->getFont().isBold()) << row.text;
        EXPECT_FLOAT_EQ (row.label->getFont().getHeight(), 13.0f);
        EXPECT_EQ (row.label->getJustificationType(), juce::Justification (juce::Justification::centredLeft));
        EXPECT_EQ (row.label->findColour (juce::Label::textColourId), juce::Colours::white);
    }
    EXPECT_EQ (page->testToneButton->getButtonText(), "TEST TONE");
    EXPECT_EQ (page->midiInputList->getOutlineThickness(), 1);

    // With no device manager the type box is disabled, shows "Host" and lists nothing to choose.
    EXPECT_FALSE (page->deviceTypeBox->isEnabled());
    EXPECT_EQ (page->deviceTypeBox->getText(), "Host");
    for (auto* box : { page->outputBox.get(), page->sampleRateBox.get(), page->bufferSizeBox.get() })
        EXPECT_EQ (box->getNumItems(), 0);

    // The box's own notification of "Host", and any choice, reach no device.
    pumpPending();
    choose (*page->sampleRateBox, 48000);
    page->midiInputList->toggleInput (0);
    EXPECT_FALSE (settingsFile().exists());
    EXPECT_TRUE (dialogs->shown.empty());

    // The test tone works in both builds and is not saved.
    page->testToneButton->setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (GlobalSettings::testTone.load());
    // The test tone is a global; it is reset here so later tests start with it off, and update
    // must reread it.
    GlobalSettings::testTone = false;
    page->update();
    EXPECT_FALSE (page->testToneButton->getToggleState());

    saveSnapshot (onWindowGrey (paintComponent (*page)), "settings-audio-page-plugin");
}

TEST_F (AudioPage, CopesWithTheSystemsDevicesWhenThereAreNone)
{
    // A real manager with the system's own devices; what it finds depends on the machine, so only
    // counts are compared.
    engine.deviceManager = std::make_unique<juce::AudioDeviceManager>();
    attachPage();
    EXPECT_TRUE (page->deviceTypeBox->isEnabled());
    EXPECT_EQ (page->deviceTypeBox->getNumItems(), engine.deviceManager->getAvailableDeviceTypes().size());
    EXPECT_EQ (page->midiInputList->getNumRows(), juce::MidiInput::getAvailableDevices().size())
        << "the system's inputs, read at attach";
    // The rate and size boxes are checked only when no device is open, because an open device
    // would list its own values.
    if (engine.deviceManager->getCurrentAudioDevice() == nullptr)
    {
        EXPECT_EQ (page->sampleRateBox->getNumItems(), 0);
        EXPECT_EQ (page->bufferSizeBox->getNumItems(), 0);
    }
    // Every choice the boxes offer goes through without a device to open.
    for (auto* box : { page->deviceTypeBox.get(), page->outputBox.get(), page->sampleRateBox.get(), page->bufferSizeBox.get() })
        choose (*box, 1);
    pumpPending();
    SUCCEED();
}

TEST_F (AudioPage, SaysReadablyWhyNothingIsHeardOnlyWhileNoOutputIsOpen)
{
    struct Case { const char* name; bool manager, outputs, message; };
    const Case cases[] = {
        { "plug-in", false, false, false },
        { "an output open", true, true, false },
        { "no output to open", true, false, true },
    };
    // Cases: no manager at all, a manager with one output, and a manager whose type has no
    // outputs; the message is expected only in the last.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        engine.deviceManager.reset();
        if (c.manager)
        {
            engine.deviceManager = std::make_unique<juce::AudioDeviceManager>();
            engine.deviceManager->addAudioDeviceType (std::make_unique<FakeType> (
                "Fake", c.outputs ? juce::StringArray { "Out 1" } : juce::StringArray(), scans));
            engine.deviceManager->setCurrentAudioDeviceType ("Fake", true);
        }
        attachPage();
        EXPECT_EQ (page->noDeviceMessage->isVisible(), c.message);
        if (! c.message)
            continue;
        EXPECT_TRUE (page->noDeviceMessage->getText().startsWith ("No audio output device is open"));
        const auto image = onWindowGrey (paintComponent (*page));
        saveSnapshot (image, "settings-audio-page-no-device");
        // The text must reach a contrast ratio of at least 4.5 against the grey it is shown on.
        EXPECT_GE (textContrast (image, page->noDeviceMessage->getBounds()), 4.5);
        // Trimming the top 18 rows leaves the second line, so bright pixels there show that the
        // message wraps and both lines are drawn.
        EXPECT_GT (countPixels (image, page->noDeviceMessage->getBounds().withTrimmedTop (18),
                                [] (juce::Colour p) { return p.getBrightness() > 0.9f; }), 20) << "both lines shown";
    }
}

TEST_F (AudioPage, ListsTheTypesOutputsRatesAndSizesOfTheCurrentDevice)
{
    giveFakeDevices();
    attachPage();
    EXPECT_EQ (itemsOf (*page->deviceTypeBox), "1=Fake A|2=Fake B");
    EXPECT_EQ (page->deviceTypeBox->getSelectedId(), 1);
    EXPECT_EQ (itemsOf (*page->outputBox), "1=Out 1|2=Out 2|3=Broken");
    EXPECT_EQ (page->outputBox->getSelectedId(), 1);
    EXPECT_EQ (itemsOf (*page->sampleRateBox), "44100=44100 Hz|48000=48000 Hz|96000=96000 Hz");
    // The selected rate id is the device's rate rounded to an integer, so 48000 Hz selects id
    // 48000.
    EXPECT_EQ (page->sampleRateBox->getSelectedId(), juce::roundToInt (engine.deviceManager->getCurrentAudioDevice()->getCurrentSampleRate()));
    // The latencies are worked out at 44100 Hz: 64 / 44100 is about 1.45 ms, shown as 1.5, and 256
    // / 44100 is about 5.8 ms.
    EXPECT_EQ (itemsOf (*page->bufferSizeBox), "64=64 samples (1.5 ms)|256=256 samples (5.8 ms)");
    EXPECT_EQ (page->bufferSizeBox->getSelectedId(), 256);
    saveSnapshot (onWindowGrey (paintComponent (*page)), "settings-audio-page-standalone");

    // A type switch lists that type's outputs; its device tells no rate, so
    // the sizes are read at 44100 Hz and no rate is selected.
    choose (*page->deviceTypeBox, 2);
    EXPECT_EQ (engine.deviceManager->getCurrentAudioDeviceType(), "Fake B");
    EXPECT_EQ (itemsOf (*page->outputBox), "1=Zero Rate");
    EXPECT_EQ (page->outputBox->getSelectedId(), 1);
    // Id 0 means no selection, because "Zero Rate" reports a rate of 0, which matches no listed
    // rate.
    EXPECT_EQ (page->sampleRateBox->getSelectedId(), 0);
    EXPECT_EQ (itemsOf (*page->bufferSizeBox), "64=64 samples (1.5 ms)|256=256 samples (5.8 ms)");
    // A type switch that opens a device saves the state, like any choice that opens.
    EXPECT_TRUE (settingsFile().exists());
}

TEST_F (AudioPage, EachChoiceIsAskedOfTheDeviceManagerAndSavedOnlyWhenItOpens)
{
    giveFakeDevices();
    attachPage();
    auto& manager = *engine.deviceManager;

    struct Case
    {
        const char* what;
        MComboBox* box;
        int id;
        const char* error; // empty: the device opens and the state is saved
        std::function<bool()> applied;
    };
    const Case cases[] = {
        { "second output", page->outputBox.get(), 2, "",
          [&] { return manager.getCurrentAudioDevice()->getName() == "Out 2" && page->outputBox->getSelectedId() == 2; } },
        { "48000 Hz", page->sampleRateBox.get(), 48000, "",
          [&] { return manager.getCurrentAudioDevice()->getCurrentSampleRate() == 48000.0; } },
        { "64 samples", page->bufferSizeBox.get(), 64, "",
          [&] { return manager.getCurrentAudioDevice()->getCurrentBufferSizeSamples() == 64; } },
        { "a rate the device refuses", page->sampleRateBox.get(), 96000, "96000 Hz is refused", [] { return true; } },
        { "an output that will not open", page->outputBox.get(), 3, "The device is broken", [] { return true; } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Deleting the file before each case makes its existence afterwards show that this choice
        // saved.
        settingsFile().deleteFile();
        dialogs->shown.clear();
        choose (*c.box, c.id);
        EXPECT_TRUE (c.applied());
        if (juce::String (c.error).isEmpty())
        {
            EXPECT_TRUE (dialogs->shown.empty());
            EXPECT_TRUE (settingsFile().exists());
        }
        else
        {
            // Exactly one alert, with the device's own error text as its message and no icon.
            ASSERT_EQ (dialogs->shown.size(), 1u);
            EXPECT_EQ (dialogs->shown[0].kind, "alert");
            EXPECT_EQ (dialogs->shown[0].title, "Error when trying to open audio device!");
            EXPECT_EQ (dialogs->shown[0].message, c.error);
            EXPECT_EQ (dialogs->shown[0].icon, DialogService::Icon::none);
            EXPECT_FALSE (settingsFile().exists()) << "the state file is left as it was";
        }
    }
}

TEST_F (AudioPage, ChoosingTheCurrentTypeListsNothingAgainButSaves)
{
    giveFakeDevices();
    attachPage();
    choose (*page->outputBox, 2);
    const int scansBefore = scans;
    settingsFile().deleteFile();

    // The box shows the type already; a fresh selection of it is what a user's pick delivers.
    page->deviceTypeBox->setSelectedId (0, juce::dontSendNotification);
    choose (*page->deviceTypeBox, 1);
    // Reselecting the current type keeps the chosen output and does not rescan, yet it still
    // saves.
    EXPECT_EQ (scans, scansBefore) << "the outputs are not scanned again";
    EXPECT_EQ (page->outputBox->getSelectedId(), 2);
    EXPECT_TRUE (settingsFile().exists());

    settingsFile().deleteFile();
    // Showing the page again neither rescans nor saves.
    page->update();
    EXPECT_EQ (scans, scansBefore) << "nor when the page is shown again";
    EXPECT_FALSE (settingsFile().exists());
}

TEST_F (AudioPage, MidiInputRowsToggleFromTheTickDoubleClickOrReturnOnly)
{
    giveFakeDevices();
    attachPage();
    // Two fake inputs replace the system's list, which is hidden, so row counts and clicks do not
    // depend on the machine.
    auto list = std::make_unique<MMidiInputListBox> (juce::Array<juce::MidiDeviceInfo> {
        juce::MidiDeviceInfo ("Keys A", "fake-midi-a"), juce::MidiDeviceInfo ("Pads", "fake-midi-b") });
    page->midiInputList->setVisible (false);
    page->addAndMakeVisible (*list);
    list->setBounds (160, 210, 280, 112);
    list->owner = list.get();
    list->engine = &engine;
    list->attach();
    EXPECT_EQ (list->getNumRows(), 2);

    TestWindow window (*page);
    // The middle of the first row; the 1 adds the list's 1-pixel outline.
    const int rowY = 210 + 1 + list->getRowHeight() / 2;

    settingsFile().deleteFile();
    // x 280 falls on the row's text, so the click only selects the row.
    window.click (juce::Point<int> (160 + 120, rowY));
    EXPECT_EQ (list->getSelectedRow(), 0);
    EXPECT_FALSE (settingsFile().exists()) << "a click on the text only selects";

    // x 169 lands inside the tick at the left of the second row, so the click both selects and
    // toggles, which saves.
    window.click (juce::Point<int> (160 + 1 + 8, rowY + list->getRowHeight()));
    EXPECT_EQ (list->getSelectedRow(), 1);
    EXPECT_TRUE (settingsFile().exists()) << "a click on the tick toggles the input";

    // A double click on row 0 and Return on row 1 must each toggle an input and save.
    for (auto toggle : { std::function<void()> ([&] { list->listBoxItemDoubleClicked (0, doubleClickOn (*list)); }),
                         std::function<void()> ([&] { list->returnKeyPressed (1); }) })
    {
        settingsFile().deleteFile();
        toggle();
        EXPECT_TRUE (settingsFile().exists());
    }
    settingsFile().deleteFile();
    // Index 2 is past the two rows, so nothing is toggled and nothing saved.
    list->toggleInput (2);
    EXPECT_FALSE (settingsFile().exists()) << "no row there";

    // Both names are written in white, dimmed while their input is off.
    list->selectRow (0);
    const auto image = onWindowGrey (paintComponent (*list));
    saveSnapshot (image, "settings-midi-inputs");
    // The region from x 27 skips the tick; more than 20 bright pixels per row means the name is
    // drawn even for an input that is off.
    for (int row = 0; row < 2; ++row)
        EXPECT_GT (countPixels (image, { 27, 1 + row * list->getRowHeight(), 200, list->getRowHeight() },
                                [] (juce::Colour c) { return c.getBrightness() > 0.6f; }), 20) << "row " << row;
}

TEST (MidiInputList, WithNoInputsSaysSo)
{
    MLookAndFeel lookAndFeel;
    // Built with no inputs and never attached, so only its own painting of the empty message is
    // tested.
    MMidiInputListBox list { juce::Array<juce::MidiDeviceInfo>() };
    list.setLookAndFeel (&lookAndFeel);
    list.setBounds (0, 0, 280, 112);
    EXPECT_EQ (list.getNumRows(), 0);
    EXPECT_EQ (list.noItemsMessage, "(No MIDI inputs available)");
    const auto image = paintComponent (list);
    saveSnapshot (image, "settings-midi-inputs-empty");
    // Bounds of the near-grey pixels inside the outline, which are taken to be the message text.
    const auto text = boundsOfPixels (image, { 2, 2, 276, 108 }, near (juce::Colours::grey, 40));
    EXPECT_FALSE (text.isEmpty());
    // 56 is half of the list's 112-pixel height, so the message must sit in the top half.
    EXPECT_LT (text.getBottom(), 56) << "in the top half";
    EXPECT_NEAR (text.getCentreX(), 140, 6) << "centred";
    // The list is taken off the look-and-feel before the locals go out of scope.
    list.setLookAndFeel (nullptr);
}
}
