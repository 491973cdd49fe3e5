// Computer keys played with real X input (xdotool, with the X server's
// auto-repeat on) in both windows a musician plays in: the plug-in editor in a
// window of its own, as a host shows it, and the standalone program's main
// window. A held key is one note through its repeats.

#include "app/MainAppWindow.h"
#include "app/TalvoraApplication.h"
#include "engine/GlissaroAudioProcessor.h"
#include "engine/VoiceManager.h"
#include "support/KeyRepeatMode.h"
#include "support/MessagePump.h"
#include "support/ProgramRun.h"
#include "support/TestWindow.h"
#include "ui/editor/GlissaroAudioProcessorEditor.h"
#include "ui/editor/KeyboardComponent.h"
#include "ui/editor/MainComponent.h"
#include "ui/widgets/KeyboardControl.h"

#include <gtest/gtest.h>

namespace talvora::gui
{
namespace
{
/** The editor in a window on the X display, its engine played block by
    block by the test. */
struct PlayedWindow
{
    virtual ~PlayedWindow() = default;
    virtual GlissaroAudioProcessor& getProcessor() = 0;
    virtual MainComponent& getMain() = 0;
};

/** The plug-in editor in a window of its own, as a host shows it. */
struct PluginEditorWindow : PlayedWindow
{
    GlissaroAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditor() };
    TestWindow window { *editor };

    GlissaroAudioProcessor& getProcessor() override { return processor; }
    MainComponent& getMain() override { return *dynamic_cast<GlissaroAudioProcessorEditor&> (*editor).getMainComponent(); }
};

/** The standalone program's main window, started as the framework starts it. */
struct StandaloneWindow : PlayedWindow
{
    TalvoraApplication app;

    StandaloneWindow()
    {
        app.initialise ({});
        // The test plays the engine itself, whatever sound card the machine has.
        app.getEngine()->deviceManager->closeAudioDevice();
        auto& peer = *app.mainWindow->getPeer();
        peer.grabFocus();
        EXPECT_TRUE (pumpUntil ([&peer] { return peer.isFocused(); }));
    }

    ~StandaloneWindow() override
    {
        app.shutdown();
        pumpPending();
    }

    GlissaroAudioProcessor& getProcessor() override { return *app.mainWindow->processor; }
    MainComponent& getMain() override { return *app.mainWindow->getMainComponent(); }
};

/** What reached the engine's keyboard state, and the most voices that sounded at once. */
struct NoteCount : juce::MidiKeyboardState::Listener
{
    int ons = 0, offs = 0;
    void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override { ++ons; }
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override { ++offs; }
};

/** Counts the presses that reach the keyboard, auto-repeats included. */
struct PressCount : juce::KeyListener
{
    int presses = 0;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override { ++presses; return false; }
};

void xdotool (const juce::StringArray& arguments)
{
    juce::StringArray command ("xdotool");
    command.addArray (arguments);
    ASSERT_EQ (test::runProgram (command).exitCode, 0) << command.joinIntoString (" ");
}

enum class Kind { pluginEditor, standalone };

struct ComputerKeys : ::testing::TestWithParam<Kind>
{
    std::unique_ptr<PlayedWindow> played;
    KeyboardControl* keyboard = nullptr;
    NoteCount notes;
    int mostVoices = 0;

    ComputerKeys()
    {
        if (GetParam() == Kind::standalone)
            played = std::make_unique<StandaloneWindow>();
        else
            played = std::make_unique<PluginEditorWindow>();
        getProcessor().prepareToPlay (44100.0, 512);
        getEngine().keyboardState.addListener (&notes);
        keyboard = getMain().keyboardComponent->getKeyboardControl();
        // The computer keys are the standalone program's; this test program maps them as it does.
        keyboard->mapComputerKeys();
        keyboard->grabKeyboardFocus();
        pumpPending();
    }

    ~ComputerKeys() override
    {
        xdotool ({ "keyup", "a" });
        pumpPending();
        getEngine().keyboardState.removeListener (&notes);
    }

    GlissaroAudioProcessor& getProcessor() { return played->getProcessor(); }
    MEngine& getEngine() { return getProcessor().getEngine(); }
    MainComponent& getMain() { return played->getMain(); }

    /** One audio block; keeps the most voices heard sounding at once. */
    void block()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        getProcessor().processBlock (buffer, midi);
        mostVoices = juce::jmax (mostVoices, getEngine().getVoiceManager().getNumSoundingVoices());
    }

    /** Plays blocks while the loop runs until the condition holds. */
    bool playUntil (const std::function<bool()>& condition)
    {
        return pumpUntil ([&] { block(); return condition(); });
    }

    void holdA()
    {
        xdotool ({ "keydown", "a" });
        ASSERT_TRUE (playUntil ([this] { return notes.ons == 1; }));
    }

    void releaseA()
    {
        xdotool ({ "keyup", "a" });
    }
};

}

TEST_P (ComputerKeys, AHeldKeyIsOneNoteThroughItsRepeatsAndEndsAtItsRelease)
{
    PressCount repeats;
    keyboard->addKeyListener (&repeats);
    EXPECT_TRUE (displayRepeatsHeldKeysAsPressesOnly())
        << "X sends a repeat as a release and a press, which a busy program takes for a real release";

    holdA();
    // Three seconds of holding: the first press, a pause, then 25 repeats a second.
    ASSERT_TRUE (playUntil ([&] { return repeats.presses >= 60; }));
    EXPECT_EQ (notes.ons, 1);
    EXPECT_EQ (notes.offs, 0);
    EXPECT_EQ (mostVoices, 1);

    releaseA();
    ASSERT_TRUE (playUntil ([&] { return notes.offs == 1; }));
    EXPECT_EQ (notes.ons, 1);
    keyboard->removeKeyListener (&repeats);
}

INSTANTIATE_TEST_SUITE_P (BothWindows, ComputerKeys, ::testing::Values (Kind::pluginEditor, Kind::standalone),
                          [] (const auto& info) { return info.param == Kind::standalone ? "Standalone" : "PluginEditor"; });
}
