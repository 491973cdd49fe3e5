// The General page of the settings window: where its controls sit and what
// they say, what each control changes in the engine and the stored settings,
// how it shows the settings it finds, and its memory figure.

#include "engine/GlissaroAudioProcessor.h"
#include "engine/GlobalSettings.h"
#include "engine/MEngine.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/parameters/ParameterId.h"
#include "engine/voices/VoiceManager.h"
#include "platform/SettingsStore.h"
#include "support/MessagePump.h"
#include "support/Pixels.h"
#include "support/Placement.h"
#include "ui/editor/GlissaroAudioProcessorEditor.h"
#include "ui/editor/HeaderComponent.h"
#include "ui/editor/settings/MTabbedComponent.h"
#include "ui/editor/MainComponent.h"
#include "ui/editor/settings/SettingsComponent.h"
#include "ui/editor/settings/SettingsOther.h"
#include "ui/widgets/MLookAndFeel.h"

#include <gtest/gtest.h>

namespace talvora::gui
{
namespace
{
// Fixture that gives each test a processor and a General page already attached to that processor's
// engine. Members are built in declaration order, so the processor exists before `engine` binds to
// it. They are destroyed in reverse order, so the page goes before the look-and-feel and the
// processor.
struct GeneralPage : ::testing::Test
{
    MLookAndFeel lookAndFeel;
    GlissaroAudioProcessor processor;
    // This reference into `processor` is valid only because `processor` is declared above it.
    MEngine& engine = processor.getEngine();
    SettingsOther page;

    GeneralPage()
    {
        page.setLookAndFeel (&lookAndFeel);
        // The owner and the engine are set before attach(). The last test follows the same order.
        // In the editor test the settings component, not the page, is the owner.
        page.owner = &page;
        page.engine = &engine;
        page.attach();
    }
    // Clears the page's look-and-feel pointer while the MLookAndFeel still exists, so the page
    // never points at a destroyed one.
    ~GeneralPage() override { page.setLookAndFeel (nullptr); }

    // Builds a new SettingsStore on each call. "(absent)" is the default, so a key that was never
    // saved reads as that marker, and the cases below compare against it.
    static juce::String stored (const juce::String& key) { return SettingsStore().getValue (key, "(absent)"); }
};

// Renders each item as "id=text", so one string comparison checks the ids, the texts and their
// order. For example, the voices box gives "1=4|2=8|3=16".
juce::StringArray itemsOf (const MComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (juce::String (box.getItemForIndex (i)->itemId) + "=" + box.getItemText (i));
    return texts;
}

// The synchronous notification makes the page's change handler finish before choose() returns, so
// checks can follow at once.
void choose (MComboBox& box, int id) { box.setSelectedId (id, juce::sendNotificationSync); }
}

TEST_F (GeneralPage, ControlsSitAtTheirPlacesWithTheirTexts)
{
    // The page sits at the origin, 600 wide and 400 high.
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (600, 400));
    // Each row gives a name for the failure message, the control and its expected bounds. The
    // sliders are 14 high at y+4 inside their 20-pixel caption rows: 195..215 holds 199..213.
    expectPlaces ({
        { "memory caption", page.memoryCaption.get(), { 40, 14, 112, 20 } },
        { "memory value", page.memoryLabel.get(), { 160, 14, 72, 20 } },
        { "voices caption", page.voicesCaption.get(), { 40, 50, 120, 20 } },
        { "voices", page.voicesBox.get(), { 160, 50, 70, 20 } },
        { "keys caption", page.keysCaption.get(), { 40, 82, 120, 20 } },
        { "keys", page.keysBox.get(), { 160, 82, 72, 20 } },
        { "tuning caption", page.tuningCaption.get(), { 40, 115, 120, 20 } },
        { "tuning", page.tuningBox.get(), { 160, 115, 280, 20 } },
        { "root caption", page.rootCaption.get(), { 40, 155, 120, 20 } },
        { "root", page.rootBox.get(), { 160, 155, 70, 20 } },
        { "pitch-bend caption", page.pitchbendCaption.get(), { 40, 195, 120, 20 } },
        { "pitch-bend depth", page.pitchbendSlider.get(), { 160, 199, 164, 14 } },
        { "glide caption", page.glideCaption.get(), { 40, 235, 120, 20 } },
        { "glide curve", page.glideSlider.get(), { 160, 239, 164, 14 } },
        { "extended automation", page.fullAutomationButton.get(), { 40, 275, 184, 20 } },
        { "pitch bend resamples", page.pitchbendResamplesButton.get(), { 40, 305, 266, 20 } },
        { "animate keys", page.animateKeysButton.get(), { 40, 335, 272, 20 } },
        { "tooltips", page.showTooltipsButton.get(), { 344, 275, 272, 20 } },
    });

