#include "engine/GlissaroAudioProcessor.h"
#include "engine/GlobalSettings.h"
#include "engine/persistence/StateSizeLimit.h"
#include "engine/persistence/StateStream.h"
#include "platform/SettingsStore.h"
#include "support/SignalAnalysis.h"
#include "support/WavFile.h"
#include "tools/talvora-render/OfflineRenderer.h"
#include "tools/talvora-render/RenderCommand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sys/stat.h>

using namespace talvora;
using namespace talvora::test;

namespace
{
juce::File testRoot()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("TALVORA_TEST_ROOT", "/tmp"));
}

/** Arguments split at spaces; "{name}" stands for a file of the test root. */
juce::StringArray commandLine (const juce::String& text)
{
    auto args = juce::StringArray::fromTokens (text, " ", "");
    args.removeEmptyStrings();
    for (auto& arg : args)
        if (arg.startsWithChar ('{') && arg.endsWithChar ('}'))
            arg = testRoot().getChildFile (arg.substring (1, arg.length() - 1)).getFullPathName();
    return args;
}

/** The lines of scripts/run-main.sh that call the render tool, each as its
    arguments (continuation lines joined, the program name left out). */
std::vector<juce::StringArray> demoCommandLines()
{
    const auto script = juce::File (TALVORA_SOURCE_DIR).getChildFile ("scripts/run-main.sh").loadFileAsString();
    std::vector<juce::StringArray> result;
    const auto joined = script.replace ("\\\n", " ");
    for (const auto& line : juce::StringArray::fromLines (joined))
    {
        auto args = juce::StringArray::fromTokens (line.trim(), " ", "\"'");
        args.removeEmptyStrings();
        if (! args.isEmpty() && args[0].endsWith ("/talvora-render"))
        {
            args.remove (0);
            result.push_back (args);
        }
    }
    return result;
}

juce::MemoryBlock currentState()
{
    GlissaroAudioProcessor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

/** Correlation of the two channels over [from, end). */
double channelCorrelation (const juce::AudioBuffer<float>& b, int from)
{
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (int i = from; i < b.getNumSamples(); ++i)
    {
        const double l = b.getSample (0, i), r = b.getSample (1, i);
        lr += l * r;
        ll += l * l;
        rr += r * r;
    }
    return lr / std::sqrt (std::max (ll * rr, 1e-300));
}

/** Energy over [from, end) of what is left of `render` once the best-fitting
    multiple of `dry` is taken away: the part that is not the dry voice. */
double energyBeyondDry (const juce::AudioBuffer<float>& render, const juce::AudioBuffer<float>& dry, int from)
{
    double rd = 0.0, dd = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = from; i < dry.getNumSamples(); ++i)
        {
            rd += (double) render.getSample (ch, i) * dry.getSample (ch, i);
            dd += (double) dry.getSample (ch, i) * dry.getSample (ch, i);
        }
    const double gain = rd / std::max (dd, 1e-300);
    double rest = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = from; i < dry.getNumSamples(); ++i)
        {
            const double d = render.getSample (ch, i) - gain * dry.getSample (ch, i);
            rest += d * d;
        }
    return rest;
}

/** The command tests build an engine per run and render whole phrases, with
    every key's cloud for the demo: under ThreadSanitizer that costs minutes,
    and the threads they use are those the engine's own tests run there. The
    Release and AddressSanitizer builds run them. */
#if defined(__SANITIZE_THREAD__)
constexpr bool underThreadSanitizer = true;
#else
constexpr bool underThreadSanitizer = false;
#endif

double energy (const juce::AudioBuffer<float>& b, int from)
{
    double sum = 0.0;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = from; i < b.getNumSamples(); ++i)
            sum += (double) b.getSample (ch, i) * b.getSample (ch, i);
    return sum;
}
}

