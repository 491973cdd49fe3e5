// Cost of voices playing their delay clouds: one 64-sample engine block
// (voices, drive, master gain) with 1, 8 and 16 held notes while "Talv-Active"
// is on at the default sound and every key's cloud has been rendered first,
// as a fraction of the block's real-time budget.
//
// Every row times the same stretch of the notes (1000 blocks, about 1.45 s),
// starting `settle` blocks after the note-ons: 0 while the voices still copy
// delay blocks from the pool's clouds, 7200 (about 10.4 s) once every store
// holds only the voice's own blocks ("copying" tells which). "modulated"
// moves all 32 taps ("Talv-Mod Delays" 32, "Talv-Mod LFO" 100), so every tap
// reads through the cubic interpolation instead of copying its block.

#include "bench/BenchSupport.h"
#include "engine/MEngine.h"
#include "engine/parameters/ParameterId.h"
#include "engine/voices/VoiceManager.h"
#include "tools/talvora-render/OfflineRenderer.h"

#include <algorithm>
#include <vector>

namespace
{
namespace P = talvora::ParameterId;

void BM_CloudVoiceBlock (benchmark::State& state)
{
    const int numVoices = (int) state.range (0);
    const bool modulated = state.range (1) != 0;

    talvora::MEngine engine (nullptr);
    engine.prepare (44100.0, 64);
    auto& vm = engine.getVoiceManager();
    vm.setMaxVoices (16);
    engine.setNumVoices (16);
    if (modulated)
    {
        engine.setValue (P::talvModDelays, 32.0f, 0);
        engine.setValue (P::talvModLfo, 100.0f, 0);
    }
    engine.setValue (P::talvActive, 1.0f, 0);
    engine.setValue (P::renderRequest, 1.0f, 0);

    juce::String error;
    if (! talvora::OfflineRenderer::waitForClouds (engine, error, 120000))
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    for (int v = 0; v < numVoices; ++v)
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + v * 2, (juce::uint8) 100), 0);
    buffer.clear();
    engine.process (buffer, midi);
    midi.clear();
    for (int b = 0; b < (int) state.range (2); ++b)
    {
        buffer.clear();
        engine.process (buffer, midi);
    }
    bool copying = false;
    for (int v = 0; v < 16; ++v)   // the voice manager starts notes on any slot
        copying = copying || vm.getVoice (v)->isCopyingCloud();
    state.counters["copying"] = copying ? 1.0 : 0.0;

    for (auto _ : state)
    {
        buffer.clear();
        engine.process (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    if (vm.getNumSoundingVoices() != numVoices)
        state.SkipWithError ("voices stopped sounding");
    talvora::bench::reportRealtimeFraction (state, 64);
}
}

BENCHMARK (BM_CloudVoiceBlock)
    ->ArgNames ({ "voices", "modulated", "settle" })
    ->Args ({ 1, 0, 0 })->Args ({ 8, 0, 0 })->Args ({ 16, 0, 0 })
    ->Args ({ 1, 0, 7200 })->Args ({ 8, 0, 7200 })->Args ({ 16, 0, 7200 })
    ->Args ({ 16, 1, 0 })->Args ({ 16, 1, 7200 })
    ->Iterations (1000)->Repetitions (5)->ReportAggregatesOnly (true)
    // On a shared machine the quickest repetition is the steadiest figure.
    ->ComputeStatistics ("min", [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); });
