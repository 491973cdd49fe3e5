// The popup menu: shortcut markers, separators, headers, row heights, the
// chosen id or 0 in the callback, and the menu's own look-and-feel, driven
// through real menu windows.

#include "support/MessagePump.h"
#include "support/Pixels.h"
#include "support/TestWindow.h"
#include "ui/widgets/MDarkLookAndFeel.h"
#include "ui/widgets/MPopupMenu.h"

#include <gtest/gtest.h>

namespace talvora::gui
{
namespace
{
/** A target on the desktop, the menu shown below it, and every result the
    callback received. */
struct ShownMenu : ::testing::Test
{
    // Installed as the default in the constructor, so a menu with no look-and-feel of its own
    // draws with this one.
    MLookAndFeel lookAndFeel;
    juce::Component target;
    std::unique_ptr<TestWindow> window;
    // Every value the menu callback received, in order; 0 is recorded when the menu closes without
    // a choice.
    std::vector<int> results;

    ShownMenu()
    {
        setDefaultLookAndFeel (&lookAndFeel);
        target.setSize (120, 20);
        // The target is set to 120 by 20 before the window is built around it, so menus have a
        // fixed place to open below.
        window = std::make_unique<TestWindow> (target, juce::Point<int> (300, 200));
    }

    // Menus are dismissed and pending messages run before the window and the default look-and-feel
    // go, so no callback or open menu outlives them.
    ~ShownMenu() override
    {
        MPopupMenu::dismissAllActiveMenus();
        pumpPending();
        window.reset();
        setDefaultLookAndFeel (nullptr);
    }

    juce::Component* show (MPopupMenu& menu, MPopupMenu::Options options = {})
    {
        // The target is always added to the caller's options. The returned window may be null when
        // none appears, which is why the tests assert on it.
        menu.showMenuAsync (options.withTargetComponent (&target), [this] (int r) { results.push_back (r); });
        return waitForMenuWindow();
    }

