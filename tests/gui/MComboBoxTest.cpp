// The combo box: its images and caption, its notifications, keys, mouse and
// the list it opens (through real windows).

#include "support/MessagePump.h"
#include "support/Pixels.h"
#include "support/TestWindow.h"
#include "ui/editor/MainComponent.h"
#include "ui/widgets/MComboBox.h"
#include "ui/widgets/MPopupMenu.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace talvora::gui
{
namespace
{
// Listener that logs every change it hears, so a test can count calls, see the id in force at each
// call and compare call order across several listeners.
struct Recorder : MComboBox::Listener
{
    // One entry per call: the selected id at the moment of the call, as text, so a call made after
    // a later change still records the final id.
    juce::StringArray heard;
    juce::String tag;
    // When set, every listener sharing this array appends its tag, which gives the order in which
    // the box called them.
    juce::StringArray* shared = nullptr;
    // Runs after the id and tag are recorded, so it may act on the box from inside the callback,
    // even delete it.
    std::function<void()> onChange;

    void comboBoxChanged (MComboBox* box) override
    {
        heard.add (juce::String (box->getSelectedId()));
        if (shared != nullptr)
            shared->add (tag);
        if (onChange)
            onChange();
    }
};

// Adds entries "Item 1" to "Item <count>" with ids ten times their number; count 3 gives ids 10,
// 20 and 30.
void fill (MComboBox& box, int count)
{
    for (int i = 1; i <= count; ++i)
        box.addItem ("Item " + juce::String (i), i * 10);
}

// Installs its own look-and-feel as the default for each test that paints the box or opens its
// list.
struct WithLookAndFeel : ::testing::Test
{
    MLookAndFeel lookAndFeel;
    WithLookAndFeel() { setDefaultLookAndFeel (&lookAndFeel); }
    // Open lists are dismissed and pending messages run before the default look-and-feel is
    // cleared, because the member is destroyed right after this body and no menu should still be
    // drawing with it.
    ~WithLookAndFeel() override
    {
        MPopupMenu::dismissAllActiveMenus();
        pumpPending();
        setDefaultLookAndFeel (nullptr);
    }
};
}

TEST (MComboBoxItems, BadEntriesAreIgnoredAndSeparatorsOnlyGoBetweenItems)
{
    MComboBox box;
    box.addSeparator();             // nothing on an empty box
    // Both an empty text and id 0 are refused, so "Saw" is the first entry kept.
    box.addItem ("", 5);
    box.addItem ("Zero", 0);
    box.addItem ("Saw", 1);
    box.addSeparator();
    // The second separator in a row adds nothing, and neither separator is counted by getNumItems.
    box.addSeparator();
    box.addItem ("Noise", 2);
    box.addSeparator();             // pending only, never shown

    EXPECT_EQ (box.getNumItems(), 2);
    EXPECT_EQ (box.getItemText (0), "Saw");
    EXPECT_EQ (box.getItemText (1), "Noise");
    EXPECT_EQ (box.getItemForIndex (2), nullptr);

    // An id with no entry is not kept: the selection falls back to 0 and the caption empties.
    box.setSelectedId (77);
    EXPECT_EQ (box.getText(), "") << "an unknown id shows an empty caption";
    EXPECT_EQ (box.getSelectedId(), 0);
}

TEST_F (WithLookAndFeel, BackgroundImageFollowsNameAndWidth)
{
    struct Row { const char* name; int width, height; const char* image; };
    // Only a box named exactly "Tuning" gets the wide image, and only from width 200 up. "Preset"
    // gets the header image at any size. The lower-case "preset" gets the plain image, so the name
    // match is case-sensitive.
    const Row table[] = { { "Tuning", 200, 18, "dropdown_tuning_wide_png" },
                         { "Tuning", 199, 18, "dropdown_png" },
                         { "Preset", 120, 30, "dropdown_header_png" },
                         { "Preset", 300, 18, "dropdown_header_png" },
                         { "preset", 120, 18, "dropdown_png" } };
    for (const auto& row : table)
    {
        SCOPED_TRACE (juce::String (row.name) + " " + juce::String (row.width));
        MComboBox box;
        box.setName (row.name);
        box.setSize (row.width, row.height);
        // The caption is hidden so the snapshot holds only the background image.
        box.getCaption().setVisible (false);
        const auto painted = paintComponent (box);

        int size = 0;
        const char* data = BinaryData::getNamedResource (row.image, size);
        // The expected picture is the embedded image stretched over the whole box. Every fifth
        // column of every second row is compared within a tolerance of 1.
        juce::Image expected (juce::Image::ARGB, row.width, row.height, true);
        {
            juce::Graphics g (expected);
            g.drawImage (getEmbeddedImage (data, size), expected.getBounds().toFloat(),
                         juce::RectanglePlacement::stretchToFit);
        }
        for (int y = 0; y < row.height; y += 2)
            for (int x = 0; x < row.width; x += 5)
                ASSERT_TRUE (pixelIs (painted, x, y, expected.getPixelAt (x, y), 1));
    }
}

// Compares the caption's colour after three different orders of naming the box and adding it to a
// parent.
TEST_F (WithLookAndFeel, CaptionColourFollowsTheNameAtTheLastRebuild)
{
    juce::Component parent;
    struct Row { const char* when; juce::uint32 colour; float fontHeight; };
    // Naming the box in the constructor or before addAndMakeVisible gives white; renaming it after
    // it has joined gives black. So the colour is fixed when the box joins the parent and a later
    // name change leaves it.
    const Row rows[] = { { "constructed", 0xffffffff, 14.0f },
                         { "named before joining", 0xffffffff, 14.0f },
                         { "named after joining", 0xff000000, 14.0f } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.when);
        const juce::String when (row.when);
        MComboBox box (when == "constructed" ? "Preset" : "");
        if (when == "named before joining")
            box.setName ("Preset");
        parent.addAndMakeVisible (box);
        if (when == "named after joining")
            box.setName ("Preset");
        // The 240 by 30 box gives a caption at (1, 1, 236, 28): one pixel off the left and top,
        // four narrower and two lower than the box.
        box.setSize (240, 30);

        EXPECT_EQ (box.getCaption().findColour (juce::Label::textColourId), juce::Colour (row.colour));
        EXPECT_EQ (box.getCaption().getFont().getHeight(), row.fontHeight);
        EXPECT_TRUE (box.getCaption().getFont().isBold());
        EXPECT_EQ (box.getCaption().getBounds(), juce::Rectangle<int> (1, 1, 236, 28));
        parent.removeChildComponent (&box);
    }

    // An unnamed 72 by 18 box, never added to a parent, keeps black text and a 12-point font
    // instead of 14.
    MComboBox plain;
    plain.setSize (72, 18);
    EXPECT_EQ (plain.getCaption().findColour (juce::Label::textColourId), juce::Colours::black);
    EXPECT_EQ (plain.getCaption().getFont().getHeight(), 12.0f);
}