    struct Caption { juce::Label* label; const char* text; };
    // Every caption shares one style: bold, 13 high, white, left-centred and not editable. On a
    // freshly attached page, the memory value label also reads "0 MB" in that style.
    for (auto row : { Caption { page.memoryCaption.get(), "Memory usage" }, Caption { page.memoryLabel.get(), "0 MB" },
                      Caption { page.voicesCaption.get(), "Maximum voices" }, Caption { page.keysCaption.get(), "Keyboard range" },
                      Caption { page.tuningCaption.get(), "Tuning" }, Caption { page.rootCaption.get(), "Tuning root" },
                      Caption { page.pitchbendCaption.get(), "Pitchbend depth" }, Caption { page.glideCaption.get(), "Glide curve" } })
    {
        SCOPED_TRACE (row.text);
        EXPECT_EQ (row.label->getText(), row.text);
        EXPECT_TRUE (row.label->getFont().isBold());
        EXPECT_FLOAT_EQ (row.label->getFont().getHeight(), 13.0f);
        EXPECT_EQ (row.label->getJustificationType(), juce::Justification (juce::Justification::centredLeft));
        EXPECT_FALSE (row.label->isEditableOnSingleClick() || row.label->isEditableOnDoubleClick());
        EXPECT_EQ (row.label->findColour (juce::Label::textColourId), juce::Colours::white);
    }
    // The background colour's alpha is 0x00, so the memory value draws no visible background.
    EXPECT_EQ (page.memoryLabel->findColour (juce::Label::backgroundColourId), juce::Colour (0x00191919));

    // Item ids start at 1 because JUCE reserves id 0 for "nothing selected". The voice counts 4, 8
    // and 16 have ids 1 to 3.
    EXPECT_EQ (itemsOf (*page.voicesBox).joinIntoString ("|"), "1=4|2=8|3=16");
    EXPECT_EQ (itemsOf (*page.keysBox).joinIntoString ("|"), "1=25|2=49|3=61|4=88");
    EXPECT_EQ (itemsOf (*page.rootBox).joinIntoString ("|"), "1=C|2=C#|3=D|4=D#|5=E|6=F|7=F#|8=G|9=G#|10=A|11=A#|12=B");
    // There are nine tunings with ids 1 to 9. The engine's tuningIndex is the id minus one, as the
    // next test shows: id 9 gives index 8.
    EXPECT_EQ (itemsOf (*page.tuningBox).joinIntoString ("|"),
               "1=12-tone equal temperament (standard)|2=Werckmeister III (well-tempered)|3=meantone (Pietro Aron)|"
               "4=meantone (1/4 - comma)|5=meantone (1/6 comma, sharp)|6=meantone (1/6 comma, flat)|"
               "7=5-limit symmetric (wide 2nd)|8=5-limit symmetric (narrow 2nd)|9=Pythagorean");

    struct Toggle { juce::ToggleButton* button; const char* text; };
    // The texts are compared exactly, including the trailing space in the animate-keys text.
    for (auto row : { Toggle { page.fullAutomationButton.get(), "Extended automation" },
                      Toggle { page.pitchbendResamplesButton.get(), "Pitchbend resamples talvora" },
                      Toggle { page.animateKeysButton.get(), "Background process animates keys " },
                      Toggle { page.showTooltipsButton.get(), "Show tooltips" } })
    {
        EXPECT_EQ (row.button->getButtonText(), row.text);
        EXPECT_EQ (row.button->findColour (juce::ToggleButton::textColourId), juce::Colours::white) << row.text;
    }

