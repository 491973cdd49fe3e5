// The stand-in host's session through the built programs: the AAX library
// loaded by aax-fakehost plays a MIDI file, hands its chunks to a second
// instance and is compared with the render tool given the same inputs.

#include "aax/AaxMessageThread.h"
#include "engine/GlissaroAudioProcessor.h"
#include "engine/MEngine.h"
#include "engine/parameters/ParameterId.h"
#include "engine/persistence/StateStream.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>

#if TALVORA_AAX_SESSION_TESTS

namespace
{
using talvora::test::readWav;
using talvora::test::runProgram;

/** The largest difference of two stereo renders from sample from on, dBFS. */
double differenceDb (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from)
{
    // The peak absolute difference over both channels is converted to dB. A peak of 1e-6 gives
    // 20·log10(1e-6) = -120, the bound the tests use. Identical renders return the sentinel -999
    // rather than taking log10(0). b is indexed up to a's length, so b needs at least as many
    // samples as a.
    float largest = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = from; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return largest > 0.0f ? 20.0 * std::log10 (double (largest)) : -999.0;
}

/** The number on the log line starting with prefix, or NaN. */
double logged (const juce::String& log, const juce::String& prefix)
{
    // Only the first matching line counts, and its remainder is trimmed and parsed, so "A set
    // state: 0" gives 0. A missing line gives NaN, which equals nothing, so an EXPECT_EQ against
    // it fails rather than passing on 0.
    for (const auto& line : juce::StringArray::fromLines (log))
        if (line.startsWith (prefix))
            return line.substring (prefix.length()).trim().getDoubleValue();
    return std::nan ("");
}

// Every matching line is kept, untrimmed and in log order, so a test can check both how many lines
// there are and their order, as with the edit calls.
juce::StringArray linesStartingWith (const juce::String& log, const juce::String& prefix)
{
    juce::StringArray found;
    for (const auto& line : juce::StringArray::fromLines (log))
        if (line.startsWith (prefix))
            found.add (line.substring (prefix.length()));
    return found;
}

/** A sound with the delay clouds off, so both programs render without the
    background cloud work. */
juce::File writeCloudsOffPreset (const juce::File& folder)
{
    // The preset is a real processor's saved state with only talvActive set to 0, so the host and
    // the render tool both load the same file.
    talvora::GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    engine.setValue (talvora::ParameterId::talvActive, 0.0f, 0);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto file = folder.getChildFile ("clouds-off.state");
    file.replaceWithData (state.getData(), state.getSize());
    return file;
}

// The zero-length file is passed as --state, and the value logged after "A set state:" must be 0.
TEST (FakeHostSession, AnEmptyStateFileIsAnEmptyChunk)
{
    const talvora::test::TempFolder temp;
    const auto empty = temp.folder.getChildFile ("empty.state");
    ASSERT_TRUE (empty.create().wasOk());
    const auto session = runProgram ({ TALVORA_AAX_FAKEHOST, TALVORA_AAX_LIBRARY, "--midi", TALVORA_TEST_MIDI, "--rate", "48000",
                                       "--block", "256", "--state", empty.getFullPathName(), "--out",
                                       temp.folder.getChildFile ("host.wav").getFullPathName() });
    ASSERT_EQ (session.exitCode, 0) << session.output;
    EXPECT_EQ (logged (session.output, "A set state:"), 0.0) << session.output;
}

// One host run plays and edits instance A and hands its chunks to instance B. The render tool then
// replays the same preset and parameter write, so the two WAV files can be compared sample by
// sample.
TEST (FakeHostSession, PlaysStoresAndRestoresLikeTheRenderTool)
{
    const talvora::test::TempFolder temp;
    const auto& root = temp.folder;
    const auto preset = writeCloudsOffPreset (root);
    const juce::String midi = TALVORA_TEST_MIDI;
    const auto hostWav = root.getChildFile ("host.wav"), renderWav = root.getChildFile ("render.wav");
    const auto chunks = root.getChildFile ("chunks");

    const auto session = runProgram ({ TALVORA_AAX_FAKEHOST, TALVORA_AAX_LIBRARY, "--midi", midi, "--rate", "48000",
                                       "--block", "256", "--state", preset.getFullPathName(), "--out",
                                       hostWav.getFullPathName(), "--chunks", chunks.getFullPathName() });
    const auto& log = session.output;
    ASSERT_EQ (session.exitCode, 0) << log;

    // These counts are exact, so adding or removing a parameter means updating 129 here.
    EXPECT_EQ (logged (log, "A parameters:"), 129.0);
    EXPECT_EQ (logged (log, "A steps of 13:"), 2.0);
    // The edit of parameter 0 must log touch, request, report and release in exactly this order.
    EXPECT_EQ (linesStartingWith (log, "A edit call: "),
               juce::StringArray ({ "RequestTouch", "RequestValue", "ReportValue", "RequestRelease" }));
    const auto edited = linesStartingWith (log, "A parameter 0 ");
    ASSERT_EQ (edited.size(), 1) << log;
    EXPECT_TRUE (edited[0].startsWith ("\"Main Volume\": 0.500000")) << edited[0];
    // The number after "0.500000 \"" is the displayed value; -11.74 within 0.01 ties it to the
    // normalized 0.5 that the render tool later gets through --param 0=0.5.
    EXPECT_NEAR (edited[0].fromFirstOccurrenceOf ("0.500000 \"", false, false).getDoubleValue(), -11.74, 0.01) << edited[0];
    const auto posts = linesStartingWith (log, "A post: ");
    ASSERT_GE (posts.size(), 2);
    // The first two posts to field 3 must be 0 0 0 0 and then 1 0 0 0.
    EXPECT_EQ (posts[0], "field 3, 4 bytes: 0 0 0 0");
    EXPECT_EQ (posts[1], "field 3, 4 bytes: 1 0 0 0") << "the bypass reaches field 3";

    // The 'juce' chunk holds the state stream; B takes both and compares equal.
    juce::MemoryBlock state;
    // The chunk needs at least 56 bytes plus a 4-byte word, and the little-endian word at offset
    // 56 must be StateStream::magic.
    ASSERT_TRUE (chunks.getChildFile ("juce.chunk").loadFileAsData (state));
    ASSERT_GE (state.getSize(), 56u + 4u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (static_cast<const char*> (state.getData()) + 56), talvora::StateStream::magic);
    // The size of elck.chunk is pinned at 56 + 2012 bytes, so any change to its contents must
    // update this figure.
    EXPECT_EQ (chunks.getChildFile ("elck.chunk").getSize(), 56 + 2012);
    // The text after "B compare" is kept as is, which is why the first entry begins with ": ".
    EXPECT_EQ (linesStartingWith (log, "B compare"),
               juce::StringArray ({ ": 0 equal 1", " after a change: 0 equal 0", " after the restore: 0 equal 1" }))
        << "B holds the stored controls, leaves them with a change and holds them again once restored";
    EXPECT_EQ (logged (log, "A bypassed peak:"), 0.0) << "the notes played under the master bypass are silent";
    // From 0.2 s on, B's logged difference must stay below -120 dB, meaning a peak difference
    // under 1e-6.
    EXPECT_LT (logged (log, "B difference from 0.2 s:"), -120.0);
    // The log must end with 0 for "can unload now:" and a single "balanced" references line.
    EXPECT_EQ (logged (log, "can unload now:"), 0.0);
    EXPECT_EQ (linesStartingWith (log, "references: "), juce::StringArray ({ "balanced" }));

    // The render tool with the same sound, host write and MIDI.
    const auto render = runProgram ({ TALVORA_RENDER_TOOL, "--midi", midi, "--rate", "48000", "--block", "256", "--state",
                                      preset.getFullPathName(), "--param", "0=0.5", "--out", renderWav.getFullPathName() });
    ASSERT_EQ (render.exitCode, 0) << render.output;
    // Sample counts must match before differenceDb runs, since it reads renderAudio up to
    // hostAudio's length. The magnitude check keeps two silent renders from passing the
    // comparison.
    const auto hostAudio = readWav (hostWav), renderAudio = readWav (renderWav);
    ASSERT_EQ (hostAudio.getNumChannels(), 2);
    ASSERT_EQ (hostAudio.getNumSamples(), renderAudio.getNumSamples());
    ASSERT_EQ (renderAudio.getNumChannels(), 2);
    EXPECT_GT (hostAudio.getMagnitude (0, hostAudio.getNumSamples()), 0.001f) << "the notes sound";
    EXPECT_LT (differenceDb (hostAudio, renderAudio, 0), -120.0);

}

// The editor in the host's own X11 window: the view has the editor's size,
// detaching leaves no window behind, and so does releasing the GUI object
// while it is attached.
TEST (FakeHostSession, EmbedsTheEditorInTheHostsWindow)
{
    // Without DISPLAY the host has no X11 window to open, so the test is skipped rather than
    // failed.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display";

    // The editor as the snapshot tool paints it: a fresh processor's.
    juce::Image painted;
    {
        // The editor is created, snapshotted and destroyed on the message thread. Only the Image
        // leaves the lambda, and the block ends the Use before the host program runs.
        AaxMessageThread::Use messageThread;
        messageThread.callOnMessageThread ([&]
        {
            talvora::GlissaroAudioProcessor processor;
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
            painted = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        });
    }
    const int width = painted.getWidth(), height = painted.getHeight();
    // The editor is pinned at 980 by 711. The host's logged view size and its screenshot are
    // checked against these painted dimensions.
    ASSERT_EQ (juce::Point<int> (width, height), juce::Point<int> (980, 711));

    const talvora::test::TempFolder temp;
    const auto& root = temp.folder;
    const auto wav = root.getChildFile ("host.wav");
    const auto session = runProgram ({ TALVORA_AAX_FAKEHOST, TALVORA_AAX_LIBRARY, "--midi", TALVORA_TEST_MIDI, "--rate",
                                       "48000", "--block", "256", "--out", wav.getFullPathName(), "--gui" });
    const auto& log = session.output;
    ASSERT_EQ (session.exitCode, 0) << log;

    // The expected line is "0 980 x 711": a 0 followed by the painted width and height.
    EXPECT_EQ (linesStartingWith (log, "gui view size: "), juce::StringArray ({ "0 " + juce::String (width) + " x " + juce::String (height) }));
    EXPECT_EQ (linesStartingWith (log, "gui children attached: "), juce::StringArray ({ "1" }));
    EXPECT_EQ (linesStartingWith (log, "gui painted: "), juce::StringArray ({ "yes" }));
    // No children after detach or after release means no window stays behind, and both release
    // lines must read 0.
    EXPECT_EQ (linesStartingWith (log, "gui children after detach: "), juce::StringArray ({ "0" }));
    EXPECT_EQ (linesStartingWith (log, "gui release while attached: "), juce::StringArray ({ "0" }));
    EXPECT_EQ (linesStartingWith (log, "gui children after release: "), juce::StringArray ({ "0" }));
    EXPECT_EQ (linesStartingWith (log, "gui effect release: "), juce::StringArray ({ "0" }));

    // What the host's window showed is the editor's picture: a few pixels
    // may differ a little (text antialiasing on the screen).
    const auto shot = juce::ImageFileFormat::loadFrom (root.getChildFile ("host.png"));
    ASSERT_EQ (shot.getWidth(), width);
    ASSERT_EQ (shot.getHeight(), height);
    double total = 0.0;
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto a = shot.getPixelAt (x, y), b = painted.getPixelAt (x, y);
            // Each pixel scores the largest of its red, green and blue differences; alpha is
            // ignored.
            const int d = std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                      std::abs (a.getBlue() - b.getBlue()) });
            total += d;
            differing += d > 24 ? 1 : 0;
        }
    // With 980 × 711 = 696780 pixels, the mean must stay below 1, and fewer than 696780 / 200 =
    // 3483 pixels may differ by more than 24.
    const double mean = total / (double (width) * height);
    EXPECT_LT (mean, 1.0) << "mean difference " << mean;
    EXPECT_LT (differing, width * height / 200) << differing << " pixels differ by more than 24";
    // The figures are printed even when the test passes, to show how close the picture came.
    std::printf ("editor picture: mean difference %.4f, %d pixels over 24\n", mean, differing);
}
}
#endif
