/*
 * Records one voice into a WAV file through a threaded writer served by the recorder's own
 * time-slice thread. start builds the writer and only then publishes it under writerLock. write,
 * isRecording and stop all go through that lock, so stop clears the pointer before the writer is
 * destroyed. The recording folder is shared across the process and guarded by folderLock.
 */
#include "engine/voices/VoiceRecorder.h"

namespace talvora
{
namespace
{
juce::CriticalSection folderLock;
juce::File redirectedFolder;
}

VoiceRecorder::VoiceRecorder() : juce::TimeSliceThread ("Audio Recorder Thread")
{
    // The thread runs from construction, so a writer can be served as soon as start creates it.
    startThread();
}

VoiceRecorder::~VoiceRecorder()
{
    stop();
    // stop runs before stopThread, while the thread still serves the writer; the thread then gets
    // 2000 ms to stop.
    stopThread (2000);
}

void VoiceRecorder::start (const juce::File& file)
{
    stop();

    // The negated comparison also rejects a NaN rate.
    if (! (sampleRate > 0.0))
        return;

    if (file.exists())
        file.deleteFile();

    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    if (stream == nullptr)
        return;

    juce::WavAudioFormat wav;
    // The file has one channel at 16 bits; the 32768 below is the number of samples the threaded
    // writer buffers.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 1, 16, {}, 0));
    if (writer == nullptr)
        return;
    stream.release();   // the writer owns it now

    threadedWriter = std::make_unique<juce::AudioFormatWriter::ThreadedWriter> (writer.release(), *this, 32768);
    // The lock is taken only to publish the pointer once construction is finished, so write never
    // sees a half-built writer.
    const juce::ScopedLock sl (writerLock);
    activeWriter = threadedWriter.get();
}

void VoiceRecorder::stop()
{
    {
        const juce::ScopedLock sl (writerLock);
        activeWriter = nullptr;
    }
    threadedWriter.reset();
}

void VoiceRecorder::write (const float* const* channels, int numSamples)
{
    const juce::ScopedLock sl (writerLock);
    if (activeWriter != nullptr)
        activeWriter->write (channels, numSamples);
}

bool VoiceRecorder::isRecording() const
{
    const juce::ScopedLock sl (writerLock);
    return activeWriter != nullptr;
}

juce::File VoiceRecorder::getRecordingFolder()
{
    const juce::ScopedLock sl (folderLock);
    // An empty File means no redirection.
    if (redirectedFolder != juce::File())
        return redirectedFolder;
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("voice-debug");
}

void VoiceRecorder::setRecordingFolder (const juce::File& folder)
{
    const juce::ScopedLock sl (folderLock);
    redirectedFolder = folder;
}

juce::File VoiceRecorder::getVoiceRecordingFile (int voiceIndex)
{
    auto folder = getRecordingFolder();
    if (! folder.isDirectory())
        folder.createDirectory();
    return folder.getChildFile ("voice-" + juce::String (juce::Time::currentTimeMillis()) + "-"
                                + juce::String (voiceIndex) + ".wav");
}
}
