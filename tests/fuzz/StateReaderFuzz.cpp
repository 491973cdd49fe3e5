// Fuzz target of the state reader: any bytes after the magic are read into one
// engine, which must neither crash, hang nor end with a value outside the
// ranges its renderers rely on.

#include "engine/MEngine.h"
#include "engine/MTalvoraPool.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
using talvora::MEngine;

void require (bool condition)
{
    if (! condition)
        std::abort();
}

bool finite (const float* values, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (! std::isfinite (values[i]))
            return false;
    return true;
}

void checkRanges (MEngine& engine)
{
    const auto& s = engine.sound;
    for (const auto& lfo : s.lfo)
        require (lfo.wave >= 0 && lfo.wave <= 7 && std::isfinite (lfo.rateHz));
    for (const auto& osc : s.oscillators)
        require (osc.wave >= 0 && osc.wave < talvora::OscillatorWave::numWaves && std::isfinite (osc.gain));
    require (s.talvora.density >= 1 && s.talvora.density <= 32);
    require (s.talvora.filterType >= 0 && s.talvora.filterType <= 17);
    require (s.talvora.modDelays >= 0 && s.talvora.modDelays <= 32);
    require (s.vcf.type >= 0 && s.vcf.type <= 17);
    require (s.env2.earlyPercent >= 0.0f && s.env2.earlyPercent <= 100.0f);
    for (const auto& stage : s.env2.stages)
        require (std::isfinite (stage.timeMs) && std::isfinite (stage.levelPercent));
    require (std::isfinite (s.masterGain) && std::isfinite (s.mix.wetGain) && std::isfinite (s.mix.dryGain));
    require (finite (s.velocity.curve.gains.data(), s.velocity.curve.gains.size()));
    const int model = engine.models.getCurrentIndex();
    require (model >= 0 && model < talvora::ModelTable::maxModels);
    require (finite (engine.models.getTimes (model).data(), talvora::ModelTable::numTimes));
    require (engine.midiChannel.load() >= 0 && engine.midiChannel.load() <= 16);
    for (int slot = 0; slot < MEngine::numSlots; ++slot)
    {
        const float value = engine.getCachedHostValue (slot);
        require (value >= 0.0f && value <= 1.0f);
        const int controller = engine.getSlot (slot).midiController.load();
        require (controller >= -1 && controller <= 127);
    }
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    static MEngine& engine = []() -> MEngine&
    {
        static MEngine e (nullptr);
        // No cloud renders in the background: the reader alone is under test.
        e.getPool().stop();
        return e;
    }();

    // The input is a whole stream; a wrong magic must change nothing, so only
    // streams that pass the check reach the reader (the first byte of the rest
    // chooses between host state and preset file).
    talvora::StateStream::Reader in (data, size);
    if ((std::uint32_t) in.readInt() != talvora::StateStream::magic)
        return 0;
    talvora::StateReadContext context;
    context.applyHostFields = (size & 1) != 0;
    engine.readState (in, context);
    checkRanges (engine);

    // Whatever was read can be written again.
    juce::MemoryBlock written;
    engine.saveStateToMemory (written);
    return 0;
}
