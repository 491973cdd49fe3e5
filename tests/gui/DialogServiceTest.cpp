// The dialog service: what the scripted service records; the on-screen boxes
// and file chooser drawing with a look-and-feel of their own, silent, with
// their icon inside; and a box that goes with its owner.

#include "platform/DialogService.h"
#include "tests/support/TempFolder.h"
#include "support/MessagePump.h"
#include "support/Pixels.h"
#include "support/TestWindow.h"
#include "ui/widgets/MLookAndFeel.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace talvora::gui
{
namespace
{
/** Pumps messages until a top-level window of the type shows; null when none does. */
template <typename Window>
Window* waitForShownWindow()
{
    // The predicate scans every desktop component and keeps the last one of the requested type,
    // and stops pumping once that window is showing.
    Window* shown = nullptr;
    pumpUntil ([&]
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* w = dynamic_cast<Window*> (desktop.getComponent (i)))
                shown = w;
        return shown != nullptr && shown->isShowing();
    });
    return shown;
}

/** The first child of the type anywhere below the parent. */
template <typename Child>
Child* findChild (juce::Component& parent)
{
    // The same pre-order search as findKnob: a direct child of the type is returned before
    // anything deeper below it.
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Child*> (child))
            return found;
        if (auto* below = findChild<Child> (*child))
            return below;
    }
    return nullptr;
}

/** The box draws with a LookAndFeel_V4 of its own, not the program's, and so
    does every text button in it; answers how many buttons it has. */
int expectOwnLookAndFeel (juce::Component& box)
{
    // The box must not draw with the program's MLookAndFeel, yet must still have a LookAndFeel_V4.
    EXPECT_EQ (dynamic_cast<MLookAndFeel*> (&box.getLookAndFeel()), nullptr);
    EXPECT_NE (dynamic_cast<juce::LookAndFeel_V4*> (&box.getLookAndFeel()), nullptr);
    int buttons = 0;
    // Held in a std::function so the lambda can call itself for each child's children.
    std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
            {
                ++buttons;
                // Each text button must resolve to the very same look-and-feel object as its box,
                // not merely one of the same type.
                EXPECT_EQ (&button->getLookAndFeel(), &box.getLookAndFeel()) << button->getButtonText();
            }
            visit (*child);
        }
    };
    visit (box);
    // The count goes back to the caller, who compares it with the buttons expected: one for an
    // alert, two for a question, at least three for the file chooser.
    return buttons;
}
}

TEST (ScriptedDialogs, RecordButtonsIconStartAndPatterns)
{
    // The scripted service records each request in shown, in call order, and answers questions
    // from answers; the one question here gets false.
    ScriptedDialogService dialogs;
    dialogs.answers = { false };
    const juce::File start ("/tmp/start/Sound.tlv");
    bool answer = true;

    // Five requests in order: two alerts, a question, an open chooser and a save chooser, recorded
    // at indices 0 to 4.
    dialogs.showAlert (nullptr, "Error", "Failed to load file.", {}, DialogService::Icon::warning);
    dialogs.showAlert (nullptr, "About", "Talvora", {}, DialogService::Icon::none);
    dialogs.askQuestion (nullptr, "Overwrite?", "The file exists.", "Overwrite", "Cancel", [&] (bool a) { answer = a; },
                         DialogService::Icon::warning);
    dialogs.chooseFileToOpen (nullptr, "Open", start.getParentDirectory(), "*.tlv", {});
    dialogs.chooseFileToSave (nullptr, "Save As", start, "*.tlv", true, {});

    ASSERT_EQ (dialogs.shown.size(), 5u);
    // The question's callback has already run with the scripted false, replacing the starting
    // true.
    EXPECT_FALSE (answer);
    struct Row { const char* kind; juce::StringArray buttons; DialogService::Icon icon; };
    const Row rows[] = { { "alert", { "OK" }, DialogService::Icon::warning },
                         { "alert", { "OK" }, DialogService::Icon::none },
                         { "question", { "Overwrite", "Cancel" }, DialogService::Icon::warning } };
    // The first three records are boxes: an alert records the single button "OK", a question its
    // two button texts, and each its icon.
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (dialogs.shown[i].kind, rows[i].kind) << i;
        EXPECT_EQ (dialogs.shown[i].buttons, rows[i].buttons) << i;
        EXPECT_EQ (dialogs.shown[i].icon, rows[i].icon) << i;
    }
    // The open chooser records the folder it was given as its start and no overwrite warning; the
    // save chooser records the file and the true it was passed.
    EXPECT_EQ (dialogs.shown[3].start, start.getParentDirectory());
    EXPECT_EQ (dialogs.shown[3].patterns, "*.tlv");
    EXPECT_FALSE (dialogs.shown[3].warnAboutOverwriting);
    EXPECT_EQ (dialogs.shown[4].kind, "save");
    EXPECT_EQ (dialogs.shown[4].start, start);
    EXPECT_TRUE (dialogs.shown[4].warnAboutOverwriting);
}

