/*
 * Tests the per-voice recorder that writes the first channel of each block to a mono 16-bit WAV
 * file. The cases cover a direct write of ten blocks, starts that are refused, the naming of
 * per-voice files, and recorders attached to an engine's voices. In that last case a three-note
 * chord gives three files. A fixture points the static recording folder, which every recorder
 * shares, at a temporary folder and clears it when the test ends.
 */
#include "engine/MEngine.h"
#include "engine/voices/VoiceManager.h"
#include "engine/voices/VoiceRecorder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <cmath>
#include <memory>

using namespace talvora;

namespace
{
struct RecordingFolder
{
    RecordingFolder() { VoiceRecorder::setRecordingFolder (folder); }
    ~RecordingFolder() { VoiceRecorder::setRecordingFolder ({}); }

    test::TempFolder temp;
    // Declared after temp so it is initialised from it. Both members exist before the constructor
    // body hands the folder to the recorder.
    juce::File folder = temp.folder;
};

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The true argument lets the format delete the released stream if opening fails; callers check
    // the result for null.
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}
}

TEST (VoiceRecorder, WritesTheFirstChannelOfEveryBlockToAMonoFile)
{
    RecordingFolder dir;
    const auto file = dir.folder.getChildFile ("one.wav");
    {
        VoiceRecorder recorder;
        recorder.setSampleRate (48000.0);
        recorder.start (file);
        ASSERT_TRUE (recorder.isRecording());

        float left[64], right[64];
        for (int i = 0; i < 64; ++i)
        {
            left[i] = 0.5f * std::sin ((float) i * 0.1f);
            right[i] = 0.9f;
        }
        const float* channels[2] = { left, right };
        for (int block = 0; block < 10; ++block)
            recorder.write (channels, 64);
        recorder.stop();
        EXPECT_FALSE (recorder.isRecording());
    }

    auto reader = openWav (file);
    ASSERT_NE (reader, nullptr);
    // Only the left channel is kept: the right channel's constant 0.9 never reaches the file.
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    // Ten blocks of 64 samples give 640 samples.
    EXPECT_EQ (reader->lengthInSamples, 640);
    juce::AudioBuffer<float> data (1, 640);
    reader->read (&data, 0, 640, 0, true, false);
    // Sample 74 is index 10 of the second block, so it holds 0.5 sin(10 × 0.1) = 0.5 sin(1). The
    // tolerance covers 16-bit rounding.
    EXPECT_NEAR (data.getSample (0, 64 + 10), 0.5f * std::sin (1.0f), 1.0e-4);
}

TEST (VoiceRecorder, AFailedStartRecordsNothing)
{
    RecordingFolder dir;
    VoiceRecorder recorder;
    recorder.start (dir.folder.getChildFile ("missing-folder").getChildFile ("x.wav"));
    EXPECT_FALSE (recorder.isRecording());

    // A zero sample rate also refuses the start, and no file is created.
    recorder.setSampleRate (0.0);
    recorder.start (dir.folder.getChildFile ("zero-rate.wav"));
    EXPECT_FALSE (recorder.isRecording());
    EXPECT_FALSE (dir.folder.getChildFile ("zero-rate.wav").exists());

    float block[64] = {};
    const float* channels[1] = { block };
    recorder.write (channels, 64); // harmless while idle
}

TEST (VoiceRecorder, AChordsVoicesWriteSeparateFiles)
{
    RecordingFolder dir;
    juce::File names[4];
    for (int voice = 0; voice < 4; ++voice)
        names[voice] = VoiceRecorder::getVoiceRecordingFile (voice);
    for (int a = 0; a < 4; ++a)
    {
        EXPECT_EQ (names[a].getParentDirectory(), dir.folder);
        EXPECT_TRUE (names[a].getFileName().startsWith ("voice-"));
        EXPECT_TRUE (names[a].hasFileExtension ("wav"));
        for (int b = a + 1; b < 4; ++b)
            EXPECT_NE (names[a], names[b]);
    }
}

TEST (VoiceRecorder, AttachedToVoicesItRecordsOneFilePerVoiceOfAChord)
{
    RecordingFolder dir;
    MEngine engine (nullptr);
    engine.prepare (44100.0, 512);
    auto& vm = engine.getVoiceManager();
    {
        // The recorders are attached while the engine's busy flag is held.
        ScopedBusy busy (engine.busy);
        for (int i = 0; i < vm.getNumAllocatedVoices(); ++i)
            vm.getVoice (i)->setRecorder (std::make_unique<VoiceRecorder>());
    }

    juce::MidiBuffer midi;
    for (int key : { 60, 64, 67 })
        midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
    juce::AudioBuffer<float> buffer (2, 512);
    // Four blocks of 512 samples give the 2048 samples each file is expected to hold. The MIDI is
    // cleared after the first block, so each note starts only once.
    for (int block = 0; block < 4; ++block)
    {
        buffer.clear();
        engine.process (buffer, midi);
        midi.clear();
    }
    // The voices are stopped before the folder is searched, and the search expects one file for
    // each note of the chord.
    vm.stopVoices (0);

    const auto files = dir.folder.findChildFiles (juce::File::findFiles, false, "voice-*.wav");
    ASSERT_EQ (files.size(), 3);
    for (const auto& f : files)
    {
        auto reader = openWav (f);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, 2048) << f.getFileName();
    }
}
