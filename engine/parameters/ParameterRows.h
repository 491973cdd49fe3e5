/*
 * Holds the table of host slot rows and a lookup by ParameterId. MEngine::createParameters walks
 * rows from first to last and hands each one to addParameter, which takes the first free slot, so
 * a row's position in the array becomes its slot index. On the way, the modelCount placeholder in
 * a maximum is swapped for the engine's model count. SoundRanges reads the same rows through find,
 * so a stored sound is clamped to exactly the ranges the host and the editor offer. Changing a
 * minimum or maximum here therefore changes both the host's range and how old sounds are brought
 * into range when read.
 */
#pragma once

#include "engine/parameters/ParameterId.h"
#include "engine/parameters/UnitCurve.h"

namespace talvora
{
/** One host slot as the parameter table fills it: the engine value it
    carries, its name, range, default, step, unit curve and flags. */
struct ParameterRow
{
    /* The engine value this slot carries. addParameter copies it into ParameterSlot::parameterId,
       and getParameterSlot finds a slot by scanning for it. If two rows shared an id, both that
       scan and find would return the first match. */
    int id;
    /* Becomes the slot's juce::String name. */
    const char* name;
    /* The host's range, default and step, in the units the curve shows. For example, VCF Cutoff
       runs 16..22050 Hz with its default at the top, in steps of 1. A maximum equal to modelCount
       (-1) is a placeholder: createParameters replaces it with getNumModels() for the host slot.
       find still returns -1, so a caller that reads the maximum through find has to do the same
       replacement. */
    float minimum, maximum, defaultValue, step;
    /* A UnitCurve constant. addParameter stores it in the slot and also derives the slot's unit
       label from it with getUnitLabel. */
    int curve;
    /* addParameter sets the slot's extended flag only when both flags are true. VCO Mix (renders,
       automated) is extended; Talv-Active (renders, fixed) and Main Volume (quiet) are not. */
    bool rendersTalvora, automatable;
};

/** The 72 host slots in slot order. Their ranges are what the host and the
    editor can set, and what a stored sound is brought into when it is read. */
namespace ParameterRows
{
/* Names for the two bool columns, so each row reads as words instead of true and false. The first
   pair fills rendersTalvora and the second fills automatable. */
constexpr bool renders = true, quiet = false;
/* Used in the automatable column: fixed marks rows such as VCF Type, Env-2 Stage and Max Num
   Voices. */
constexpr bool automated = true, fixed = false;
/** Stands for the model count, which is only known when the table is built. */
constexpr float modelCount = -1.0f;

namespace P = ParameterId;
namespace C = UnitCurve;

/* The order is the slot order. Inserting or moving a row shifts every later value to a different
   slot index. addParameter returns without doing anything once no slot is free, so a row past the
   last host slot would get no slot. The table is constexpr, so find can also be evaluated at
   compile time. */
inline constexpr ParameterRow rows[] = {
    { P::mainVolume,        "Main Volume",           -80.0f,    6.0f,     0.0f,  0.1f,   C::cubicDecibels,          quiet,   automated },
    { P::vcoMix,            "VCO Mix",                 0.0f,  100.0f,    50.0f,  1.0f,   C::percent,                renders, automated },
    { P::vco1Wave,          "VCO-1 Wave",              0.0f,   12.0f,     0.0f,  1.0f,   C::selector,               renders, automated },
    { P::vco1Coarse,        "VCO-1 Coarse Tune",     -24.0f,   24.0f,     0.0f,  1.0f,   C::linear,                 renders, automated },
    { P::vco1Fine,          "VCO-1 Fine Tune",      -100.0f,  100.0f,     0.0f,  1.0f,   C::linear,                 renders, automated },
    { P::vco1Shape,         "VCO-1 Shape",             0.0f,  100.0f,     0.0f,  0.1f,   C::percent,                renders, automated },
    { P::vco2Wave,          "VCO-2 Wave",              0.0f,   12.0f,     0.0f,  1.0f,   C::selector,               renders, automated },
    { P::vco2Coarse,        "VCO-2 Coarse Tune",     -24.0f,   24.0f,     0.0f,  1.0f,   C::linear,                 renders, automated },
    { P::vco2Fine,          "VCO-2 Fine Tune",      -100.0f,  100.0f,     0.0f,  1.0f,   C::linear,                 renders, automated },
    { P::vco2Shape,         "VCO-2 Shape",             0.0f,  100.0f,     0.0f,  0.1f,   C::percent,                renders, automated },
    { P::vcoModLfo,         "VCO-Mod LFO",             0.0f,   12.0f,     0.0f,  0.01f,  C::linear,                 renders, automated },
    { P::vcoModEnv1,        "VCO-Mod Env-1",         -24.0f,   24.0f,     0.0f,  0.01f,  C::linear,                 renders, automated },
    { P::vcoModEnv2,        "VCO-Mod Env-2",         -48.0f,   48.0f,     0.0f,  0.01f,  C::linear,                 renders, automated },
    { P::vco1PitchMod,      "VCO-1 Pitch Mod",         0.0f,    1.0f,     0.0f,  1.0f,   C::onOff,                  renders, automated },
    { P::vco2PitchMod,      "VCO-2 Pitch Mod",         0.0f,    1.0f,     0.0f,  1.0f,   C::onOff,                  renders, automated },
    { P::vco1ShapeMod,      "VCO-1 Shape Mod",         0.0f,    1.0f,     0.0f,  1.0f,   C::onOff,                  renders, automated },
    { P::vco2ShapeMod,      "VCO-2 Shape Mod",         0.0f,    1.0f,     0.0f,  1.0f,   C::onOff,                  renders, automated },
    { P::lfoEarly,          "LFO Early",               0.0f,  100.0f,     0.0f,  0.1f,   C::percent,                renders, automated },
    { P::lfoLate,           "LFO Late",                0.0f, 5000.0f,     0.0f,  1.0f,   C::squareRootMilliseconds, renders, automated },
    { P::lfoRate,           "LFO Rate",                0.1f,   99.0f,     0.0f,  0.01f,  C::logHertz,               renders, automated },
    { P::lfoPhase,          "LFO Phase",               0.0f,  360.0f,     0.0f,  1.0f,   C::linear,                 renders, automated },
    { P::lfoWave,           "LFO Wave",                0.0f,    7.0f,     0.0f,  1.0f,   C::selector,               renders, automated },
    { P::lfoNumerator,      "LFO Nom",                 1.0f,   32.0f,     1.0f,  1.0f,   C::linear,                 renders, automated },
    { P::lfoDenominator,    "LFO Denom",               1.0f,   32.0f,     1.0f,  1.0f,   C::linear,                 renders, automated },
    { P::lfoModEnv1,        "LFO-Mod Env-1",         -15.0f,   15.0f,     0.0f,  0.01f,  C::logHertz,               renders, automated },
    { P::lfoModEnv2,        "LFO-Mod Env-2",         -15.0f,   15.0f,     0.0f,  0.01f,  C::logHertz,               renders, automated },
    { P::vcfType,           "VCF Type",                0.0f,   17.0f,     0.0f,  1.0f,   C::selector,               quiet,   fixed },
    { P::vcfCutoff,         "VCF Cutoff",             16.0f, 22050.0f, 22050.0f, 1.0f,   C::logHertz,               quiet,   automated },
    { P::vcfResonance,      "VCF Reson",               0.0f,  100.0f,    50.0f,  0.1f,   C::percent,                quiet,   automated },
    { P::vcfModLfo,         "VCF-Mod LFO",             0.0f,  100.0f,     0.0f,  0.1f,   C::percent,                quiet,   automated },
    { P::vcfModEnv1,        "VCF-Mod Env-1",        -100.0f,  100.0f,     0.0f,  0.1f,   C::percent,                quiet,   automated },
    { P::vcfModEnv2,        "VCF-Mod Env-2",        -100.0f,  100.0f,     0.0f,  0.1f,   C::percent,                quiet,   automated },
    { P::vcfModVelocity,    "VCF-Mod Velocity",     -100.0f,  100.0f,     0.0f,  0.1f,   C::percent,                quiet,   automated },
    { P::vcfModKey,         "VCF-Mod Key",          -100.0f,  100.0f,     0.0f,  0.1f,   C::percent,                quiet,   automated },
    { P::env1AttackCurve,   "Env-1 Attack Curve",      0.0f,  100.0f,     0.0f,  0.1f,   C::percent,                quiet,   automated },
    { P::env1Attack,        "Env-1 Attack",            0.0f, 30000.0f,    0.0f,  1.0f,   C::squareRootMilliseconds, quiet,   automated },
    { P::env1Decay,         "Env-1 Decay",             0.0f, 30000.0f,  500.0f,  1.0f,   C::squareRootMilliseconds, quiet,   automated },
    { P::env1Sustain,       "Env-1 Sustain",         -80.0f,    0.0f,   -12.0f,  0.1f,   C::cubicDecibels,          quiet,   automated },
    { P::env1Release,       "Env-1 Release",           0.0f, 90000.0f, 1000.0f,  1.0f,   C::squareRootMilliseconds, quiet,   automated },
    { P::env1Sensitivity,   "Env-1 Sensitivity",    -100.0f,  100.0f,     0.0f,  0.1f,   C::percent,                quiet,   automated },
    { P::env1Velocity,      "Env-1 Velocity",          0.0f,  100.0f,   100.0f,  0.1f,   C::percent,                quiet,   automated },
    { P::env2Stage,         "Env-2 Stage",             0.0f,    4.0f,     0.0f,  1.0f,   C::selector,               quiet,   fixed },
    { P::env2Time,          "Env-2 Time",              0.0f, 10000.0f,    0.0f,  1.0f,   C::squareRootMilliseconds, renders, automated },
    { P::env2Level,         "Env-2 Level",             0.0f,  100.0f,     0.0f,  0.1f,   C::percent,                renders, automated },
    { P::env2Curve,         "Env-2 Curve",          -100.0f,  100.0f,     0.0f,  0.1f,   C::percent,                renders, automated },
    { P::env2Early,         "Env-2 Early",             0.0f,  100.0f,     0.0f,  0.1f,   C::percent,                renders, automated },
    { P::env2Repeat,        "Env-2 Repeat",            0.0f,    1.0f,     0.0f,  1.0f,   C::onOff,                  renders, automated },
    { P::dryWetMix,         "Dry/Wet Mix",             0.0f,  100.0f,     0.0f,  0.1f,   C::percent,                quiet,   automated },
    { P::talvActive,        "Talv-Active",             0.0f,    1.0f,     0.0f,  1.0f,   C::onOff,                  renders, fixed },
    { P::talvRender,        "Talv-Render",             0.0f, 10000.0f, 5000.0f,  1.0f,   C::squareRootMilliseconds, renders, automated },
    { P::talvDensity,       "Talv-Density",            1.0f,   32.0f,    32.0f,  1.0f,   C::linear,                 quiet,   automated },
    { P::talvSpread,        "Talv-Spread",             0.0f,  100.0f,    50.0f,  0.1f,   C::percent,                renders, automated },
    { P::talvSize,          "Talv-Size",              10.0f,  100.0f,   100.0f,  0.1f,   C::percent,                renders, fixed },
    { P::talvType,          "Talv-Type",               0.0f, modelCount,  0.0f,  1.0f,   C::selector,               renders, fixed },
    { P::talvFreeze,        "Talv-Freeze",             0.0f,    1.0f,     0.0f,  1.0f,   C::onOff,                  renders, automated },
    { P::talvTime,          "Talv-Time",              25.0f, 4000.0f, 1000.0f,  1.0f,   C::squareRootMilliseconds, renders, automated },
    { P::talvWindowed,      "Talv-Windowed",           0.0f,    1.0f,     0.0f,  1.0f,   C::onOff,                  renders, automated },
    { P::talvWidth,         "Talv-Width",              0.0f,  100.0f,     0.0f,  0.1f,   C::percent,                renders, automated },
    { P::talvGain,          "Talv-Gain",              -6.0f,    6.0f,     0.0f,  0.1f,   C::decibels,               quiet,   automated },
    { P::talvModLfo,        "Talv-Mod LFO",            0.0f,  100.0f,     0.0f,  0.001f, C::fourthRoot,             renders, automated },
    { P::talvModEnv2,       "Talv-Mod Env-2",       -100.0f,  100.0f,     0.0f,  0.01f,  C::linear,                 renders, automated },
    { P::talvModDelays,     "Talv-Mod Delays",         0.0f,   32.0f,     0.0f,  1.0f,   C::linear,                 renders, automated },
    { P::driveActive,       "Drive Active",            0.0f,    1.0f,     0.0f,  1.0f,   C::onOff,                  quiet,   automated },
    { P::drive,             "Drive",                -100.0f,  100.0f,     0.0f,  0.1f,   C::percent,                quiet,   automated },
    { P::glideTime,         "Glide Time",              0.0f, 1000.0f,     0.0f,  1.0f,   C::squareRootMilliseconds, quiet,   automated },
    { P::talvFilterType,    "Talv-Filter Type",        0.0f,   17.0f,     0.0f,  1.0f,   C::selector,               renders, fixed },
    { P::talvCutoff,        "Talv-Cutoff",            16.0f, 22050.0f, 22050.0f, 1.0f,   C::logHertz,               renders, automated },
    { P::talvResonance,     "Talv-Resonance",          0.0f,  100.0f,    50.0f,  0.1f,   C::percent,                renders, automated },
    { P::talvFilterActive,  "Talv-Filter Active",      0.0f,    1.0f,     0.0f,  1.0f,   C::onOff,                  renders, fixed },
    { P::talvFilterModLfo,  "Talv-Filter-Mod LFO",     0.0f,  100.0f,     0.0f,  0.1f,   C::percent,                renders, automated },
    { P::talvFilterModEnv2, "Talv-Filter-Mod Env-2", -100.0f, 100.0f,     0.0f,  0.1f,   C::percent,                renders, automated },
    { P::maxNumVoices,      "Max Num Voices",          1.0f,   16.0f,     1.0f,  1.0f,   C::selector,               quiet,   fixed },
};

/** The row of the slot that carries id; every id it is asked for has one. */
constexpr const ParameterRow& find (int id)
{
    /* A linear scan in row order, returning a reference to the first row whose id matches. There
       are only a few dozen rows, and the scan has no state. */
    for (const auto& row : rows)
        if (row.id == id)
            return row;
    /* If find is used in a constant expression, reaching this throw makes that evaluation fail to
       compile. At run time it throws a const char*. A caller marked noexcept, such as SoundRanges'
       slot helper, ends the program through std::terminate if the throw passes through it. */
    throw "no host slot carries this id";
}
}
}
