// Cost of the engine frame itself: a host block through the processor with the
// test tone, and with an idle synth, as a fraction of the real-time budget.

#include "bench/BenchSupport.h"
#include "engine/GlissaroAudioProcessor.h"
#include "engine/GlobalSettings.h"

namespace
{
void runHostBlocks (benchmark::State& state, bool testTone)
{
    const int blockSize = (int) state.range (0);
    talvora::GlobalSettings::testTone.store (testTone);
    talvora::GlissaroAudioProcessor processor;
    processor.prepareToPlay (44100.0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    talvora::GlobalSettings::testTone.store (false);
    talvora::bench::reportRealtimeFraction (state, blockSize);
}

void BM_HostBlock_TestTone (benchmark::State& state) { runHostBlocks (state, true); }
void BM_HostBlock_Idle (benchmark::State& state) { runHostBlocks (state, false); }
}

BENCHMARK (BM_HostBlock_TestTone)->Arg (64)->Arg (512);
BENCHMARK (BM_HostBlock_Idle)->Arg (64)->Arg (512);