    struct Range { juce::Slider* slider; double maximum, step; };
    // Both sliders start at 0. Pitch-bend depth goes up to 12 in steps of 0.001, and glide curve
    // goes up to 100 in steps of 0.01.
    for (auto row : { Range { page.pitchbendSlider.get(), 12.0, 0.001 }, Range { page.glideSlider.get(), 100.0, 0.01 } })
    {
        EXPECT_EQ (row.slider->getSliderStyle(), juce::Slider::LinearHorizontal);
        EXPECT_EQ (row.slider->getRange(), juce::Range<double> (0.0, row.maximum));
        EXPECT_DOUBLE_EQ (row.slider->getInterval(), row.step);
        EXPECT_EQ (row.slider->getTextBoxPosition(), juce::Slider::TextBoxRight);
        EXPECT_TRUE (row.slider->isTextBoxEditable());
        EXPECT_EQ (row.slider->getTextBoxWidth(), 42);
        EXPECT_EQ (row.slider->getTextBoxHeight(), 14);
    }

    // Transparent page: nothing is drawn where no control sits.
    const auto image = paintComponent (page);
    saveSnapshot (image, "settings-general-page");
    // (520, 60) lies to the right of every control in the top rows, since the widest one, the
    // tuning box, ends at x 440. A zero alpha there shows the page paints no background of its
    // own.
    EXPECT_EQ (image.getPixelAt (520, 60).getAlpha(), 0);
    // The rectangle is the voices caption. More than 20 near-white pixels there show its text was
    // drawn.
    EXPECT_GT (countPixels (image, { 40, 50, 120, 20 }, near (juce::Colours::white, 60)), 20) << "caption text";
}