TEST (MComboBoxNotifications, OneAsynchronousCallPerTurnAndOnlyForChanges)
{
    struct Row
    {
        const char* name;
        std::function<void (MComboBox&)> action;
        int calls, selectedId;
        const char* text;
    };
    // The box starts on id 20 with no notification. The table pins that no call is made for
    // re-selecting 20 or for clear(), that two selections in one turn give a single call showing
    // the final id 30, and that setText with no matching entry drops the id to 0 but keeps the
    // typed caption.
    const Row rows[] = {
        { "same id again", [] (MComboBox& b) { b.setSelectedId (20); }, 0, 20, "Item 2" },
        { "two selections in one turn", [] (MComboBox& b) { b.setSelectedId (10); b.setSelectedId (30); }, 1, 30, "Item 3" },
        { "clear", [] (MComboBox& b) { b.clear(); }, 0, 0, "" },
        { "text without a match", [] (MComboBox& b) { b.setText ("Custom"); }, 1, 0, "Custom" },
        { "text of an entry", [] (MComboBox& b) { b.setText ("Item 3"); }, 1, 30, "Item 3" },
        { "without notification", [] (MComboBox& b) { b.setSelectedId (10, juce::dontSendNotification); }, 0, 10, "Item 1" },
        { "unknown id", [] (MComboBox& b) { b.setSelectedId (99); }, 1, 0, "" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        MComboBox box;
        fill (box, 3);
        box.setSelectedId (20, juce::dontSendNotification);
        Recorder recorder;
        box.addListener (&recorder);

        row.action (box);
        // No row may call the listener before the message loop runs, not even the rows that change
        // the id.
        EXPECT_TRUE (recorder.heard.isEmpty()) << "nothing before the loop turns";
        // Two turns are pumped so that a notification posted during the first turn still runs
        // before the count is checked.
        pumpOneTurn();
        pumpOneTurn();
        EXPECT_EQ (recorder.heard.size(), row.calls);
        EXPECT_EQ (box.getSelectedId(), row.selectedId);
        EXPECT_EQ (box.getText(), row.text);
        box.removeListener (&recorder);
    }
}

// Checks the call order with two listeners and a synchronous request.
TEST (MComboBoxNotifications, NewestListenerFirstAndSynchronousOnRequest)
{
    MComboBox box;
    fill (box, 2);
    juce::StringArray order;
    Recorder older, newer;
    older.tag = "older";
    newer.tag = "newer";
    older.shared = newer.shared = &order;
    box.addListener (&older);
    box.addListener (&newer);
    // A second add of the same listener is ignored; otherwise "newer" would appear twice in the
    // order.
    box.addListener (&newer);   // no duplicates

    // With sendNotificationSync both listeners have been called before setSelectedId returns, the
    // newest added first.
    box.setSelectedId (20, juce::sendNotificationSync);
    EXPECT_EQ (order, juce::StringArray ({ "newer", "older" }));
    pumpOneTurn();
    EXPECT_EQ (order.size(), 2) << "the synchronous call was the only one";
}

// Checks that the box, deleted by a listener during its notification, makes no further calls.
TEST (MComboBoxNotifications, BoxDeletedByAListenerStopsTheCalls)
{
    auto box = std::make_unique<MComboBox>();
    fill (*box, 2);
    Recorder deleter, last;
    deleter.onChange = [&] { box.reset(); };
    box->addListener (&last);
    // The deleter is added last, so under newest-first order it is called before the other
    // listener.
    box->addListener (&deleter);

    // After the deleter resets the box, the earlier listener is never called, and its empty log
    // proves the box stopped the loop over listeners.
    box->setSelectedId (10);
    pumpOneTurn();
    EXPECT_EQ (box, nullptr);
    EXPECT_EQ (deleter.heard.size(), 1);
    EXPECT_TRUE (last.heard.isEmpty());
}

TEST_F (WithLookAndFeel, ArrowKeysStepThroughEntriesWithoutWrapping)
{
    struct Row { int startId; juce::KeyPress key; int expectedId; int calls; };
    // Down and Right step to the next id, Up and Left to the previous one. Neither key moves past
    // the first or last entry, and Shift+Down does nothing; a step that leaves the id unchanged
    // makes no call.
    const Row rows[] = {
        { 20, juce::KeyPress (juce::KeyPress::downKey), 30, 1 },
        { 20, juce::KeyPress (juce::KeyPress::rightKey), 30, 1 },
        { 20, juce::KeyPress (juce::KeyPress::upKey), 10, 1 },
        { 20, juce::KeyPress (juce::KeyPress::leftKey), 10, 1 },
        { 30, juce::KeyPress (juce::KeyPress::downKey), 30, 0 },     // the last entry stays
        { 10, juce::KeyPress (juce::KeyPress::upKey), 10, 0 },       // the first entry stays
        { 20, juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0), 20, 0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.key.getTextDescription() + " from " + juce::String (row.startId));
        MComboBox box;
        fill (box, 3);
        // The trailing separator adds no row, so Down from 30 still has nothing to step to.
        box.addSeparator();
        box.setSelectedId (row.startId, juce::dontSendNotification);
        box.setSize (72, 18);
        Recorder recorder;
        box.addListener (&recorder);
        TestWindow window (box);

        window.pressKey (row.key);
        // Keyboard steps notify asynchronously, so one turn is pumped before counting calls.
        pumpOneTurn();
        EXPECT_EQ (box.getSelectedId(), row.expectedId);
        EXPECT_EQ (recorder.heard.size(), row.calls);
        box.removeListener (&recorder);
    }
}

