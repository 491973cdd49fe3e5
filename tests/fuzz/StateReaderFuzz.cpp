// Fuzz target of the state reader: any bytes after the magic are read into one
// engine, which must neither crash, hang nor end with a value outside the
// ranges its renderers rely on.

#include "engine/MEngine.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto& engine = talvora::fuzz::getQuietEngine();

    // The input is a whole stream; a wrong magic must change nothing, so only
    // streams that pass the check reach the reader (the input's length
    // chooses between host state and preset file).
    talvora::StateStream::Reader in (data, size);
    if ((std::uint32_t) in.readInt() != talvora::StateStream::magic)
        return 0;
    talvora::StateReadContext context;
    context.applyHostFields = (size & 1) != 0;
    engine.readState (in, context);
    talvora::fuzz::checkEngineRanges (engine);

    // Whatever was read can be written again.
    juce::MemoryBlock written;
    engine.saveStateToMemory (written);
    return 0;
}
