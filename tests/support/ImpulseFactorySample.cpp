/*
 * Writes a one-sample impulse WAV into the factory samples folder of a temporary content root. For
 * the object's lifetime it swaps the content-root environment variable, then restores or removes
 * it in the destructor.
 */
#include "support/ImpulseFactorySample.h"

#include "engine/persistence/ContentFolders.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>

namespace talvora::test
{
namespace
{
constexpr const char* contentRootVariable = "XDG_DATA_HOME";

bool writeImpulse (const juce::File& file, int length, float level)
{
    // At least one sample, so a length of zero or less still gives a one-sample file that holds
    // the impulse.
    juce::AudioBuffer<float> buffer (1, juce::jmax (1, length));
    buffer.clear();
    buffer.setSample (0, 0, level);

    // Removed first because a JUCE output stream on an existing file appends, which would keep the
    // old bytes ahead of the new WAV.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, 1, 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();   // the writer owns it now
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}
}

ImpulseFactorySample::ImpulseFactorySample (int length, float level)
{
    // The old value is saved before setenv overwrites it; root, the first member, already exists
    // by now.
    if (const char* value = std::getenv (contentRootVariable))
        previousRoot = juce::String::fromUTF8 (value);
    setenv (contentRootVariable, root.folder.getFullPathName().toRawUTF8(), 1);

    // Looked up only after the variable is set, so this line must stay below the setenv.
    file = ContentFolders::getFactorySamplesFolder().getChildFile ("Impulse.wav");
    written = writeImpulse (file, length, level);
}

ImpulseFactorySample::~ImpulseFactorySample()
{
    // No saved value means the variable was unset at construction, so it is removed rather than
    // set empty.
    if (previousRoot.has_value())
        setenv (contentRootVariable, previousRoot->toRawUTF8(), 1);
    else
        unsetenv (contentRootVariable);
}
}
