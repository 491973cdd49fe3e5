// The snapshot tool opens the real editor and a live gallery: window sizes
// for the layout flags, the component tree, and a knob dragged with xdotool
// whose change reaches a saved state that the offline renderer hears.

#include "engine/persistence/ContentFolders.h"
#include "engine/GlissaroAudioProcessor.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <csignal>

namespace talvora::gui
{
namespace
{
using Run = test::ProgramRun;

Run runTool (const juce::StringArray& command)
{
    return test::runProgram (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr, 120000);
}

/** The first node (depth first) whose property has the value. */
juce::var findNode (const juce::var& node, const juce::Identifier& property, const juce::String& value)
{
    if (node[property].toString() == value)
        return node;
    if (auto* children = node["children"].getArray())
        for (const auto& child : *children)
            if (auto found = findNode (child, property, value); ! found.isVoid())
                return found;
    return {};
}

juce::Rectangle<int> boundsOf (const juce::var& node)
{
    const auto& b = node["bounds"];
    return { (int) b[0], (int) b[1], (int) b[2], (int) b[3] };
}

/** RMS level in dB of both channels from `from` seconds to the end. */
double levelFrom (const juce::File& wav, double from)
{
    auto stream = wav.createInputStream();
    if (stream == nullptr)
        return 1000.0;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream.release(), true));
    if (reader == nullptr)
        return 1000.0;
    const auto start = (juce::int64) (from * reader->sampleRate);
    const int length = (int) (reader->lengthInSamples - start);
    juce::AudioBuffer<float> audio ((int) reader->numChannels, length);
    reader->read (&audio, 0, length, start, true, true);
    double sum = 0.0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < length; ++i)
            sum += (double) audio.getSample (ch, i) * audio.getSample (ch, i);
    return 10.0 * std::log10 (sum / (length * audio.getNumChannels()) + 1.0e-30);
}

/** The snapshot tool's editor window, up until stop(); what it printed. */
struct EditorWindow
{
    juce::ChildProcess process;
    int pid = 0;

    /** Starts the window with the arguments and waits for "ready". */
    bool start (const juce::StringArray& arguments);
    /** Asks the tool to quit (it saves its state first) and returns all it printed. */
    juce::String stop()
    {
        ::kill (pid, SIGTERM);
        auto rest = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        return rest;
    }
};

/** Runs xdotool with the arguments; true when it succeeded. */
bool xdotool (const juce::StringArray& arguments)
{
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);
    return runTool (command).exitCode == 0;
}

/** Polls until a window with exactly this name shows (or stops showing). */
bool windowShows (const juce::String& name, bool shown)
{
    for (int i = 0; i < 100; ++i)
    {
        if ((runTool ({ "xdotool", "search", "--onlyvisible", "--name", "^" + name + "$" }).output.trim().isNotEmpty()) == shown)
            return true;
        juce::Thread::sleep (100);
    }
    return false;
}

const juce::String snapshotTool = TALVORA_SNAPSHOT_TOOL;

bool EditorWindow::start (const juce::StringArray& arguments)
{
    juce::StringArray command { "bash", "-c", "\"$0\" --window --editor \"$@\" & echo $!; wait", snapshotTool };
    command.addArray (arguments);
    if (! process.start (command))
        return false;
    // One byte at a time: the read waits until its whole buffer is filled.
    juce::String shown;
    char byte = 0;
    while (! shown.contains ("ready") && process.readProcessOutput (&byte, 1) == 1)
        shown += juce::String::charToString ((juce::juce_wchar) (unsigned char) byte);
    pid = shown.upToFirstOccurrenceOf ("\n", false, false).getIntValue();
    return shown.contains ("ready");
}
const juce::String renderTool = TALVORA_RENDER_TOOL;
}

TEST (SnapshotTool, EditorWindowFollowsTheLayoutFlags)
{
    test::TempFolder temp;
    struct Row { juce::StringArray flags; const char* size; int keyboardTop; };
    const Row rows[] = { { {}, "980x711", 619 },
                         { { "--hide-keyboard" }, "980x619", 619 },
                         { { "--hide-sections" }, "980x182", 90 },
                         { { "--hide-keyboard", "--hide-sections" }, "980x90", 90 } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.size);
        const auto tree = temp.folder.getChildFile ("tree.json");
        juce::StringArray command { snapshotTool, "--editor", temp.folder.getChildFile ("editor.png").getFullPathName(),
                                    "--tree", tree.getFullPathName() };
        command.addArray (row.flags);
        const auto run = runTool (command);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (run.output.trim(), row.size);

        const auto root = juce::JSON::parse (tree);
        EXPECT_EQ (root["class"].toString(), "talvora::GlissaroAudioProcessorEditor");
        EXPECT_EQ (juce::String (boundsOf (root).getWidth()) + "x" + juce::String (boundsOf (root).getHeight()), row.size);
        EXPECT_EQ (boundsOf (findNode (root, "class", "talvora::KeyboardComponent")).getY(), row.keyboardTop);
        EXPECT_EQ (boundsOf (findNode (root, "class", "talvora::MainComponent")), juce::Rectangle<int> (0, 0, 980, 712));
    }
}