TEST (OnScreenDialogs, EveryBoxKindDrawsItsIconInsideWithItsOwnLookAndFeelAndStaysSilent)
{
    MLookAndFeel lookAndFeel;
    // The program's look-and-feel becomes the default so the test can show that boxes do not pick
    // it up.
    setDefaultLookAndFeel (&lookAndFeel);
    DialogService::set (nullptr);
    juce::Component elsewhere;
    elsewhere.setSize (200, 100);
    // A second window at the screen origin, clicked later while a box is modal.
    TestWindow other (elsewhere, { 0, 0 });

    // The framework draws the warning sign in pale red: clearly more red than green and blue.
    const auto iconPixel = [] (juce::Colour c) { return c.getRed() > c.getGreen() + 40 && c.getRed() > c.getBlue() + 40; };
    using Icon = DialogService::Icon;
    struct Row { const char* name; bool question; Icon icon; };
    const Row rows[] = {
        { "alert-warning", false, Icon::warning }, { "alert-plain", false, Icon::none },
        { "question-warning", true, Icon::warning }, { "question-plain", true, Icon::none },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        bool answered = false, confirmed = true;
        if (row.question)
            DialogService::get().askQuestion (nullptr, "File already exists", "There's already a file called: /tmp/Bass.tlv"
                                              "\n\nAre you sure you want to overwrite it?", "Overwrite", "Cancel",
                                              [&] (bool c) { answered = true; confirmed = c; }, row.icon);
        else
            DialogService::get().showAlert (nullptr, "Error", "Failed to load file.", [&] { answered = true; }, row.icon);
        auto* box = waitForShownWindow<juce::AlertWindow>();
        ASSERT_NE (box, nullptr);
        // One button for an alert, two for a question.
        EXPECT_EQ (expectOwnLookAndFeel (*box), row.question ? 2 : 1);

        const auto image = box->createComponentSnapshot (box->getLocalBounds(), true, 1.0f);
        saveSnapshot (image, juce::String ("box-") + row.name);
        // The rectangle covering every icon-coloured pixel in the snapshot; empty when none match,
        // which is what a box without an icon must give.
        const auto icon = boundsOfPixels (image, image.getBounds(), iconPixel);
        if (row.icon == Icon::warning)
        {
            // Whole, clear of the edges, and left of the text.
            EXPECT_GE (icon.getHeight(), 32) << icon.toString();
            // reduced (8) leaves an 8-pixel margin on every side, and the icon must fit wholly
            // inside it, so no edge clips it.
            EXPECT_TRUE (image.getBounds().reduced (8).contains (icon)) << icon.toString() << " in " << image.getBounds().toString();
            // The icon must end within 80 pixels of the box's left edge, which keeps it left of
            // the text.
            EXPECT_LE (icon.getRight(), 80) << icon.toString();
        }
        else
        {
            EXPECT_TRUE (icon.isEmpty()) << icon.toString();
        }

        // A click on another window while the box is up brings the box forward without a bell on standard output.
        std::ostringstream heard;
        // std::cout writes into the string stream only for the click, so a bell character written
        // there can be found; the old buffer goes back straight after.
        auto* previous = std::cout.rdbuf (heard.rdbuf());
        other.click ({ 50, 50 });
        std::cout.rdbuf (previous);
        EXPECT_EQ (heard.str().find ('\a'), std::string::npos);
        // The click on the other window must not end the box's modal state.
        EXPECT_TRUE (box->isCurrentlyModal());

        // Escape dismisses the box; the wait ends only when its callback has run.
        pressKeyIn (*box, juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_TRUE (pumpUntil ([&] { return answered; }));
        // Only questions check the answer; confirmed starts true, so the check passes only if the
        // callback set it to false.
        EXPECT_FALSE (row.question && confirmed);
        // Pumped so the dismissed box is gone before the next row waits for a new one.
        pumpPending();
    }
    // The default is cleared before lookAndFeel goes out of scope, so nothing draws with it
    // afterwards.
    setDefaultLookAndFeel (nullptr);
}

TEST (OnScreenDialogs, ABoxGoesWithItsOwnerUnansweredWhileAnotherOwnersStays)
{
    DialogService::set (nullptr);
    auto owner = std::make_unique<juce::Component>();
    juce::Component otherOwner;
    int answers = 0;
    // The alert belongs to owner and the question to otherOwner; after the pump both are modal at
    // once.
    DialogService::get().showAlert (owner.get(), "Mine", "Goes with its owner.", [&] { ++answers; });
    DialogService::get().askQuestion (&otherOwner, "Theirs", "Stays.", "Yes", "No", [&] (bool) { ++answers; });
    pumpPending();
    ASSERT_EQ (juce::Component::getNumCurrentlyModalComponents(), 2);

    // Deleting owner takes its alert down at once: the modal count drops to one without any
    // pumping.
    owner.reset();
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 1);
    auto* left = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (left, nullptr);
    EXPECT_EQ (left->getName(), "Theirs");
    pumpPending();
    // The alert's callback is not called when its owner goes, even after pumping.
    EXPECT_EQ (answers, 0) << "nothing is left to act on the answer";

    // Escape on the remaining question runs its callback exactly once.
    pressKeyIn (*left, juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (pumpUntil ([&] { return answers == 1; }));
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST (OnScreenDialogs, FileChooserBoxDrawsWithItsOwnLookAndFeelToo)
{
    // With the platform's own chooser, no FileChooserDialogBox component exists to inspect.
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the platform's own chooser is shown";
    MLookAndFeel lookAndFeel;
    setDefaultLookAndFeel (&lookAndFeel);
    DialogService::set (nullptr);

    test::TempFolder scratch;
    scratch.touch ("Bass.tlv");
    bool chosen = false;
    // result starts as a non-empty file, so finding juce::File() later shows the callback set it.
    juce::File result ("/not/cleared");
    DialogService::get().chooseFileToSave (nullptr, "Save", scratch.folder.getChildFile ("Lead.tlv"), "*.tlv", true,
                                           [&] (juce::File f) { chosen = true; result = f; });
    auto* box = waitForShownWindow<juce::FileChooserDialogBox>();
    ASSERT_NE (box, nullptr);
    // At least three text buttons: new folder, cancel and save.
    EXPECT_GE (expectOwnLookAndFeel (*box), 3) << "new folder, cancel and save";

    // Every caption, and the size and date of a listed file, read against what is behind them.
    auto* list = findChild<juce::FileListComponent> (*box);
    ASSERT_NE (list, nullptr);
    // The directory is listed in the background; the wait ends once the list has at least one row,
    // which Bass.tlv provides.
    ASSERT_TRUE (pumpUntil ([&] { return list->getModel() != nullptr && list->getModel()->getNumRows() > 0; }));
    box->repaint();
    const auto image = box->createComponentSnapshot (box->getLocalBounds(), true, 1.0f);
    saveSnapshot (image, "file-chooser-box");
    std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->isShowing()
                                                                  && label->getText().isNotEmpty())
            {
                // Each visible label with text is mapped into box coordinates and must read at a
                // contrast of at least 4.5 against the snapshot behind it.
                EXPECT_GE (textContrast (image, box->getLocalArea (label, label->getLocalBounds())), 4.5)
                    << label->getText();
            }
            visit (*child);
        }
    };
    visit (*box);
    // The title is looked for in the top 40 pixels of the box.
    EXPECT_GE (textContrast (image, { 0, 0, box->getWidth(), 40 }), 4.5) << "the title";
    const auto row = list->getRowPosition (0, true);
    ASSERT_GT (row.getWidth(), 450) << "wide enough for the size and date";
    // The size column starts at 70% of the row width and the date column at 80%; for a 500-pixel
    // row sizeX is 350 and dateX 400, giving a size column 42 wide and a date column 92 wide, each
    // stopping 8 pixels short.
    const int sizeX = juce::roundToInt ((float) row.getWidth() * 0.7f), dateX = juce::roundToInt ((float) row.getWidth() * 0.8f);
    // Each column is shifted by the row's position inside the list, then mapped from list to box
    // coordinates.
    for (auto column : { juce::Rectangle<int> (sizeX, 0, dateX - sizeX - 8, row.getHeight()),
                         juce::Rectangle<int> (dateX, 0, row.getWidth() - 8 - dateX, row.getHeight()) })
        EXPECT_GE (textContrast (image, box->getLocalArea (list, column + row.getPosition())), 4.5)
            << column.toString();

    // Ending the modal state with 0 cancels the chooser, and its callback gets an empty file.
    box->exitModalState (0);
    ASSERT_TRUE (pumpUntil ([&] { return chosen; }));
    EXPECT_EQ (result, juce::File());
    DialogService::set (nullptr);
    pumpPending();
    setDefaultLookAndFeel (nullptr);
}

