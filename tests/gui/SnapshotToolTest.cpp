// The snapshot tool opens the real editor and a live gallery: window sizes
// for the layout flags, the component tree, and a knob dragged with xdotool
// whose change reaches a saved state that the offline renderer hears.

#include "support/TempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <csignal>

namespace talvora::gui
{
namespace
{
struct Run
{
    int exitCode = -1;
    juce::String output;
};

Run runTool (const juce::StringArray& command)
{
    Run run;
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    run.exitCode = process.waitForProcessToFinish (120000) ? (int) process.getExitCode() : -1;
    return run;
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
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream().release(), true));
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

const juce::String snapshotTool = TALVORA_SNAPSHOT_TOOL;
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
    juce::String shown;
    char byte = 0;
    while (! shown.contains ("ready") && window.readProcessOutput (&byte, 1) == 1)
        shown += juce::String::charToString ((juce::juce_wchar) (unsigned char) byte);
    ASSERT_TRUE (shown.contains ("ready")) << shown;
    const int pid = shown.upToFirstOccurrenceOf ("\n", false, false).getIntValue();

    const auto grip = knob.getPosition() + juce::Point<int> (100 + 26, 100 + 20);
    juce::StringArray drag { "xdotool", "mousemove", "--sync", juce::String (grip.x), juce::String (grip.y), "mousedown", "1" };
    for (int dy = 50; dy <= 350; dy += 50)
        drag.addArray ({ "mousemove", "--sync", juce::String (grip.x), juce::String (grip.y + dy) });
    drag.addArray ({ "mouseup", "1" });
    run = runTool (drag);
    ASSERT_EQ (run.exitCode, 0) << run.output;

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
