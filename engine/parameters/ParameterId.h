#pragma once

namespace talvora
{
/** The numbers (1..108) that address the engine's values. Widgets, the host
    slots, MIDI learn and the state reader all name a value by one of these,
    plus a sub-index for grouped values (Env-2 stage, oscillator, Env-1 record).
    Numbers missing from the list address nothing. */
namespace ParameterId
{
    enum : int
    {
        wetLevel = 1,
        dryLevel = 2,
        dryWetMix = 3,
        mainVolume = 4,
        storedInteger = 6,        // saved with the sound; nothing reads it

        env1Attack = 7,
        env1Time2 = 8,
        env1Decay = 9,
        env1Sustain = 10,
        env1Release = 11,
        env1AttackCurve = 12,
        env1Sensitivity = 13,
        env1Velocity = 14,

        env2StageOn = 17,
        env2Time = 18,
        env2Level = 19,
        env2Curve = 20,
        env2Repeat = 21,
        env2Early = 22,
        env2Stage = 23,
        env2Center = 24,

        vcfOn = 26,
        vcfType = 27,
        vcfCutoff = 28,
        vcfResonance = 29,
        filterPage = 30,
        vcfModLfo = 31,
        vcfModEnv1 = 32,
        vcfModEnv2 = 33,
        vcfModVelocity = 34,
        vcfModKey = 35,
        vcfStoredFloat = 36,      // saved with the sound; nothing reads it
        vcfStoredSwitch = 37,     // saved with the sound; nothing reads it

        lfoRate = 38,
        lfoLate = 39,
        lfoWave = 40,
        lfoSync = 41,
        lfoPhase = 42,
        lfoModEnv1 = 43,
        lfoModEnv2 = 44,
        lfoEarly = 45,
        lfoNumerator = 46,
        lfoDenominator = 47,

        oscOn = 50,               // sub-index: oscillator 0 or 1
        oscLevel = 51,
        oscWave = 52,
        oscCoarse = 53,
        oscFine = 54,
        oscShape = 55,
        oscFlag = 56,
        vcoMix = 57,
        vco1Wave = 58,
        vco1Coarse = 59,
        vco1Fine = 60,
        vco1Shape = 61,
        vco1Flag = 62,
        vco2Wave = 63,
        vco2Coarse = 64,
        vco2Fine = 65,
        vco2Shape = 66,
        vco2Flag = 67,
        vcoModLfo = 68,
        vcoModEnv1 = 69,
        vcoModEnv2 = 70,
        vco1PitchMod = 71,
        vco2PitchMod = 72,
        vco1ShapeMod = 73,
        vco2ShapeMod = 74,

        talvRender = 76,
        talvDensity = 77,
        talvTime = 78,
        talvStored79 = 79,        // copied into the clouds; saved
        talvStored80 = 80,        // copied into the clouds; saved
        talvSpread = 82,
        talvStored83 = 83,        // copied into the clouds; saved
        talvFilterActive = 84,
        talvFilterType = 85,
        talvCutoff = 86,
        talvResonance = 87,
        talvFilterModLfo = 88,
        talvFilterModEnv2 = 89,
        talvSize = 90,
        talvModLfo = 91,
        talvModEnv1 = 92,
        talvModEnv2 = 93,
        talvModDelays = 94,
        talvType = 95,
        talvStored96 = 96,        // copied into the clouds; saved
        talvFreeze = 97,
        talvActive = 98,
        renderRequest = 99,
        talvWindowed = 100,
        talvWidth = 101,
        talvGain = 102,
        sustainPedal = 103,
        driveActive = 104,
        drive = 105,
        glideTime = 106,
        voicesActive = 107,       // reads 0; writing does nothing
        maxNumVoices = 108,

        first = 1,
        last = 108
    };
}
}
