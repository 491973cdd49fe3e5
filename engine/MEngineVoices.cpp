// The engine's share of the voices: the wavetables, factory samples and key
// tuning every oscillator reads.

#include "engine/MEngine.h"
#include "engine/parameters/EngineKeyTuning.h"
#include "engine/dsp/FactorySamples.h"
#include "engine/dsp/WavetableBank.h"

namespace talvora
{
// Hands out the engine's wavetable bank, factory samples and key tuning as plain pointers; the
// engine keeps ownership of all three.
OscillatorResources MEngine::getOscillatorResources() const noexcept
{
    OscillatorResources resources;
    resources.wavetables = wavetables.get();
    resources.factorySamples = factorySamples.get();
    resources.tuning = keyTuning.get();
    return resources;
}

void MEngine::rebuildWavetables (double rate)
{
    // The rate is compared as a float, so rates that differ only beyond float precision count as
    // already built.
    if (wavetables->isBuilt() && wavetables->getSampleRate() == (float) rate)
        return;

    // The busy guard covers only the actual rebuild, never the early return above.
    ScopedBusy scopedBusy (busy);
    wavetables->useShared ((float) rate);
}

void MEngine::loadFactorySamples()
{
    // After the first load, this call does nothing.
    if (! factorySamples->isLoaded())
        factorySamples->loadOnce (getFactorySamplesFolder());
}
}