TEST_F (GeneralPage, EachControlChangesItsSettingAndSavesAsItShould)
{
    // Each case pairs an action on the page with a check on the engine or GlobalSettings, plus the
    // settings key and the value expected right after the action.
    struct Case
    {
        const char* what;
        std::function<void (SettingsOther&)> act;
        std::function<bool (MEngine&)> applied;
        const char* key;
        const char* storedValue; // "(absent)" when the change is not saved at once
    };
    // The cases run in order on one page and one engine, so each sees the state the earlier ones
    // left. Tuning and root come first and store nothing at once. The 25-key case expects keys 48
    // to 72, which is 25 keys inclusive.
    const Case cases[] = {
        { "tuning", [] (SettingsOther& p) { choose (*p.tuningBox, 9); },
          [] (MEngine& e) { return e.tuningIndex.load() == 8; }, "Tuning Table", "(absent)" },
        { "root", [] (SettingsOther& p) { choose (*p.rootBox, 10); },
          [] (MEngine& e) { return e.tuningRoot.load() == 9; }, "Tuning Root", "(absent)" },
        { "16 voices", [] (SettingsOther& p) { choose (*p.voicesBox, 3); },
          [] (MEngine& e) { return e.getVoiceManager().getNumAllocatedVoices() == 16 && GlobalSettings::maxVoices.load() == 16; },
          "Maximum Number of Voices", "16" },
        { "4 voices", [] (SettingsOther& p) { choose (*p.voicesBox, 1); },
          [] (MEngine& e) { return e.getVoiceManager().getNumAllocatedVoices() == 4 && e.getVoiceManager().polyphony <= 4; },
          "Maximum Number of Voices", "4" },
        { "61 keys", [] (SettingsOther& p) { choose (*p.keysBox, 3); },
          [] (MEngine&) { return GlobalSettings::numberOfKeys.load() == 61 && GlobalSettings::lowestKey.load() == 36 && GlobalSettings::highestKey.load() == 98; },
          "Number of Keys", "61" },
        { "25 keys", [] (SettingsOther& p) { choose (*p.keysBox, 1); },
          [] (MEngine&) { return GlobalSettings::lowestKey.load() == 48 && GlobalSettings::highestKey.load() == 72; },
          "Number of Keys", "25" },
        { "88 keys", [] (SettingsOther& p) { choose (*p.keysBox, 4); },
          [] (MEngine&) { return GlobalSettings::lowestKey.load() == 21 && GlobalSettings::highestKey.load() == 108; },
          "Number of Keys", "88" },
        { "extended automation off", [] (SettingsOther& p) { p.fullAutomationButton->setToggleState (false, juce::sendNotificationSync); },
          [] (MEngine&) { return ! GlobalSettings::fullAutomation.load(); }, "Full Automation", "0" },
        { "resampling pitch bend off", [] (SettingsOther& p) { p.pitchbendResamplesButton->setToggleState (false, juce::sendNotificationSync); },
          [] (MEngine&) { return ! GlobalSettings::pitchbendResamples.load(); }, "Pitchbend Resamples", "0" },
        { "animated keys on", [] (SettingsOther& p) { p.animateKeysButton->setToggleState (true, juce::sendNotificationSync); },
          [] (MEngine&) { return GlobalSettings::animateKeys.load(); }, "Animate Keys", "1" },
        { "tooltips off", [] (SettingsOther& p) { p.showTooltipsButton->setToggleState (false, juce::sendNotificationSync); },
          [] (MEngine&) { return ! GlobalSettings::showTooltips.load(); }, "Show Tooltips", "0" },
        { "pitch-bend depth", [] (SettingsOther& p) { p.pitchbendSlider->setValue (2.5, juce::sendNotificationSync); },
          [] (MEngine&) { return GlobalSettings::pitchbendDepth.load() == 2.5f; }, "Pitchbend Depth", "2.5" },
        { "glide curve", [] (SettingsOther& p) { p.glideSlider->setValue (37.25, juce::sendNotificationSync); },
          [] (MEngine&) { return GlobalSettings::portamentoCurve.load() == 37.25f; }, "Portamento Curve", "37.25" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Deleting the file before each action means the stored check sees only what that single
        // action wrote.
        SettingsStore::getDefaultFile().deleteFile();
        c.act (page);
        // applied() runs straight after the synchronous action with no message pumping, so the
        // change must reach the engine during the notification itself.
        EXPECT_TRUE (c.applied (engine));
        EXPECT_EQ (stored (c.key), c.storedValue);
    }
    // The tuning cases saved nothing, yet the file written by a later case holds index 8 and root
    // 9. These are one less than the chosen ids 9 and 10.
    EXPECT_EQ (stored ("Tuning Table"), "8") << "the tuning went along with the later saves";
    EXPECT_EQ (stored ("Tuning Root"), "9");
}

TEST_F (GeneralPage, AKeyRangeChangeRebuildsTheCloudsAndNoSelectionChangesNothing)
{
    // Before the change, getCloud (0, 98) is null. After choosing 61 keys, key 98 falls in range
    // and gets a cloud.
    ASSERT_EQ (engine.getPool().getCloud (0, 98), nullptr);
    choose (*page.keysBox, 3);
    EXPECT_NE (engine.getPool().getCloud (0, 98), nullptr) << "the new top key has a cloud";
    // The busy flag must be cleared again once the rebuild has finished.
    EXPECT_FALSE (engine.busy.isBusy()) << "the audio runs again";

    // Everything from here is expected to write nothing, so the file is removed first. The
    // engine's values are then set directly, so any handler that ran would visibly overwrite them.
    SettingsStore::getDefaultFile().deleteFile();
    GlobalSettings::numberOfKeys = 61;
    engine.tuningIndex = 4;
    engine.tuningRoot = 2;
    // Id 0 leaves each box with no selection. The checks below show this changes neither the
    // engine, nor highestKey, which stays 98 from the 61-key choice, nor the store.
    for (auto* box : { page.keysBox.get(), page.voicesBox.get(), page.tuningBox.get(), page.rootBox.get() })
        box->setSelectedId (0, juce::sendNotificationSync);
    EXPECT_EQ (engine.tuningIndex.load(), 4);
    EXPECT_EQ (engine.tuningRoot.load(), 2);
    EXPECT_EQ (GlobalSettings::highestKey.load(), 98);
    EXPECT_EQ (engine.getVoiceManager().getNumAllocatedVoices(), 8);
    EXPECT_FALSE (SettingsStore::getDefaultFile().exists()) << "nothing saved";
}

// GlobalSettings is shared across the process while each engine keeps its own allocated voices, so
// the two can disagree.
TEST_F (GeneralPage, ChoosingVoicesAnotherInstanceChangedStoresThisChoice)
{
    // Another instance in the process went to 16 voices; this engine still holds 8.
    GlobalSettings::maxVoices = 16;
    // update() shows 16 voices (id 3) from the global value, even though this engine still has 8
    // allocated.
    page.update();
    ASSERT_EQ (page.voicesBox->getSelectedId(), 3);
    // 8 is the count the engine already has, yet the choice must still write 8 both to the global
    // value and to the store.
    choose (*page.voicesBox, 2);
    EXPECT_EQ (engine.getVoiceManager().getNumAllocatedVoices(), 8);
    EXPECT_EQ (GlobalSettings::maxVoices.load(), 8);
    EXPECT_EQ (stored ("Maximum Number of Voices"), "8");
}

TEST_F (GeneralPage, UpdateShowsTheSettingsItFinds)
{
    struct Row
    {
        int maxVoices, numberOfKeys, tuning, root;
        // An example of the -1 case: a maximum of 12 or 32 voices is not an item, so the box keeps
        // the id it showed before that row.
        int voicesId, keysId; // voicesId -1: the box keeps what it showed
    };
    // The rows run in order, so each -1 row keeps the id of the row before it. A key count of 76
    // is not an item and is expected to show id 2 (49 keys).
    const Row rows[] = {
        { 4, 25, 0, 0, 1, 1 },
        { 16, 88, 8, 11, 3, 4 },
        { 12, 61, 3, 2, -1, 3 },
        { 8, 76, 1, 9, 2, 2 },
        { 32, 49, 2, 5, -1, 2 },
    };
    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.maxVoices) + " voices, " + juce::String (row.numberOfKeys) + " keys");
        // This is read before the globals change, because an unmatched voice count leaves this
        // selection as it was.
        const int shownBefore = page.voicesBox->getSelectedId();
        GlobalSettings::maxVoices = row.maxVoices;
        GlobalSettings::numberOfKeys = row.numberOfKeys;
        engine.tuningIndex = row.tuning;
        engine.tuningRoot = row.root;
        page.update();
        EXPECT_EQ (page.voicesBox->getSelectedId(), row.voicesId < 0 ? shownBefore : row.voicesId);
        EXPECT_EQ (page.keysBox->getSelectedId(), row.keysId);
        // For every row, the tuning and root ids are the engine values plus one.
        EXPECT_EQ (page.tuningBox->getSelectedId(), row.tuning + 1);
        EXPECT_EQ (page.rootBox->getSelectedId(), row.root + 1);
    }

    GlobalSettings::pitchbendDepth = 7.25f;
    GlobalSettings::portamentoCurve = 12.5f;
    GlobalSettings::fullAutomation = false;
    GlobalSettings::pitchbendResamples = false;
    GlobalSettings::animateKeys = true;
    GlobalSettings::showTooltips = false;
    // With the file deleted, any handler that update() triggered, even one deferred to the message
    // loop, would make it appear again.
    SettingsStore::getDefaultFile().deleteFile();
    page.update();
    EXPECT_DOUBLE_EQ (page.pitchbendSlider->getValue(), 7.25);
    EXPECT_DOUBLE_EQ (page.glideSlider->getValue(), 12.5);
    EXPECT_FALSE (page.fullAutomationButton->getToggleState());
    EXPECT_FALSE (page.pitchbendResamplesButton->getToggleState());
    EXPECT_TRUE (page.animateKeysButton->getToggleState());
    EXPECT_FALSE (page.showTooltipsButton->getToggleState());
    // Pending messages are run before the check, so deferred saves would also be caught.
    pumpPending();
    EXPECT_FALSE (SettingsStore::getDefaultFile().exists()) << "showing the settings calls back into no handler";
}

