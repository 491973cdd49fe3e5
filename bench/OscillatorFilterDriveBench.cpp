// Cost of the oscillators, the filters and the drive per 64-sample block, as a
// fraction of the block's real-time budget at 44.1 kHz (counter rt_fraction),
// and the time of one wavetable build (which runs inside the host's prepare).

#include "BenchSupport.h"

#include "engine/parameters/ParameterId.h"
#include "engine/dsp/DcBlocker.h"
#include "engine/dsp/DriveEffect.h"
#include "engine/dsp/LadderFilter.h"
#include "engine/dsp/OscillatorSources.h"
#include "engine/dsp/VoiceFilter.h"
#include "engine/dsp/WavetableBank.h"
#include "engine/dsp/WavetableOscillator.h"

#include <cmath>

using namespace talvora;

namespace
{
// Block length in samples: every buffer here is this long, and each real-time fraction is reported
// against this many samples.
constexpr int n = 64;

const WavetableBank& sharedBank()
{
    // The function-local static is built once, at 44.1 kHz, on the first call, so the oscillator
    // benchmarks share one build and its cost stays out of their timed loops.
    static WavetableBank bank;
    if (! bank.isBuilt())
        bank.build (44100.0f);
    return bank;
}

/** A stereo block of a mixed signal, refreshed so filters never settle into silence. */
struct StereoBlock
{
    float left[n], right[n];
    // Lets process calls that take an array of channel pointers see both buffers at once.
    float* channels[2] = { left, right };
    // Runs on across refills, so successive blocks continue the same waveforms instead of
    // repeating one block.
    int phase = 0;

    void refill() noexcept
    {
        for (int i = 0; i < n; ++i, ++phase)
        {
            left[i] = 0.5f * std::sin (0.0627f * (float) phase) + 0.2f * std::sin (0.31f * (float) phase);
            right[i] = 0.5f * std::sin (0.0471f * (float) phase);
        }
        // Masks phase back to 16 bits after every block: 1024 blocks advance it by 65536, which
        // wraps to 0, so the float conversion of phase stays exact.
        phase &= 0xffff;
    }
};

struct Modulation
{
    float lfo[n], env1[n], env2[n];
    Modulation()
    {
        for (int i = 0; i < n; ++i)
        {
            // A fixed sine for lfo, a constant 0.8 for env1 and a ramp from 0 to 63/64 for env2,
            // built once and reused for every block.
            lfo[i] = std::sin (0.1f * (float) i);
            env1[i] = 0.8f;
            env2[i] = (float) i / n;
        }
    }
    ModulationBlocks blocks() const noexcept { return { lfo, env1, env2 }; }
};

/** Times `process` on a fresh stereo block per iteration. */
template <typename Process>
void timeStereoBlocks (benchmark::State& state, Process&& process)
{
    StereoBlock block;
    for (auto _ : state)
    {
        // The refill is inside the timed loop, so every reported time includes the cost of
        // computing the test signal.
        block.refill();
        process (block);
        benchmark::DoNotOptimize (block.left);
    }
    bench::reportRealtimeFraction (state, n);
}
}

