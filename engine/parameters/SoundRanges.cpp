#include "engine/parameters/SoundRanges.h"
#include "engine/parameters/ParameterRows.h"
#include "engine/dsp/ValueConversions.h"

#include <algorithm>
#include <cmath>

namespace talvora
{
namespace
{
namespace P = ParameterId;

/** The values one field may hold. */
struct Range
{
    float low, high;
    /** The tempo-sync fraction: whole numbers, as its setter stores them. */
    bool whole = false;

    float apply (float v) const noexcept
    {
        if (std::isnan (v))
            return low;
        v = v < low ? low : (v > high ? high : v);
        return whole ? std::floor (v + 0.5f) : v;
    }
};

/** The range of the host slot that carries id. */
Range slot (int id) noexcept
{
    const auto& row = ParameterRows::find (id);
    return { row.minimum, row.maximum };
}

Range wholeNumbers (int id) noexcept
{
    auto range = slot (id);
    range.whole = true;
    return range;
}

/** A linear gain whose slot is in dB. The bottom is the gain the setter
    stores at the slot's minimum; the top is the slot's maximum as the nearest
    float, as stored gains have always been read (the setter's float
    arithmetic lands one step above it). */
Range gainsOf (int id) noexcept
{
    const auto range = slot (id);
    const auto exactGain = [] (float dB) { return (float) std::pow (10.0, (double) dB / 20.0); };
    return { std::min (ValueConversions::decibelsToGain (range.low), exactGain (range.low)), exactGain (range.high) };
}

/** A linear gain a 0..100 % mix sets: the mix reaches unity at most. */
Range mixGains() noexcept
{
    return { 0.0f, 1.0f };
}

/** The dry and the wet path's gains: the mix sets them up to unity, their
    own levels (in dB) up to the loudest gain any control sets, +6 dB, as
    stored sounds have always been read. */
Range pathGains() noexcept
{
    return { 0.0f, gainsOf (P::mainVolume).high };
}

template <typename Record, typename Value>
struct Field
{
    Value Record::* member;
    Range range;
};

template <typename Record>
using Floats = std::initializer_list<Field<Record, float>>;
template <typename Record>
using Ints = std::initializer_list<Field<Record, int>>;

template <typename Record>
void limitFields (Record& record, Floats<Record> fields) noexcept
{
    for (const auto& f : fields)
        record.*(f.member) = f.range.apply (record.*(f.member));
}

template <typename Record>
void limitFields (Record& record, Ints<Record> fields) noexcept
{
    for (const auto& f : fields)
    {
        const int low = (int) f.range.low, high = (int) f.range.high;
        const int v = record.*(f.member);
        record.*(f.member) = v < low ? low : (v > high ? high : v);
    }
}
}

void SoundRanges::limit (SoundSettings& sound) noexcept
{
    // Record 1 of Env-1 and of the LFO holds the same values as record 0.
    for (auto& record : sound.env1)
        limitFields<Env1Settings> (record, {
            { &Env1Settings::attackMs, slot (P::env1Attack) },
            { &Env1Settings::time2Ms, slot (P::env1Decay) },    // no slot: as the other Env-1 times
            { &Env1Settings::decayMs, slot (P::env1Decay) },
            { &Env1Settings::releaseMs, slot (P::env1Release) },
            { &Env1Settings::attackCurve, slot (P::env1AttackCurve) },
            { &Env1Settings::sustainDb, slot (P::env1Sustain) },
        });

    for (auto& lfo : sound.lfo)
    {
        limitFields<LfoSettings> (lfo, {
            { &LfoSettings::rateHz, slot (P::lfoRate) },
            { &LfoSettings::lateMs, slot (P::lfoLate) },
            { &LfoSettings::phaseDegrees, slot (P::lfoPhase) },
            { &LfoSettings::env1Depth, slot (P::lfoModEnv1) },
            { &LfoSettings::env2Depth, slot (P::lfoModEnv2) },
            { &LfoSettings::earlyPercent, slot (P::lfoEarly) },
            { &LfoSettings::numerator, wholeNumbers (P::lfoNumerator) },
            { &LfoSettings::denominator, wholeNumbers (P::lfoDenominator) },
        });
        limitFields<LfoSettings> (lfo, { { &LfoSettings::wave, slot (P::lfoWave) } });
    }

    for (auto& stage : sound.env2.stages)
        limitFields<Env2Stage> (stage, {
            { &Env2Stage::timeMs, slot (P::env2Time) },
            { &Env2Stage::levelPercent, slot (P::env2Level) },
            { &Env2Stage::curvePercent, slot (P::env2Curve) },
        });
    limitFields<Env2Settings> (sound.env2, { { &Env2Settings::earlyPercent, slot (P::env2Early) } });

    // Both oscillators share the ranges of VCO-1's slots.
    for (auto& osc : sound.oscillators)
        limitFields<OscillatorSettings> (osc, {
            { &OscillatorSettings::gain, mixGains() },
            { &OscillatorSettings::coarse, slot (P::vco1Coarse) },
            { &OscillatorSettings::fine, slot (P::vco1Fine) },
            { &OscillatorSettings::shape, slot (P::vco1Shape) },
            { &OscillatorSettings::lfoDepth, slot (P::vcoModLfo) },
            { &OscillatorSettings::env1Depth, slot (P::vcoModEnv1) },
            { &OscillatorSettings::env2Depth, slot (P::vcoModEnv2) },
        });

    limitFields<MixSettings> (sound.mix, {
        { &MixSettings::wetGain, pathGains() },
        { &MixSettings::dryGain, pathGains() },
        { &MixSettings::talvoraGain, gainsOf (P::talvGain) },
    });

    limitFields<VcfSettings> (sound.vcf, {
        { &VcfSettings::cutoffHz, slot (P::vcfCutoff) },
        { &VcfSettings::resonancePercent, slot (P::vcfResonance) },
        { &VcfSettings::lfoDepth, slot (P::vcfModLfo) },
        { &VcfSettings::env1Depth, slot (P::vcfModEnv1) },
        { &VcfSettings::env2Depth, slot (P::vcfModEnv2) },
        { &VcfSettings::velocityDepth, slot (P::vcfModVelocity) },
        { &VcfSettings::keyTracking, slot (P::vcfModKey) },
        { &VcfSettings::storedFloat, Range { 16.0f, 16000.0f } },   // no slot: the range it was always read in
    });
    limitFields<VcfSettings> (sound.vcf, { { &VcfSettings::type, slot (P::vcfType) } });

    limitFields<DriveSettings> (sound.drive, { { &DriveSettings::drive, slot (P::drive) } });
    limitFields<VelocitySettings> (sound.velocity, {
        { &VelocitySettings::sensitivity, slot (P::env1Sensitivity) },
        { &VelocitySettings::amountPercent, slot (P::env1Velocity) },
    });
    limitFields<SoundSettings> (sound, {
        { &SoundSettings::glideMs, slot (P::glideTime) },
        { &SoundSettings::masterGain, gainsOf (P::mainVolume) },
    });

    limitFields<TalvoraSettings> (sound.talvora, {
        { &TalvoraSettings::renderMs, slot (P::talvRender) },
        { &TalvoraSettings::timeMs, slot (P::talvTime) },
        { &TalvoraSettings::spreadPercent, slot (P::talvSpread) },
        { &TalvoraSettings::sizePercent, slot (P::talvSize) },
        { &TalvoraSettings::modLfo, slot (P::talvModLfo) },
        { &TalvoraSettings::modEnv1, slot (P::talvModEnv2) },   // no slot: as the Env-2 depth
        { &TalvoraSettings::modEnv2, slot (P::talvModEnv2) },
        { &TalvoraSettings::widthPercent, slot (P::talvWidth) },
        { &TalvoraSettings::cutoffHz, slot (P::talvCutoff) },
        { &TalvoraSettings::resonancePercent, slot (P::talvResonance) },
        { &TalvoraSettings::filterModLfo, slot (P::talvFilterModLfo) },
        { &TalvoraSettings::filterModEnv2, slot (P::talvFilterModEnv2) },
    });
    limitFields<TalvoraSettings> (sound.talvora, {
        { &TalvoraSettings::density, slot (P::talvDensity) },
        { &TalvoraSettings::modDelays, slot (P::talvModDelays) },
        { &TalvoraSettings::filterType, slot (P::talvFilterType) },
    });
}
}
