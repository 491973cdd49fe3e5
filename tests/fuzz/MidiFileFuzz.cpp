// Fuzz target of MIDI files as the render tool collects them: any bytes as
// the --midi file. What is collected is sorted and every time is a finite
// number (the render places events by their time in 64-bit positions).

#include "tests/fuzz/FuzzSupport.h"
#include "tools/talvora-render/OfflineRenderer.h"

#include <cmath>
#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace talvora;
    using fuzz::require;

    RenderOptions options;
    options.midiFile = fuzz::writeInput ("input.mid", data, size);
    juce::MidiMessageSequence sequence;
    juce::String error;
    if (! OfflineRenderer::collectMidi (options, sequence, error))
        return 0;

    double previous = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const double t = sequence.getEventTime (i);
        require (std::isfinite (t) && t >= previous);
        previous = t;
    }
    return 0;
}