TEST (RenderTool, ParsesOptionsAndRefusesBadInputWithOneLine)
{
    struct Case
    {
        const char* commandLine;
        bool ok;
        const char* messagePart; // for a refusal
    };
    const Case cases[] {
        { "--out a.wav", true, "" },
        { "--out a.wav --seconds 1.5 --rate 48000 --block random --note 69:0:1:100 --note 60:0.5:0.25:1 --param 0=0.5 --test-tone", true, "" },
        { "--out a.wav --value 98=1 --value 4=-6.5 --value 76=0", true, "" },
        { "", false, "--out is required" },
        { "--seconds 2", false, "--out is required" },
        { "--out a.wav --seconds -1", false, "--seconds" },
        { "--out a.wav --seconds abc", false, "--seconds" },
        { "--out a.wav --seconds 1e-9", false, "less than one sample" },
        { "--out a.wav --seconds 3600 --rate 384000", false, "more than a WAV file can hold" },
        { "--out a.wav --rate 10", false, "--rate" },
        { "--out a.wav --block 0", false, "--block" },
        { "--out a.wav --note 69:0:1", false, "--note" },
        { "--out a.wav --note 128:0:1:100", false, "--note" },
        { "--out a.wav --note 60:0:1:0", false, "--note" },
        { "--out a.wav --param 128=0.5", false, "--param" },
        { "--out a.wav --param 3=1.5", false, "--param" },
        { "--out a.wav --value 0=1", false, "--value needs ID=VALUE" },
        { "--out a.wav --value 109=1", false, "--value needs ID=VALUE" },
        { "--out a.wav --value 98", false, "--value needs ID=VALUE" },
        { "--out a.wav --value 4=1e39", false, "--value needs ID=VALUE" },
        { "--out a.wav --midi /nonexistent/file.mid", false, "no such file" },
        { "--out a.wav --bogus", false, "unknown option" },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        const auto options = parseRenderOptions (juce::StringArray::fromTokens (c.commandLine, " ", ""), error);
        EXPECT_EQ (options.has_value(), c.ok) << c.commandLine << " -> " << error;
        if (! c.ok)
        {
            EXPECT_TRUE (error.contains (c.messagePart)) << c.commandLine << " -> " << error;
            EXPECT_FALSE (error.containsChar ('\n'));
        }
    }
}