static void WavetableBankBuild (benchmark::State& state)
{
    // One bank is rebuilt on every iteration, and ClobberMemory keeps the writes of each build
    // from being optimised away.
    WavetableBank bank;
    const float rate = (float) state.range (0);
    for (auto _ : state)
    {
        bank.build (rate);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (WavetableBankBuild)->Arg (44100)->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond);

static void WavetableOscillatorBlock (benchmark::State& state)
{
    WavetableOscillator osc;
    osc.reset (44100.0f);
    osc.setWavetable (&sharedBank().getWavetable (Wavetable::saw));
    float pitch[n], shape[n], out[n];
    std::fill (pitch, pitch + n, 57.0f);
    // The argument becomes the shape value: Arg (60) gives 0.6 for every sample.
    std::fill (shape, shape + n, (float) state.range (0) / 100.0f);

    for (auto _ : state)
    {
        osc.render (pitch, shape, out);
        benchmark::DoNotOptimize (out);
    }
    bench::reportRealtimeFraction (state, n);
}
BENCHMARK (WavetableOscillatorBlock)->Arg (0)->Arg (60);

/** Both VCOs of a voice with pitch and shape modulation; the argument is VCO-2's wave. */
static void OscillatorSourcesBlock (benchmark::State& state)
{
    namespace P = ParameterId;
    OscillatorSources master;
    master.setResources ({ &sharedBank(), nullptr, nullptr });
    master.start (44100.0f, 127);
    // The settings are edited on a copy, then written back into slots 0 and 1 of master.
    auto settings = master.getSettings();
    setOscillatorValue (settings, P::oscOn, 1.0f, 0);
    setOscillatorValue (settings, P::oscOn, 1.0f, 1);
    setOscillatorValue (settings, P::vco1Wave, 3.0f, 0);
    setOscillatorValue (settings, P::vco2Wave, (float) state.range (0), 0);
    setOscillatorValue (settings, P::vco1Shape, 30.0f, 0);
    setOscillatorValue (settings, P::vcoModLfo, 2.0f, 0);
    setOscillatorValue (settings, P::vco1ShapeMod, 1.0f, 0);
    master[0].settings = settings[0];
    master[1].settings = settings[1];

    OscillatorSources voice;
    voice.setResources (master.getResources());
    voice.start (44100.0f, 60);
    // The voice shares master's resources and takes its settings through noteCopy, so the timed
    // voice carries the values set above.
    voice.copyFrom (master, OscillatorSources::noteCopy);

    const Modulation modulation;
    float out[n];
    for (auto _ : state)
    {
        // Clears out before every render, so each timed block starts from zeros whatever render
        // leaves in it.
        std::fill (out, out + n, 0.0f);
        voice.render (out, nullptr, modulation.blocks());
        benchmark::DoNotOptimize (out);
    }
    bench::reportRealtimeFraction (state, n);
}
BENCHMARK (OscillatorSourcesBlock)->Arg (0)->Arg (5)->Arg (8);

static void VoiceFilterBlock (benchmark::State& state)
{
    VcfSettings settings;
    settings.cutoffHz = 800.0f;
    settings.resonancePercent = 70.0f;
    settings.lfoDepth = 20.0f;
    settings.env2Depth = 30.0f;
    settings.keyTracking = 50.0f;

    VoiceFilter filter;
    filter.applySettings (settings);
    filter.startNote();
    const Modulation modulation;

    timeStereoBlocks (state, [&] (StereoBlock& block)
    {
        // The cutoff is recomputed from the modulation blocks before every process call, so the
        // cost of that computation is timed as well.
        filter.computeCutoff (modulation.blocks(), settings, 100, 64);
        filter.process (block.channels);
    });
}
BENCHMARK (VoiceFilterBlock);

static void CloudPreFilterAndDcBlockersBlock (benchmark::State& state)
{
    TalvoraSettings settings;
    settings.filterActive = true;
    settings.cutoffHz = 1200.0f;
    settings.resonancePercent = 40.0f;
    settings.filterModLfo = 25.0f;

    LadderFilter preFilter;
    preFilter.restartSmoothing();
    DcBlocker inputDc, outputDc;
    inputDc.setSampleRate (44100.0f);
    outputDc.setSampleRate (44100.0f);
    const Modulation modulation;

    timeStereoBlocks (state, [&] (StereoBlock& block)
    {
        // Only the left channel goes through the input blocker and the pre-filter; the output
        // blocker then processes both channels.
        inputDc.processChannel (0, block.left);
        preFilter.process (block.left, settings, modulation.blocks());
        outputDc.process (block.channels);
    });
}
BENCHMARK (CloudPreFilterAndDcBlockersBlock);

/** The stereo drive at a fixed setting (argument: drive -100..100). */
static void DriveBlock (benchmark::State& state)
{
    DriveEffect drive;
    drive.setSettings ({ true, (float) state.range (0) });
    StereoBlock block;

    // let the drive value arrive before timing
    for (int i = 0; i < 3000; ++i)
    {
        block.refill();
        drive.process (block.channels);
    }

    timeStereoBlocks (state, [&] (StereoBlock& b) { drive.process (b.channels); });
}
// Two strengths are timed for each sign of the drive setting.
BENCHMARK (DriveBlock)->Arg (10)->Arg (100)->Arg (-10)->Arg (-100);
