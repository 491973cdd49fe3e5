// Cost of handing a value change to the audio thread: one host write, and one
// 64-sample engine block with 16 sounding voices, with the settings standing
// still and with a host write before every block (so every voice takes the
// settings again). The same for 16 voices of the initial sound (the classic
// path only), with no write, one slot written and every slot written before
// every block.

#include "bench/BenchSupport.h"
#include "engine/MEngine.h"
#include "engine/parameters/ParameterId.h"
#include "engine/voices/VoiceManager.h"

namespace
{
namespace P = talvora::ParameterId;

/** Two saws per voice through the open filter, 16 voices sounding. */
struct SixteenVoices
{
    SixteenVoices()
    {
        engine.prepare (44100.0, 64);
        engine.getVoiceManager().setMaxVoices (16);
        engine.setNumVoices (16);
        engine.setValue (P::vco1Wave, 3.0f, 0);
        engine.setValue (P::vco2Wave, 3.0f, 0);
        engine.setValue (P::vcoMix, 40.0f, 0);
        engine.setValue (P::vco2Coarse, 7.0f, 0);
        engine.setValue (P::env1Sustain, 0.0f, 0);
        for (int v = 0; v < 16; ++v)
            engine.getVoiceManager().noteOn (juce::MidiMessage::noteOn (1, 40 + v * 2, (juce::uint8) 100));
    }

    talvora::MEngine engine { nullptr };
    juce::AudioBuffer<float> buffer { 2, 64 };
    juce::MidiBuffer midi;
};

int slotOf (talvora::MEngine& engine, int id)
{
    return engine.getSlotIndex (id);
}

void BM_HostWrite (benchmark::State& state)
{
    talvora::MEngine engine (nullptr);
    const int slot = slotOf (engine, P::dryWetMix);
    float value = 0.25f;
    for (auto _ : state)
    {
        value = value > 0.5f ? 0.25f : 0.75f;   // a real change every time
        engine.setParameter (slot, value);
    }
}

void BM_EngineBlock16Voices (benchmark::State& state)
{
    const bool writeEveryBlock = state.range (0) != 0;
    SixteenVoices f;
    const int slot = slotOf (f.engine, P::vcfCutoff);
    float value = 0.25f;
    for (auto _ : state)
    {
        if (writeEveryBlock)
        {
            value = value > 0.5f ? 0.25f : 0.75f;
            f.engine.setParameter (slot, value);
        }
        f.engine.process (f.buffer, f.midi);
        benchmark::DoNotOptimize (f.buffer.getReadPointer (0));
    }
    if (f.engine.getVoiceManager().getNumSoundingVoices() != 16)
        state.SkipWithError ("voices stopped sounding");
    talvora::bench::reportRealtimeFraction (state, 64);
}
}

/** 16 held notes of the engine's initial sound. */
void BM_InitialSound16Voices (benchmark::State& state)
{
    const int slotsWritten = (int) state.range (0);
    talvora::MEngine engine { nullptr };
    engine.prepare (44100.0, 64);
    engine.getVoiceManager().setMaxVoices (16);
    engine.setNumVoices (16);
    for (int v = 0; v < 16; ++v)
        engine.getVoiceManager().noteOn (juce::MidiMessage::noteOn (1, 40 + v * 2, (juce::uint8) 100));

    // Slots whose small moves change nothing but the values themselves, never
    // a switch or a wave. The first, the level of the clouds (which are off),
    // leaves the sound as it is, yet every voice takes the settings again:
    // one slot written measures what that costs the voices.
    const int written[] = { P::talvGain, P::vcfCutoff, P::vcfResonance, P::dryWetMix, P::vcoMix };
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    float move = 0.0f;
    for (auto _ : state)
    {
        move = move > 0.0f ? 0.0f : 0.001f;
        for (int i = 0; i < slotsWritten; ++i)
        {
            const int slot = engine.getSlotIndex (written[i % 5]);
            engine.setParameter (slot, 0.5f + move);
        }
        engine.process (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    if (engine.getVoiceManager().getNumSoundingVoices() != 16)
        state.SkipWithError ("voices stopped sounding");
    talvora::bench::reportRealtimeFraction (state, 64);
}

BENCHMARK (BM_HostWrite);
BENCHMARK (BM_InitialSound16Voices)->ArgName ("slotsWritten")->Arg (0)->Arg (1)->Arg (5);
BENCHMARK (BM_EngineBlock16Voices)->ArgName ("writeEveryBlock")->Arg (0)->Arg (1);
