#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <memory>

namespace talvora
{
/** Diagnostic aid: writes every block one voice renders into a mono 16-bit
    WAV file, one file per note, through a threaded writer on its own
    "Audio Recorder Thread". Nothing attaches recorders in normal use. */
class VoiceRecorder : public juce::TimeSliceThread
{
public:
    VoiceRecorder();
    ~VoiceRecorder() override;

    /** Closes any current file and begins a new one at the recorder's rate.
        Nothing records when the rate is unusable or the file cannot be written. */
    void start (const juce::File& file);
    /** Writes out what is buffered and closes the file. */
    void stop();
    /** Hands one block to the current file (only the first channel is kept). */
    void write (const float* const* channels, int numSamples);

    bool isRecording() const;
    void setSampleRate (double rate) noexcept { sampleRate = rate; }
    double getSampleRate() const noexcept { return sampleRate; }

    /** "voice-<milliseconds since 1970>-<voice index>.wav" in the recording
        folder (created when missing). The index keeps the files of a chord's
        voices apart. */
    static juce::File getVoiceRecordingFile (int voiceIndex);
    /** "voice-debug" in the home folder unless redirected. */
    static juce::File getRecordingFolder();
    /** Redirects the recordings (tests); an empty File restores the default. */
    static void setRecordingFolder (const juce::File& folder);

private:
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> threadedWriter;
    juce::AudioFormatWriter::ThreadedWriter* activeWriter = nullptr;
    juce::CriticalSection writerLock;
    double sampleRate = 44100.0;
};
}
