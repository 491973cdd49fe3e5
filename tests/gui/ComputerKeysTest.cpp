// Computer keys played with real X input (xdotool, with the X server's
// auto-repeat on) in both windows a musician plays in: the plug-in editor in a
// window of its own, as a host shows it, and the standalone program's main
// window. A held key is one note through its repeats, through a knob dragged
// or a button clicked meanwhile, and ends when another window takes the
// keyboard.

#include "app/MainAppWindow.h"
#include "app/TalvoraApplication.h"
#include "engine/GlissaroAudioProcessor.h"
#include "engine/parameters/ParameterId.h"
#include "engine/voices/VoiceManager.h"
#include "support/KeyRepeatMode.h"
#include "support/MessagePump.h"
#include "support/ProgramRun.h"
#include "support/TestWindow.h"
#include "ui/editor/GlissaroAudioProcessorEditor.h"
#include "ui/editor/HeaderComponent.h"
#include "ui/editor/KeyboardComponent.h"
#include "ui/editor/MainComponent.h"
#include "ui/widgets/KeyboardControl.h"
#include "ui/widgets/RotaryKnob.h"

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

/** The notes that reached the engine's keyboard state. */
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

juce::Point<int> screenCentreOf (juce::Component& c)
{
    return c.getScreenBounds().getCentre();
}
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

TEST_P (ComputerKeys, AKnobDraggedOrAButtonClickedWhileAKeyIsHeldLeavesTheNoteUntilTheRelease)
{
    // A repeat of the held key reaching the standalone window hands the focus
    // back to the keyboard, so with repeats on, whether the click still has the
    // focus when it is checked would depend on timing. The repeats themselves
    // are the first test's subject.
    const ScopedServerKeyRepeatOff noRepeats;
    auto& knob = *getMain().headerComponent->volumeKnob;
    auto& button = getMain().keyboardComponent->getPitchUpButton();
    const float volumeBefore = getEngine().getValue (ParameterId::mainVolume, 0);
    const auto k = screenCentreOf (knob);
    const auto b = screenCentreOf (button);
    struct Touch { const char* what; juce::StringArray input; std::function<bool()> done; };
    const Touch touches[] = {
        { "knob drag",
          { "mousemove", juce::String (k.x), juce::String (k.y), "mousedown", "1",
            "mousemove", juce::String (k.x), juce::String (k.y - 30), "mouseup", "1" },
          [&] { return getEngine().getValue (ParameterId::mainVolume, 0) != volumeBefore
                       && ! juce::Desktop::getInstance().getMainMouseSource().isDragging(); } },
        { "button click",
          { "mousemove", juce::String (b.x), juce::String (b.y), "click", "1" },
          [&] { return getEngine().pitchWheel.load() == 16383; } },
    };
    for (const auto& touch : touches)
    {
        SCOPED_TRACE (touch.what);
        notes.ons = notes.offs = 0;
        holdA();
        xdotool (touch.input);
        ASSERT_TRUE (playUntil (touch.done));
        EXPECT_FALSE (keyboard->hasKeyboardFocus (false)) << "the click took the focus inside the window";
        keyboard->timerCallback(); // the keyboard's look at whether its window still has the keyboard
        block();
        EXPECT_EQ (notes.offs, 0) << "the note sounds on";

        releaseA();
        ASSERT_TRUE (playUntil ([&] { return notes.offs == 1; }));
        EXPECT_EQ (notes.ons, 1);
        keyboard->grabKeyboardFocus();
    }
}

TEST_P (ComputerKeys, AnotherWindowTakingTheKeyboardEndsTheNoteAtOnce)
{
    holdA();
    juce::Component other;
    other.setSize (100, 100);
    TestWindow otherWindow (other, { 600, 600 }); // takes the X input focus
    ASSERT_TRUE (playUntil ([&] { return notes.offs == 1; })) << "the note ended with the key still down";

    releaseA();
    pumpPending();
    block();
    EXPECT_EQ (notes.ons, 1);
    EXPECT_EQ (notes.offs, 1);
}

INSTANTIATE_TEST_SUITE_P (BothWindows, ComputerKeys, ::testing::Values (Kind::pluginEditor, Kind::standalone),
                          [] (const auto& testInfo) { return testInfo.param == Kind::standalone ? "Standalone" : "PluginEditor"; });
}
