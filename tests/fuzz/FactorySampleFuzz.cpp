// Fuzz target of the factory samples: any bytes as one audio file of the
// "Factory Samples" folder, its type chosen by the first byte (WAV, AIFF,
// FLAC or Ogg Vorbis, the formats the engine reads). Reading must neither
// crash nor take memory the file's header asks for but its data cannot fill.

#include "engine/dsp/FactorySamples.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace talvora;
    if (size < 1)
        return 0;

    static const char* const extensions[] = { "wav", "aiff", "flac", "ogg" };
    const auto folder = fuzz::getScratchFolder().getChildFile ("Factory Samples");
    folder.deleteRecursively();
    fuzz::require (folder.createDirectory());
    fuzz::writeInput ("Factory Samples/sample." + juce::String (extensions[data[0] % 4]), data + 1, size - 1);

    FactorySamples samples;
    samples.loadOnce (folder);
    for (int i = 0; i < samples.size(); ++i)
    {
        const auto* sample = samples.get (i);
        fuzz::require (sample != nullptr && sample->getNumSamples() > 0 && sample->getNumChannels() > 0);
    }
    return 0;
}
