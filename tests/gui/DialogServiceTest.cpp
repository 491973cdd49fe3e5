// The dialog service: what the scripted service records, and the framework's
// on-screen boxes drawing with a look-and-feel of their own.

#include "platform/DialogService.h"
#include "support/MessagePump.h"
#include "support/Pixels.h"
#include "support/TestWindow.h"
#include "ui/widgets/MLookAndFeel.h"

#include <gtest/gtest.h>

namespace talvora::gui
{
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
    juce::AlertWindow* box = nullptr;
    ASSERT_TRUE (pumpUntil ([&]
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* w = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                box = w;
        return box != nullptr && box->isShowing();
    }));

    EXPECT_EQ (dynamic_cast<MLookAndFeel*> (&box->getLookAndFeel()), nullptr);
    EXPECT_NE (dynamic_cast<juce::LookAndFeel_V4*> (&box->getLookAndFeel()), nullptr);
    for (auto* child : box->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            EXPECT_EQ (&button->getLookAndFeel(), &box->getLookAndFeel()) << button->getButtonText();
        }

    saveSnapshot (box->createComponentSnapshot (box->getLocalBounds(), true, 1.0f), "question-box");

    pressKeyIn (*box, juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (pumpUntil ([&] { return answered; }));
    EXPECT_FALSE (confirmed);
    pumpPending();
    setDefaultLookAndFeel (nullptr);
}
}