TEST (SnapshotTool, KnobDraggedToTheBottomIsHeardInTheSavedState)
{
    test::TempFolder temp;
    const auto path = [&] (const char* name) { return temp.folder.getChildFile (name).getFullPathName(); };

    // Where the "Main Volume" knob lies in the gallery.
    auto run = runTool ({ snapshotTool, "--gallery", path ("gallery.png"), "--tree", path ("layout.json") });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto knob = boundsOf (findNode (juce::JSON::parse (juce::File (path ("layout.json"))), "id", "Main Volume"));
    ASSERT_FALSE (knob.isEmpty());

    // The window opens at (100, 100); the tool's pid comes first, then "ready".
    juce::ChildProcess window;
    ASSERT_TRUE (window.start (juce::StringArray { "bash", "-c", "\"$0\" --window --gallery --tree \"$1\" --save-state \"$2\" & echo $!; wait",
                                                   snapshotTool, path ("window.json"), path ("edited.tlv") }));
    // One byte at a time: the read waits until its whole buffer is filled.
    juce::String printed;
    char byte = 0;
    while (! printed.contains ("ready") && window.readProcessOutput (&byte, 1) == 1)
        printed += juce::String::charToString ((juce::juce_wchar) (unsigned char) byte);
    ASSERT_TRUE (printed.contains ("ready")) << printed;
    const int pid = printed.upToFirstOccurrenceOf ("\n", false, false).getIntValue();

    // The knob as the screen shows it (the root window is black elsewhere).
    const auto grip = knob.getPosition() + juce::Point<int> (100 + 26, 100 + 20);
    const auto screenFile = temp.folder.getChildFile ("screen.png");
    auto screenKnob = [&]
    {
        if (runTool ({ "import", "-window", "root", screenFile.getFullPathName() }).exitCode != 0)
            return juce::Image();
        const auto screen = juce::ImageFileFormat::loadFrom (screenFile);
        return screen.isValid() ? screen.getClippedImage (knob.translated (100, 100)).createCopy() : juce::Image();
    };
    auto differs = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    };
    juce::Image before;
    for (int attempt = 0; attempt < 600 && ! (before.isValid() && before.getPixelAt (26, 20).getBrightness() > 0.1f); ++attempt)
        before = screenKnob();
    ASSERT_TRUE (before.isValid() && before.getPixelAt (26, 20).getBrightness() > 0.1f) << "the knob never showed";

    juce::StringArray drag { "xdotool", "mousemove", "--sync", juce::String (grip.x), juce::String (grip.y), "mousedown", "1" };
    for (int dy = 50; dy <= 350; dy += 50)
        drag.addArray ({ "mousemove", "--sync", juce::String (grip.x), juce::String (grip.y + dy) });
    drag.addArray ({ "mouseup", "1" });
    run = runTool (drag);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // The tool has handled the drag once the knob looks different; only then
    // may the signal end it, or the drag's events could still be waiting.
    bool changed = false;
    for (int attempt = 0; attempt < 600 && ! changed; ++attempt)
        if (const auto now = screenKnob(); now.isValid())
            changed = differs (before, now);
    EXPECT_TRUE (changed) << "the knob never moved on the screen";
    ::kill (pid, SIGTERM);
    ASSERT_TRUE (window.waitForProcessToFinish (60000));

    const auto after = findNode (juce::JSON::parse (juce::File (path ("window.json"))), "id", "Main Volume");
    EXPECT_DOUBLE_EQ ((double) after["value"], 0.0);
    EXPECT_EQ (after["children"][0]["text"].toString(), "-inf dB") << "the knob's text box";

    const juce::StringArray note { "--seconds", "1", "--note", "60:0:1:100" };
    auto render = [&] (const char* out, juce::StringArray extra)
    {
        juce::StringArray command { renderTool, "--out", path (out) };
        command.addArray (note);
        command.addArray (extra);
        return runTool (command);
    };
    ASSERT_EQ (render ("default.wav", {}).exitCode, 0);
    run = render ("edited.wav", { "--state", path ("edited.tlv") });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const double defaultLevel = levelFrom (path ("default.wav"), 0.2);
    EXPECT_GT (defaultLevel, -60.0) << "the default sound is heard";
    // The bottom of the knob is -80 dB, a gain of 0.0001, which the master
    // gain ramp turns into silence: at least 80 dB below the default.
    EXPECT_LE (levelFrom (path ("edited.wav"), 0.2) - defaultLevel, -79.5);
}
}

