// The engine's share of the voices: the wavetables, factory samples and key
// tuning every oscillator reads, and the hand-over of Env-1 changes to the
// sounding voices.

#include "engine/MEngine.h"
#include "engine/EngineKeyTuning.h"
#include "engine/dsp/FactorySamples.h"
#include "engine/dsp/WavetableBank.h"

namespace talvora
{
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
    if (wavetables->isBuilt() && wavetables->getSampleRate() == (float) rate)
        return;

    ScopedBusy scopedBusy (busy);
    wavetables->build ((float) rate);
}

void MEngine::loadFactorySamples()
{
    if (! factorySamples->isLoaded())
        factorySamples->loadOnce (getFactorySamplesFolder());
}

void MEngine::updateVoiceEnvelopes (int record) noexcept
{
    // Any thread: the sounding voices pick the record up at their next block.
    envelopeChangeRecord.store (record == 1 ? 1 : 0);
    envelopeChanges.fetch_add (1);
    effectCounts.envelopeUpdates.fetch_add (1);
}
}