// The command as a user runs it: exit code, the one line it prints, and for a
// render what the file holds. The files: a state the processor wrote, the
// same cut in half, its header alone, one with a version from the future,
// garbage, an empty file, the magic number alone, the whole state with more
// bytes behind it than any state holds, a pipe and a link to an endless device;
// as MIDI files, one note, the same with more bytes behind it than any MIDI
// file the tool reads, and again the pipe and the device.
TEST (RenderTool, CommandAnswersEveryInputWithAnExitCodeAndOneLine)
{
    if (underThreadSanitizer)
        GTEST_SKIP() << "run in the Release and AddressSanitizer builds";
    const auto state = currentState();
    const auto root = testRoot();
    const auto write = [&root] (const char* name, const void* data, size_t size)
    { ASSERT_TRUE (root.getChildFile (name).replaceWithData (data, size)); };

    write ("whole.state", state.getData(), state.getSize());
    write ("half.state", state.getData(), state.getSize() / 2);
    write ("header.state", state.getData(), 8);
    write ("magic.state", state.getData(), 4);
    ASSERT_TRUE (root.getChildFile ("empty.state").create());
    write ("garbage.state", "this is not a sound, only words typed into a file", 48);
    auto future = state;
    future[4] = (char) (StateStream::currentVersion + 1);
    write ("future.state", future.getData(), future.getSize());
    const auto oldStream = juce::File (TALVORA_SOURCE_DIR).getChildFile ("tests/fuzz/corpus/version-1");
    auto padded = state;
    padded.setSize (maxStateBytes + 1, true);
    write ("padded.state", padded.getData(), padded.getSize());
    for (const auto& name : { "pipe.state", "zero.state" })
        root.getChildFile (name).deleteFile();
    ASSERT_EQ (::mkfifo (root.getChildFile ("pipe.state").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (root.getChildFile ("zero.state"), true));
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
        track.addEvent (juce::MidiMessage::noteOff (1, 60), 960.0);
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (960);
        midi.addTrack (track);
        for (const auto& name : { "note.mid", "padded.mid" })
        {
            const auto file = root.getChildFile (name);
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk() && midi.writeTo (out));
        }
        // Sparse: the bytes behind the note take no room on the disk.
        std::filesystem::resize_file (root.getChildFile ("padded.mid").getFullPathName().toStdString(),
                                      OfflineRenderer::maxMidiFileBytes + 1);
    }

    const auto midiRefused = "(not a readable file of at most " + juce::String ((juce::int64) OfflineRenderer::maxMidiFileBytes)
                           + " bytes)";
    enum Sound { noFile, silent, sounding };
    struct Case
    {
        juce::String commandLine;
        int exitCode;
        juce::String messagePart;
        Sound sound;
        bool fullAutomationOff = false;
    };
    const Case cases[] {
        { "--seconds 0.1 --note 60:0:1:100", 0, "", sounding },
        // Past 2^31 samples: dropped, not wrapped round to the start.
        { "--seconds 0.1 --note 60:50000:1:100", 0, "", silent },
        { "--seconds 0.1 --note 60:0:1:100 --state {whole.state}", 0, "", sounding },
        { "--seconds 0.1 --note 60:0:1:100 --state " + oldStream.getFullPathName(), 0, "", sounding },
        { "--seconds 0.1 --note 60:0:1:100 --value 98=1 --value 4=-20", 0, "", sounding },
        { "--seconds 0.1 --state {half.state}", 1, "cut short", noFile },
        { "--seconds 0.1 --state {header.state}", 1, "cut short", noFile },
        { "--seconds 0.1 --state {future.state}", 1, "cannot read (" + juce::String (StateStream::currentVersion + 1), noFile },
        { "--seconds 0.1 --state {garbage.state}", 1, "not a Talvora state (48 bytes", noFile },
        { "--seconds 0.1 --state {empty.state}", 1, "not a Talvora state (0 bytes", noFile },
        { "--seconds 0.1 --state {magic.state}", 1, "not a Talvora state (4 bytes", noFile },
        { "--seconds 0.1 --state {padded.state}", 1, "cannot read state file", noFile },
        { "--seconds 0.1 --state {pipe.state}", 1, "cannot read state file", noFile },
        { "--seconds 0.1 --state {zero.state}", 1, "cannot read state file", noFile },
        { "--seconds 0.1 --bogus --help", 0, "", noFile },
        { "--seconds 0.1 --param 48=1", 1, "slot 48 \"Talv-Active\" is never automatable; use --value 98=", noFile },
        { "--seconds 0.1 --param 100=0.5", 1, "slot 100 is free", noFile },
        { "--seconds 0.1 --param 0=0.5 --param 65=0", 1, "slot 65 \"Talv-Filter Type\" is never automatable; use --value 85=", noFile },
        { "--seconds 0.1 --param 49=0.5", 1, "slot 49 \"Talv-Render\" is not automatable while \"Full Automation\" is off; use --value 76=", noFile, true },
        { "--seconds 0.1 --param 0=0.5", 0, "", silent, true },
        { "--seconds 3600 --rate 384000", 2, "more than a WAV file can hold", noFile },
        { "--seconds 1e-9", 2, "less than one sample", noFile },
        { "--seconds 0.1 --midi {garbage.state}", 1, "cannot read MIDI file", noFile },
        { "--seconds 0.1 --midi {note.mid}", 0, "", sounding },
        { "--seconds 0.1 --midi {padded.mid}", 1, midiRefused, noFile },
        { "--seconds 0.1 --midi {pipe.state}", 1, midiRefused, noFile },
        { "--seconds 0.1 --midi {zero.state}", 1, midiRefused, noFile },
    };

    const auto out = root.getChildFile ("out.wav");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.commandLine);
        out.deleteFile();
        // No stored settings: the switch set here is the one the engine sees.
        SettingsStore::getDefaultFile().deleteFile();
        GlobalSettings::fullAutomation = ! c.fullAutomationOff;
        juce::String error;
        const int exitCode = runRenderCommand (commandLine ("--out {out.wav} " + c.commandLine), error);
        GlobalSettings::fullAutomation = true;
        EXPECT_EQ (exitCode, c.exitCode);
        EXPECT_TRUE (error.contains (c.messagePart)) << error;
        EXPECT_FALSE (error.containsChar ('\n'));
        EXPECT_EQ (out.existsAsFile(), c.sound != noFile);
        if (c.sound != noFile)
        {
            const auto audio = readWav (out);
            ASSERT_EQ (audio.getNumSamples(), 4410);
            EXPECT_EQ (peak (audio.getReadPointer (0), audio.getNumSamples()) > 0.0, c.sound == sounding);
        }
    }
}