namespace talvora::gui
{
// The editor's header driven with real input: the window's content sits at
// (100, 100) on the screen, the header at its top.
TEST (SnapshotTool, HeaderPresetsMidiChannelAndSettingsWithXdotool)
{
    test::TempFolder temp;
    const auto path = [&] (const char* name) { return temp.folder.getChildFile (name).getFullPathName(); };

    // Three factory presets, which the engine lists when it starts.
    const auto factory = ContentFolders::getFactoryPresetsFolder();
    {
        GlissaroAudioProcessor processor;
        for (auto name : { "Alpha", "Beta", "Gamma" })
            ASSERT_TRUE (processor.getEngine().savePreset (factory.getChildFile (juce::String (name) + ".tlv")));
    }
    const auto presetPath = [&] (const char* name) { return factory.getChildFile (juce::String (name) + ".tlv").getFullPathName(); };

    EditorWindow window;
    ASSERT_TRUE (window.start ({ "--save-state", path ("channel5.tlv") }));

    // The preset list: "Open ...", "New", a separator (10 pixels), "Save",
    // "Save As ...", a separator, then the presets in rows of 20 pixels.
    // JUCE's menu ignores a release in its first 250 ms.
    const int boxX = 100 + 368 + 120, boxBottom = 100 + 32 + 30;
    ASSERT_TRUE (xdotool ({ "mousemove", "--sync", juce::String (boxX), juce::String (boxBottom - 15), "click", "1" }));
    ASSERT_TRUE (windowShows ("menu", true));
    juce::Thread::sleep (400);
    ASSERT_TRUE (xdotool ({ "mousemove", "--sync", juce::String (boxX), juce::String (boxBottom + 2 + 120 + 10) }));
    juce::Thread::sleep (300);
    ASSERT_TRUE (xdotool ({ "click", "1" }));
    ASSERT_TRUE (windowShows ("menu", false));

    // Next from "Beta" twice: "Gamma", then round to "Alpha".
    const juce::String next[] = { "mousemove", "--sync", juce::String (100 + 612 + 16), juce::String (100 + 47 + 7), "click", "1" };
    for (int i = 0; i < 2; ++i)
    {
        juce::Thread::sleep (400);
        ASSERT_TRUE (xdotool (juce::StringArray (next, 6)));
    }

    // The MIDI channel menu: "MIDI Channel", "Omni", "1" ...: "5" is six steps down.
    juce::Thread::sleep (400);
    ASSERT_TRUE (xdotool ({ "mousemove", "--sync", juce::String (100 + 484), juce::String (100 + 16), "click", "1" }));
    ASSERT_TRUE (windowShows ("menu", true));
    juce::Thread::sleep (400);
    ASSERT_TRUE (xdotool ({ "key", "--delay", "50", "Down", "Down", "Down", "Down", "Down", "Down", "Return" }));
    ASSERT_TRUE (windowShows ("menu", false));

    // The settings window opens and Escape closes it.
    juce::Thread::sleep (400);
    ASSERT_TRUE (xdotool ({ "mousemove", "--sync", juce::String (100 + 294 + 16), juce::String (100 + 32 + 15), "click", "1" }));
    EXPECT_TRUE (windowShows ("Settings", true));
    ASSERT_TRUE (xdotool ({ "key", "Escape" }));
    EXPECT_TRUE (windowShows ("Settings", false));

    const auto printed = window.stop();
    const auto loads = juce::StringArray::fromLines (printed).joinIntoString ("\n");
    EXPECT_TRUE (loads.contains ("loadPreset " + presetPath ("Beta") + "\nloadPreset " + presetPath ("Gamma")
                                 + "\nloadPreset " + presetPath ("Alpha"))) << printed;

    // A note on channel 1 is not heard on channel 5; choosing "Omni" hears it.
    const auto levelOf = [&] (const char* state, const char* out)
    {
        auto run = runTool ({ renderTool, "--out", path (out), "--seconds", "1", "--note", "60:0:1:100",
                              "--state", path (state) });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return levelFrom (path (out), 0.2);
    };
    EXPECT_LT (levelOf ("channel5.tlv", "channel5.wav"), -120.0);

    EditorWindow omni;
    ASSERT_TRUE (omni.start ({ "--state", path ("channel5.tlv"), "--save-state", path ("omni.tlv") }));
    ASSERT_TRUE (xdotool ({ "mousemove", "--sync", juce::String (100 + 484), juce::String (100 + 16), "click", "1" }));
    ASSERT_TRUE (windowShows ("menu", true));
    // A window that has only just opened may still be busy when the keys
    // arrive and lose them; the keys go again until the menu closes ("Omni",
    // or at worst "1": either hears the note on channel 1).
    bool chosen = false;
    for (int attempt = 0; attempt < 3 && ! chosen; ++attempt)
    {
        juce::Thread::sleep (400);
        ASSERT_TRUE (xdotool ({ "key", "--delay", "50", "Down", "Return" }));
        chosen = windowShows ("menu", false);
    }
    ASSERT_TRUE (chosen);
    omni.stop();
    EXPECT_GT (levelOf ("omni.tlv", "omni.wav"), -60.0);
}
}