TEST (OnScreenDialogs, AFileChoosersOwnQuestionGoesWithTheChoosersOwner)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the platform's own chooser is shown";
    DialogService::set (nullptr);
    test::TempFolder scratch;
    scratch.touch ("Bass.tlv");
    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
    auto owner = std::make_unique<juce::Component>();
    bool chosen = false;
    // Starting on the existing Bass.tlv with overwrite warnings on means pressing Save makes the
    // chooser ask before saving.
    DialogService::get().chooseFileToSave (owner.get(), "Save", scratch.folder.getChildFile ("Bass.tlv"), "*.tlv", true,
                                           [&] (juce::File) { chosen = true; });
    auto* box = waitForShownWindow<juce::FileChooserDialogBox>();
    ASSERT_NE (box, nullptr);

    // Saving over the existing file: the chooser asks first, in a box of its own.
    juce::Button* save = nullptr;
    std::function<void (juce::Component&)> find = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            // The last button in the tree whose text is exactly "Save" is kept.
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Save")
                save = button;
            find (*child);
        }
    };
    find (*box);
    ASSERT_NE (save, nullptr);
    save->triggerClick();
    // The second modal component is the chooser's overwrite question, shown on top of the chooser.
    ASSERT_TRUE (pumpUntil ([] { return juce::Component::getNumCurrentlyModalComponents() == 2; }));

    // Deleting the owner closes the question and the chooser at once and leaves no window behind.
    owner.reset();
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore) << "nothing left on screen";
    pumpPending();
    // Neither answer reached the chooser's callback.
    EXPECT_FALSE (chosen);
}
}