TEST_F (GeneralPage, MemoryFigureShowsTheCloudsInWholeMebibytes)
{
    // The timer is already running after the fixture's attach(). The memory label is refreshed
    // through it, as the pumping below relies on.
    EXPECT_TRUE (page.isTimerRunning());
    // The engine is prepared at 44.1 kHz with 64-sample blocks.
    engine.prepare (44100.0, 64);
    // Switching the clouds on gives every voice its delay rings.
    engine.setValue (ParameterId::talvActive, 1.0f, 0);
    // At least 1 MiB (1 << 20) is required, so the expected figure cannot be "0 MB", which the
    // label already shows.
    ASSERT_GE (SettingsOther::getCloudMemoryBytes (engine), size_t (1) << 20);

    // Shifting right by 20 divides by 1,048,576 and rounds down. For example, 3,500,000 bytes
    // shows as "3 MB".
    const auto expected = [&] { return juce::String ((int) (SettingsOther::getCloudMemoryBytes (engine) >> 20)) + " MB"; };
    // The expected text is recomputed on each poll, while the page's timer gets time to update the
    // label.
    EXPECT_TRUE (pumpUntil ([&] { return page.memoryLabel->getText() == expected(); }))
        << page.memoryLabel->getText() << " vs " << expected();
    // The figure covers at least the bytes the pool reports for its store.
    EXPECT_GE (SettingsOther::getCloudMemoryBytes (engine), engine.getPool().getStoreBytes());
}