    // True once at least one result has arrived; false if the wait in pumpUntil gives up first.
    bool waitForResult() { return pumpUntil ([this] { return ! results.empty(); }); }
};
}

// Checks how addItem splits its text at the "<end>" marker.
TEST (MPopupMenuItems, EndMarkerSplitsMainAndShortcutText)
{
    struct Row { const char* text; const char* main; const char* shortcut; };
    // The text splits at the first "<end>": the part before stays the item text, spaces included,
    // and the rest becomes the shortcut text with outer spaces trimmed. Text without the marker
    // has an empty shortcut; a leading marker leaves the item text empty.
    const Row rows[] = {
        { "Learn<end>CC 7", "Learn", "CC 7" },
        { "Word <end>   Ctrl+K  ", "Word ", "Ctrl+K" },     // the shortcut loses its spaces
        { "A<end> B <end> C", "A", "B <end> C" },            // split at the first marker only
        { "Plain text", "Plain text", "" },
        { "<end>only", "", "only" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        MPopupMenu menu;
        menu.addItem (7, row.text);
        juce::PopupMenu::MenuItemIterator it (menu.getMenu());
        ASSERT_TRUE (it.next());
        EXPECT_EQ (it.getItem().text, row.main);
        EXPECT_EQ (it.getItem().shortcutKeyDescription, row.shortcut);
        // The split must not change the item's id.
        EXPECT_EQ (it.getItem().itemID, 7);
    }
}

// Checks that a choice is reported once and closes the menu, and that Escape reports 0.
TEST_F (ShownMenu, ChosenItemIsReportedOnceAndEscapeGivesZero)
{
    MPopupMenu menu;
    menu.addItem (11, "First");
    menu.addItem (12, "Second");
    auto* menuWindow = show (menu, MPopupMenu::Options().withStandardItemHeight (20));
    ASSERT_NE (menuWindow, nullptr);

    const auto second = menuRows (*menuWindow)[1]->getScreenBounds().getCentre();
    moveOnScreen (*menuWindow, second);
    pumpFor (300);
    clickOnScreen (*menuWindow, second);
    // The callback fires asynchronously, so the test waits for it and then runs what is still
    // pending before checking for a second call.
    ASSERT_TRUE (waitForResult());
    pumpPending();
    EXPECT_EQ (results, std::vector<int> ({ 12 }));
    EXPECT_TRUE (findDesktopWindows ("menu").isEmpty());

    results.clear();
    // The same menu is shown again, this time with default options.
    menuWindow = show (menu);
    ASSERT_NE (menuWindow, nullptr);
    pressKeyIn (*menuWindow, juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (waitForResult());
    pumpPending();
    EXPECT_EQ (results, std::vector<int> ({ 0 }));
}

// Checks how separators are kept and how tall each row is drawn.
TEST_F (ShownMenu, TrailingSeparatorIsDroppedAndRowsTakeTheStandardHeight)
{
    MPopupMenu menu;
    menu.addItem (1, "One");
    menu.addSeparator();
    menu.addSeparator();    // never two in a row
    menu.addItem (2, "Two");
    menu.addSeparator();
    EXPECT_EQ (menu.getNumItems(), 2) << "separators are not counted";

    auto* menuWindow = show (menu, MPopupMenu::Options().withStandardItemHeight (20));
    ASSERT_NE (menuWindow, nullptr);
    const auto shown = menuRows (*menuWindow);
    // Of the three separators added only the one between the items is shown: the repeat is dropped
    // and the trailing one never appears.
    ASSERT_EQ (shown.size(), 3);
    EXPECT_EQ (shown[0]->getHeight(), 20);
    EXPECT_LT (shown[1]->getHeight(), 20) << "the separator between the items";
    EXPECT_EQ (shown[2]->getHeight(), 20);
}

// Checks that a section header is shown but never chosen.
TEST_F (ShownMenu, SectionHeaderIsShownButNeverChosen)
{
    MPopupMenu menu;
    menu.addSectionHeader ("Group");
    menu.addItem (5, "Group");
    auto* menuWindow = show (menu);
    ASSERT_NE (menuWindow, nullptr);
    const auto shown = menuRows (*menuWindow);
    ASSERT_EQ (shown.size(), 2);
    // The header row is one and a half times an item row, with integer halving; 20-high items
    // would give a 30-high header.
    EXPECT_EQ (shown[0]->getHeight(), shown[1]->getHeight() + shown[1]->getHeight() / 2);

    const auto header = shown[0]->getScreenBounds().getCentre();
    moveOnScreen (*menuWindow, header);
    pumpFor (300);
    // The click on the header gives no result and leaves the menu open.
    clickOnScreen (*menuWindow, header);
    pumpOneTurn();
    pumpPending();
    EXPECT_TRUE (results.empty());
    ASSERT_EQ (findDesktopWindows ("menu").size(), 1) << "still open";

    // dismissAllActiveMenus reports true when it closed something, and the callback then gets 0.
    // With nothing open the second call reports false.
    EXPECT_TRUE (MPopupMenu::dismissAllActiveMenus());
    ASSERT_TRUE (waitForResult());
    EXPECT_EQ (results, std::vector<int> ({ 0 }));
    pumpPending();
    EXPECT_FALSE (MPopupMenu::dismissAllActiveMenus());
}

// Checks that an empty menu opens no window and never calls its callback.
TEST_F (ShownMenu, EmptyMenuShowsNothingAndNeverCallsBack)
{
    auto called = std::make_shared<int> (0);
    std::weak_ptr<int> alive = called;
    {
        MPopupMenu menu;
        // The lambda holds the only other copy of the shared counter, and the menu is destroyed at
        // the end of this block right after the show request.
        menu.showMenuAsync (MPopupMenu::Options().withTargetComponent (&target), [called] (int) { ++*called; });
    }
    pumpOneTurn();
    EXPECT_TRUE (findDesktopWindows ("menu").isEmpty());
    EXPECT_EQ (*called, 0);
    called.reset();
    // Once the local pointer is reset the weak pointer has expired, so no copy of the callback is
    // still held anywhere.
    EXPECT_TRUE (alive.expired()) << "the callback was let go";
}

// Checks which look-and-feel a menu window draws with.
TEST_F (ShownMenu, MenuDrawsWithItsOwnLookAndFeel)
{
    MDarkLookAndFeel dark;
    struct Row { juce::LookAndFeel* lookAndFeel; juce::uint32 top, bottom; const char* name; };
    const Row rowsToShow[] = { { nullptr, 0xffdbdbdb, 0xffc5c5c5, "menu-window-light" },
                               { &dark, 0xff555555, 0xff3a3a3a, "menu-window-dark" } };
    for (const auto& row : rowsToShow)
    {
        SCOPED_TRACE (row.name);
        MPopupMenu menu;
        menu.setLookAndFeel (row.lookAndFeel);
        menu.addItem (1, "Alpha");
        menu.addItem (2, "Beta<end>B");
        auto* menuWindow = show (menu);
        ASSERT_NE (menuWindow, nullptr);
        // With no look-and-feel set on the menu, its window falls back to the fixture's default.
        EXPECT_EQ (&menuWindow->getLookAndFeel(), row.lookAndFeel != nullptr ? row.lookAndFeel : &lookAndFeel);

        const auto image = menuWindow->createComponentSnapshot (menuWindow->getLocalBounds(), true, 1.0f);
        saveSnapshot (image, row.name);
        const int middle = image.getWidth() / 2;
        // The middle pixels of the top and bottom rows are compared within a tolerance of 2
        // against the colours expected for each look-and-feel.
        EXPECT_TRUE (pixelIs (image, middle, 0, juce::Colour (row.top), 2));
        EXPECT_TRUE (pixelIs (image, middle, image.getHeight() - 1, juce::Colour (row.bottom), 2));

        MPopupMenu::dismissAllActiveMenus();
        pumpUntil ([] { return findDesktopWindows ("menu").isEmpty(); });
    }
}
}