TEST (RenderTool, HelpPrintsTheUsageOnStandardOutput)
{
    testing::internal::CaptureStdout();
    juce::String error;
    const int exitCode = runRenderCommand ({ "--help" }, error);
    const auto printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ (exitCode, 0);
    EXPECT_EQ (printed, (getRenderUsage() + "\n").toStdString());
    EXPECT_TRUE (error.isEmpty());
}

TEST (RenderTool, ARenderLeavesTheStoredSettingsAlone)
{
    const auto settings = SettingsStore::getDefaultFile();
    settings.deleteFile();
    juce::String error;
    ASSERT_EQ (runRenderCommand (commandLine ("--out {settings.wav} --seconds 0.01"), error), 0) << error;
    EXPECT_FALSE (settings.exists());
}

// The README's demo, rendered from the lines scripts/run-main.sh runs: the
// cloud line must sound through the clouds, not only as a quieter dry voice.
// The clouds sound through each voice's amplitude envelope, so they end with
// its release as the dry voice does; what tells them apart is what the dry
// voice cannot explain: after the last note-off the part of the cloud render
// that is no multiple of the dry render, and the spread of the taps' pan
// between left and right.
TEST (RenderTool, TheCloudDemoPlaysTheClouds)
{
    if (underThreadSanitizer)
        GTEST_SKIP() << "run in the Release and AddressSanitizer builds";
    const auto lines = demoCommandLines();
    ASSERT_EQ (lines.size(), 2u);

    std::vector<juce::AudioBuffer<float>> renders;
    double lastNoteOff = 0.0;
    for (auto args : lines)
    {
        const int out = args.indexOf ("--out");
        ASSERT_GE (out, 0);
        args.set (out + 1, testRoot().getChildFile ("demo.wav").getFullPathName());
        for (int i = 0; i + 1 < args.size(); ++i)
            if (args[i] == "--note")
            {
                const auto parts = juce::StringArray::fromTokens (args[i + 1], ":", "");
                lastNoteOff = std::max (lastNoteOff, parts[1].getDoubleValue() + parts[2].getDoubleValue());
            }

        juce::String error;
        ASSERT_EQ (runRenderCommand (args, error), 0) << error;
        renders.push_back (readWav (testRoot().getChildFile ("demo.wav")));
    }

    const auto& dry = renders[0];
    const auto& clouds = renders[1];
    ASSERT_EQ (dry.getNumSamples(), clouds.getNumSamples());
    const int afterRelease = (int) std::lround (lastNoteOff * 44100.0);
    ASSERT_LT (afterRelease, dry.getNumSamples());

    // A host write that never reached the clouds leaves a scaled dry render:
    // nothing beyond it at all.
    EXPECT_GT (energyBeyondDry (clouds, dry, afterRelease), 0.5 * energy (dry, afterRelease));
    EXPECT_GT (energyBeyondDry (clouds, dry, 0), 0.5 * energy (dry, 0));
    EXPECT_GT (channelCorrelation (dry, 0), 0.9999);
    EXPECT_LT (channelCorrelation (clouds, 0), 0.97);
}

TEST (RenderTool, WritesAFloatStereoWav)
{
    const auto root = juce::File (juce::SystemStats::getEnvironmentVariable ("TALVORA_TEST_ROOT", "/tmp"));
    const auto file = root.getChildFile ("tone.wav");
    juce::String error;
    const auto options = parseRenderOptions (
        juce::StringArray { "--out", file.getFullPathName(), "--seconds", "0.25", "--test-tone" }, error);
    ASSERT_TRUE (options.has_value()) << error;

    juce::AudioBuffer<float> audio;
    ASSERT_TRUE (OfflineRenderer::render (*options, audio, error));
    ASSERT_TRUE (OfflineRenderer::writeWav (options->output, audio, options->sampleRate, error));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->lengthInSamples, 11025);
}