// Checks row height and width of the list the box opens.
TEST_F (WithLookAndFeel, ListRowsFollowTheBoxHeightAndTheListIsAtLeastAsWide)
{
    struct Row { int height, rowHeight; };
    // Expected row heights: a 30-high box gives 20-high rows, a 10-high box gives 12, and a
    // 16-high box keeps 16.
    const Row table[] = { { 30, 20 }, { 10, 12 }, { 16, 16 } };
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.height);
        MComboBox box;
        fill (box, 3);
        box.setSelectedId (20, juce::dontSendNotification);
        box.setSize (150, row.height);
        TestWindow window (box, { 200, 100 });

        box.showPopup();
        auto* menu = waitForMenuWindow();
        ASSERT_NE (menu, nullptr);
        EXPECT_TRUE (box.isPopupActive());
        for (auto* r : menuRows (*menu))
            EXPECT_EQ (r->getHeight(), row.rowHeight);
        // The list must be no narrower than the 150-wide box. It may overlap the box's bottom edge
        // by one pixel but no more.
        EXPECT_GE (menu->getWidth(), 150);
        EXPECT_GE (menu->getY(), box.getScreenBounds().getBottom() - 1) << "opens below the box";

        MPopupMenu::dismissAllActiveMenus();
        // Each row waits for the list to close before the next box is made, so waitForMenuWindow
        // never finds the previous list.
        pumpUntil ([&] { return ! box.isPopupActive(); });
    }
}