// This builds a real editor and reaches the General page through the header's settings component.
TEST (GeneralPageInTheEditor, TooltipsOffRemovesTheEditorsTooltipWindow)
{
    GlissaroAudioProcessor processor;
    GlissaroAudioProcessorEditor editor (processor);
    auto& main = *editor.getMainComponent();
    ASSERT_NE (main.tooltipWindow, nullptr);

    // The settings component gets its owner and engine before attach(), in the same order the
    // fixture uses for the page.
    auto& settings = *main.headerComponent->settingsComponent;
    settings.owner = &settings;
    settings.engine = &processor.getEngine();
    settings.attach();
    // Tab 0 holds the General page. The cast fails, and the test stops, if it holds anything else.
    auto* page = dynamic_cast<SettingsOther*> (settings.tabbedComponent->getTabContentComponent (0));
    ASSERT_NE (page, nullptr);
    // Tooltips start switched on, so the tooltip window exists before the toggle.
    EXPECT_TRUE (page->showTooltipsButton->getToggleState());

    page->showTooltipsButton->setToggleState (false, juce::sendNotificationSync);
    // The window is expected to disappear only after message pumping, not within the synchronous
    // notification.
    EXPECT_TRUE (pumpUntil ([&] { return main.tooltipWindow == nullptr; }));
    page->showTooltipsButton->setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (pumpUntil ([&] { return main.tooltipWindow != nullptr; }));
}

// The processor and the page live in an inner scope, so they are destroyed before the store is
// read.
TEST (GeneralPageShutDown, ATuningLeftUnsavedIsStoredWhenThePreparedEngineShutsDown)
{
    {
        GlissaroAudioProcessor processor;
        processor.getEngine().prepare (44100.0, 64);
        SettingsOther page;
        page.owner = &page;
        page.engine = &processor.getEngine();
        page.attach();
        choose (*page.tuningBox, 4);
        choose (*page.rootBox, 8);
        // Choosing a tuning and a root writes nothing to the store at once.
        EXPECT_FALSE (SettingsStore().hasValue ("Tuning Table"));
        // The page detaches before it and the processor leave scope. Only after that do the checks
        // below expect the tuning and root to be stored.
        page.detach();
    }
    EXPECT_EQ (SettingsStore().getValue ("Tuning Table"), "3");
    EXPECT_EQ (SettingsStore().getValue ("Tuning Root"), "7");
}
}
