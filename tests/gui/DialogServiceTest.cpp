// The dialog service: what the scripted service records, and the framework's
// on-screen boxes and file chooser drawing with a look-and-feel of their own.

#include "platform/DialogService.h"
#include "tests/support/TempFolder.h"
#include "support/MessagePump.h"
#include "support/Pixels.h"
#include "support/TestWindow.h"
#include "ui/widgets/MLookAndFeel.h"

#include <gtest/gtest.h>

namespace talvora::gui
{
namespace
{
/** Pumps messages until a top-level window of the type shows; null when none does. */
template <typename Window>
Window* waitForShownWindow()
{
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

/** The box draws with a LookAndFeel_V4 of its own, not the program's, and so
    does every text button in it; answers how many buttons it has. */
int expectOwnLookAndFeel (juce::Component& box)
{
    EXPECT_EQ (dynamic_cast<MLookAndFeel*> (&box.getLookAndFeel()), nullptr);
    EXPECT_NE (dynamic_cast<juce::LookAndFeel_V4*> (&box.getLookAndFeel()), nullptr);
    int buttons = 0;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
            {
                ++buttons;
                EXPECT_EQ (&button->getLookAndFeel(), &box.getLookAndFeel()) << button->getButtonText();
            }
            visit (*child);
        }
    };
    visit (box);
    return buttons;
}
}

TEST (ScriptedDialogs, RecordButtonsIconStartAndPatterns)
{
    ScriptedDialogService dialogs;
    dialogs.answers = { false };
    const juce::File start ("/tmp/start/Sound.tlv");
    bool answer = true;

    dialogs.showAlert ("Error", "Failed to load file.", {}, DialogService::Icon::warning);
    dialogs.showAlert ("About", "Talvora", {}, DialogService::Icon::none);
    dialogs.askQuestion ("Overwrite?", "The file exists.", "Overwrite", "Cancel", [&] (bool a) { answer = a; },
                         DialogService::Icon::warning);
    dialogs.chooseFileToOpen ("Open", start.getParentDirectory(), "*.tlv", {});
    dialogs.chooseFileToSave ("Save As", start, "*.tlv", true, {});

    ASSERT_EQ (dialogs.shown.size(), 5u);
    EXPECT_FALSE (answer);
    struct Row { const char* kind; juce::StringArray buttons; DialogService::Icon icon; };
    const Row rows[] = { { "alert", { "OK" }, DialogService::Icon::warning },
                         { "alert", { "OK" }, DialogService::Icon::none },
                         { "question", { "Overwrite", "Cancel" }, DialogService::Icon::warning } };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (dialogs.shown[i].kind, rows[i].kind) << i;
        EXPECT_EQ (dialogs.shown[i].buttons, rows[i].buttons) << i;
        EXPECT_EQ (dialogs.shown[i].icon, rows[i].icon) << i;
    }
    EXPECT_EQ (dialogs.shown[3].start, start.getParentDirectory());
    EXPECT_EQ (dialogs.shown[3].patterns, "*.tlv");
    EXPECT_FALSE (dialogs.shown[3].warnAboutOverwriting);
    EXPECT_EQ (dialogs.shown[4].kind, "save");
    EXPECT_EQ (dialogs.shown[4].start, start);
    EXPECT_TRUE (dialogs.shown[4].warnAboutOverwriting);
}

TEST (OnScreenDialogs, BoxDrawsWithItsOwnLookAndFeelNotTheProgramsRingButtons)
{
    MLookAndFeel lookAndFeel;
    setDefaultLookAndFeel (&lookAndFeel);
    DialogService::set (nullptr);

    bool answered = false, confirmed = true;
    DialogService::get().askQuestion ("Delete", "Delete the file?", "Delete", "Cancel",
                                      [&] (bool c) { answered = true; confirmed = c; });
    auto* box = waitForShownWindow<juce::AlertWindow>();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (expectOwnLookAndFeel (*box), 2);

    saveSnapshot (box->createComponentSnapshot (box->getLocalBounds(), true, 1.0f), "question-box");

    pressKeyIn (*box, juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (pumpUntil ([&] { return answered; }));
    EXPECT_FALSE (confirmed);
    pumpPending();
    setDefaultLookAndFeel (nullptr);
}

TEST (OnScreenDialogs, FileChooserBoxDrawsWithItsOwnLookAndFeelToo)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the platform's own chooser is shown";
    MLookAndFeel lookAndFeel;
    setDefaultLookAndFeel (&lookAndFeel);
    DialogService::set (nullptr);

    test::TempFolder scratch;
    scratch.touch ("Bass.tlv");
    bool chosen = false;
    juce::File result ("/not/cleared");
    DialogService::get().chooseFileToSave ("Save", scratch.folder.getChildFile ("Lead.tlv"), "*.tlv", true,
                                           [&] (juce::File f) { chosen = true; result = f; });
    auto* box = waitForShownWindow<juce::FileChooserDialogBox>();
    ASSERT_NE (box, nullptr);
    EXPECT_GE (expectOwnLookAndFeel (*box), 3) << "new folder, cancel and save";

    saveSnapshot (box->createComponentSnapshot (box->getLocalBounds(), true, 1.0f), "file-chooser-box");

    box->exitModalState (0);
    ASSERT_TRUE (pumpUntil ([&] { return chosen; }));
    EXPECT_EQ (result, juce::File());
    DialogService::set (nullptr);
    pumpPending();
    setDefaultLookAndFeel (nullptr);
}
}