// Checks that an empty box still opens a list, holding one disabled row.
TEST_F (WithLookAndFeel, EmptyBoxOffersOnlyNoChoices)
{
    MComboBox box;
    box.setSize (100, 18);
    Recorder recorder;
    box.addListener (&recorder);
    TestWindow window (box);

    box.showPopup();
    auto* menu = waitForMenuWindow();
    ASSERT_NE (menu, nullptr);
    const auto shown = menuRows (*menu);
    ASSERT_EQ (shown.size(), 1);
    EXPECT_EQ (menuRowText (*shown[0]), "(no choices)");

    // The pointer is moved onto the row and held for 300 ms before the click, so the row has seen
    // the hover before it is clicked.
    const auto centre = shown[0]->getScreenBounds().getCentre();
    moveOnScreen (*menu, centre);
    pumpFor (300);
    clickOnScreen (*menu, centre);
    pumpOneTurn();
    // Clicking the disabled "(no choices)" row neither closes the list nor chooses anything.
    EXPECT_EQ (findDesktopWindows ("menu").size(), 1) << "a disabled row is not chosen";
    MPopupMenu::dismissAllActiveMenus();
    pumpUntil ([&] { return ! box.isPopupActive(); });
    pumpOneTurn();
    // After the list is dismissed the listener has still heard nothing.
    EXPECT_TRUE (recorder.heard.isEmpty());
}

// Picks the second row twice through real clicks; the first pick moves the id from none to 20.
TEST_F (WithLookAndFeel, ChoosingSelectsOnceAndTheTickedEntryAgainNotifiesNothing)
{
    MComboBox box;
    fill (box, 3);
    box.setSize (120, 20);
    Recorder recorder;
    box.addListener (&recorder);
    TestWindow window (box);

    // In the second round the ticked entry is chosen again, so the log must still hold only the
    // single "20" from round one.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        // (60, 10) is the centre of the 120 by 20 box.
        window.click ({ 60, 10 });
        auto* menu = waitForMenuWindow();
        ASSERT_NE (menu, nullptr);
        const auto second = menuRows (*menu)[1]->getScreenBounds().getCentre();
        moveOnScreen (*menu, second);
        pumpFor (300);
        clickOnScreen (*menu, second);
        // The selection is only checked once the list has closed and one more turn has run the
        // asynchronous notification.
        ASSERT_TRUE (pumpUntil ([&] { return ! box.isPopupActive(); }));
        pumpOneTurn();
        EXPECT_EQ (box.getSelectedId(), 20);
        EXPECT_EQ (recorder.heard, juce::StringArray ({ "20" })) << "one call in both rounds";
    }
}

