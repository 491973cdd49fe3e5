#include "tests/fuzz/FuzzSupport.h"
#include "engine/GlobalSettings.h"
#include "engine/MEngine.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/parameters/ParameterId.h"
#include "tests/support/RedirectedRoots.h"

#include <cmath>
#include <cstdlib>

namespace talvora::fuzz
{
namespace
{
juce::File& scratch()
{
    static juce::File folder;
    return folder;
}

void removeScratchFolder()
{
    scratch().deleteRecursively();
}

/** The engine value a slot carries lies in the slot's range, as the host
    and the editor could have set it (both Env-1 records and every Env-2
    stage). A synced LFO rate follows the tempo instead, and a model index may
    name any row of the table. */
void checkSlotValue (MEngine& engine, const SoundSettings& s, const ParameterSlot& slot)
{
    namespace P = ParameterId;
    const int id = slot.parameterId;
    if (slot.isFree() || id == P::talvType)
        return;
    const bool env1 = id >= P::env1Attack && id <= P::env1AttackCurve;
    const bool env2 = id >= P::env2StageOn && id <= P::env2Curve;
    const int subIndices = env1 ? 2 : (env2 ? Env2Settings::numStages : 1);
    // dB values come back through a gain: allow for the rounding.
    const double tolerance = (slot.maximum - slot.minimum) * 1e-5;
    for (int sub = 0; sub < subIndices; ++sub)
    {
        const float value = engine.getValue (id, sub);
        require (std::isfinite (value));
        if (id == P::lfoRate && s.lfo[0].sync)
            continue;
        require (value >= slot.minimum - tolerance && value <= slot.maximum + tolerance);
    }
    if (id == P::lfoNumerator || id == P::lfoDenominator)
        require (std::floor (engine.getValue (id, 0)) == engine.getValue (id, 0));
}

bool finite (const float* values, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (! std::isfinite (values[i]))
            return false;
    return true;
}
}

void require (bool condition)
{
    if (! condition)
        std::abort();
}

juce::File getScratchFolder()
{
    return scratch();
}

juce::File writeInput (const juce::String& name, const std::uint8_t* data, size_t size)
{
    auto file = scratch().getChildFile (name);
    juce::FileOutputStream out (file);
    require (out.openedOk());
    out.setPosition (0);
    out.truncate();
    out.write (data, size);
    out.flush();
    return file;
}

MEngine& getQuietEngine()
{
    static MEngine& engine = []() -> MEngine&
    {
        static MEngine e (nullptr);
        e.getPool().stop();
        return e;
    }();
    return engine;
}

void checkEngineRanges (MEngine& engine)
{
    const auto s = engine.getSound();
    for (const auto& lfo : s.lfo)
        require (lfo.wave >= 0 && lfo.wave <= 7 && std::isfinite (lfo.rateHz));
    for (const auto& osc : s.oscillators)
        require (osc.wave >= 0 && osc.wave < OscillatorWave::numWaves && std::isfinite (osc.gain));
    require (s.talvora.density >= 1 && s.talvora.density <= 32);
    require (s.talvora.filterType >= 0 && s.talvora.filterType <= 17);
    require (s.talvora.modDelays >= 0 && s.talvora.modDelays <= 32);
    require (s.vcf.type >= 0 && s.vcf.type <= 17);
    require (s.env2.earlyPercent >= 0.0f && s.env2.earlyPercent <= 100.0f);
    for (const auto& stage : s.env2.stages)
        require (std::isfinite (stage.timeMs) && std::isfinite (stage.levelPercent));
    require (std::isfinite (s.masterGain) && std::isfinite (s.mix.wetGain) && std::isfinite (s.mix.dryGain));
    require (std::isfinite (s.velocity.curve.exponent));
    const int model = s.talvora.modelIndex;
    require (model >= 0 && model < ModelTable::maxModels);
    require (finite (engine.models.getTimes (model).data(), ModelTable::numTimes));
    require (engine.midiChannel.load() >= 0 && engine.midiChannel.load() <= 16);
    for (int slot = 0; slot < MEngine::numSlots; ++slot)
        checkSlotValue (engine, s, engine.getSlot (slot));
    for (int slot = 0; slot < MEngine::numSlots; ++slot)
    {
        const float value = engine.getCachedHostValue (slot);
        require (value >= 0.0f && value <= 1.0f);
        const int controller = engine.getSlot (slot).midiController.load();
        require (controller >= -1 && controller <= 127);
    }
}
}

// Before the first input: every root the product reads or writes goes into a
// folder of this run, and no engine saves the settings when it shuts down, so
// a fuzzing run never touches the user's home.
extern "C" int LLVMFuzzerInitialize (int*, char***);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    char pattern[] = "/tmp/talvora-fuzz-XXXXXX";
    const char* root = mkdtemp (pattern);
    talvora::fuzz::require (root != nullptr);
    talvora::fuzz::scratch() = juce::File (juce::String (root));
    talvora::test::redirectRoots (root);
    talvora::GlobalSettings::saveSettingsFile.store (false);
    std::atexit (talvora::fuzz::removeScratchFolder);
    return 0;
}
