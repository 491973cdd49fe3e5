// Cost of the voices' classic path: one 64-sample block with 1, 8 and 16
// sounding voices (two saw oscillators each, through the open voice filter),
// as a fraction of the block's real-time budget.

#include "bench/BenchSupport.h"
#include "engine/MEngine.h"
#include "engine/voices/VoiceManager.h"

namespace
{
void BM_VoiceBlock (benchmark::State& state)
{
    const int numVoices = (int) state.range (0);
    talvora::MEngine engine (nullptr);
    engine.prepare (44100.0, 64);
    auto& vm = engine.getVoiceManager();
    vm.setMaxVoices (16);
    engine.setNumVoices (16);
    engine.changeSound ([] (talvora::SoundSettings& s)
    {
        for (auto& osc : s.oscillators)
        {
            osc.enabled = true;
            osc.wave = talvora::OscillatorWave::saw;
        }
        s.oscillators[1].gain = 0.5f;
        s.oscillators[1].coarse = 7.0f;
        s.oscillators[1].fine = 5.0f;
        s.env1[1].sustainDb = 0.0f;
    });

    for (int v = 0; v < numVoices; ++v)
        vm.noteOn (juce::MidiMessage::noteOn (1, 40 + v * 2, (juce::uint8) 100));

    float left[64], right[64];
    float* channels[2] = { left, right };
    for (auto _ : state)
    {
        std::fill (left, left + 64, 0.0f);
        std::fill (right, right + 64, 0.0f);
        vm.renderVoices (channels, 2, 64);
        benchmark::DoNotOptimize (left);
    }
    if (vm.getNumSoundingVoices() != numVoices)
        state.SkipWithError ("voices stopped sounding");
    talvora::bench::reportRealtimeFraction (state, 64);
}
}

BENCHMARK (BM_VoiceBlock)->Arg (1)->Arg (8)->Arg (16);
