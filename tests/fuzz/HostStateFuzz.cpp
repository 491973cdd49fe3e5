// Fuzz target of the host's whole state path: any block a host hands the
// processor's state call (its size and magic checks, the engine's stop and
// wait, the reader). Foreign blocks must change nothing; every block leaves
// the values in the renderers' ranges and a state that reads back whole.

#include "engine/GlissaroAudioProcessor.h"
#include "engine/clouds/MTalvoraPool.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <limits>

namespace
{
talvora::GlissaroAudioProcessor& getProcessor()
{
    static talvora::GlissaroAudioProcessor& processor = []() -> talvora::GlissaroAudioProcessor&
    {
        static talvora::GlissaroAudioProcessor p;
        p.getEngine().getPool().stop();
        return p;
    }();
    return processor;
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace talvora;
    auto& processor = getProcessor();
    auto& engine = processor.getEngine();

    juce::MemoryBlock before;
    processor.getStateInformation (before);

    const auto length = (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max());
    processor.setStateInformation (data, length);
    fuzz::checkEngineRanges (engine);

    juce::MemoryBlock after;
    processor.getStateInformation (after);
    if (! MEngine::looksLikeState (data, length))
        fuzz::require (after == before);

    // What the processor writes, it reads back whole.
    fuzz::require (engine.loadStateFromMemory (after.getData(), (int) after.getSize()) == MEngine::StateLoad::loaded);
    return 0;
}