// Checks that the list opens only on a left click on an enabled box.
TEST_F (WithLookAndFeel, MouseOpensTheListOnlyForAnEnabledBoxAndTheLeftButton)
{
    struct Row { const char* name; bool enabled; juce::ModifierKeys button; bool opens; };
    const Row table[] = { { "left", true, juce::ModifierKeys::leftButtonModifier, true },
                         { "right", true, juce::ModifierKeys::rightButtonModifier, false },
                         { "disabled", false, juce::ModifierKeys::leftButtonModifier, false } };
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.name);
        MComboBox box;
        fill (box, 2);
        box.setSize (100, 18);
        box.setEnabled (row.enabled);
        TestWindow window (box);
        // (50, 9) is the middle of the 100 by 18 box. A right click or a click on a disabled box
        // must leave the list closed.
        window.click ({ 50, 9 }, row.button);
        pumpOneTurn();
        EXPECT_EQ (box.isPopupActive(), row.opens);
        MPopupMenu::dismissAllActiveMenus();
        pumpUntil ([&] { return ! box.isPopupActive(); });
    }
}

// Checks that wheel events over the box go to the parent and never change the selection.
TEST_F (WithLookAndFeel, WheelGoesToTheParentAndNeverSteps)
{
    struct Parent : juce::Component
    {
        int wheels = 0;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    } parent;
    MComboBox box;
    fill (box, 3);
    box.setSelectedId (20, juce::dontSendNotification);
    parent.setSize (200, 60);
    parent.addAndMakeVisible (box);
    // The box sits at (10, 10) in the parent, so the wheel point (50, 19) in the window lands 9
    // pixels down inside it.
    box.setBounds (10, 10, 100, 18);
    TestWindow window (parent);

    // Both directions reach the parent's mouseWheelMove, and the id stays 20.
    window.wheel ({ 50, 19 }, -0.5f);
    window.wheel ({ 50, 19 }, 0.5f);
    EXPECT_EQ (parent.wheels, 2);
    EXPECT_EQ (box.getSelectedId(), 20);
}

// Checks which look-and-feel the list of a box gets, by the box's name and by its parent.
TEST_F (WithLookAndFeel, PresetListUsesTheMainComponentsDarkLookAndFeel)
{
    struct Row { const char* name; bool insideMain; bool dark; };
    // Only a box named "Preset" inside a MainComponent gets the main component's darkLookAndFeel;
    // another name, or the same name under a plain parent, does not.
    const Row table[] = { { "Preset", true, true }, { "Model", true, false }, { "Preset", false, false } };
    for (const auto& row : table)
    {
        SCOPED_TRACE (juce::String (row.name) + (row.insideMain ? " in main" : " alone"));
        MainComponent main;
        juce::Component plainParent;
        // Both arms are cast to Component& so the conditional has one type; the MainComponent is
        // built in every row so its darkLookAndFeel can be compared even when the box is not
        // inside it.
        juce::Component& parent = row.insideMain ? static_cast<juce::Component&> (main) : plainParent;
        parent.setSize (400, 200);
        MComboBox box (row.name);
        fill (box, 3);
        parent.addAndMakeVisible (box);
        box.setBounds (20, 20, 240, 30);
        TestWindow window (parent);

        box.showPopup();
        auto* menu = waitForMenuWindow();
        ASSERT_NE (menu, nullptr);
        EXPECT_EQ (&menu->getLookAndFeel() == &main.darkLookAndFeel, row.dark);
        if (row.dark)
        {
            const auto image = menu->createComponentSnapshot (menu->getLocalBounds(), true, 1.0f);
            saveSnapshot (image, "preset-list-dark");
            // The dark list's top-middle pixel must match 0xff555555 within a tolerance of 2.
            EXPECT_TRUE (pixelIs (image, image.getWidth() / 2, 0, juce::Colour (0xff555555), 2));
        }
        MPopupMenu::dismissAllActiveMenus();
        pumpUntil ([&] { return ! box.isPopupActive(); });
    }
}

// Checks that deleting a box closes the list it opened.
TEST_F (WithLookAndFeel, DeletingABoxWithAnOpenListClosesTheList)
{
    auto box = std::make_unique<MComboBox>();
    fill (*box, 2);
    box->setSize (100, 18);
    {
        // The window is destroyed at the end of this block while the list is still open, so only
        // the box remains to be deleted.
        TestWindow window (*box);
        box->showPopup();
        ASSERT_NE (waitForMenuWindow(), nullptr);
    }
    box.reset();
    // Deleting the box must make every window titled "menu" leave the desktop.
    EXPECT_TRUE (pumpUntil ([] { return findDesktopWindows ("menu").isEmpty(); }));
    pumpOneTurn();
}
}
