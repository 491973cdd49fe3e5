#pragma once

#include <array>

namespace talvora
{
/** The settings of one oscillator (VCO-1 or VCO-2) as the engine keeps them,
    the state stream stores them and voices and clouds copy them. The defaults
    are those of an oscillator after reset; the engine's initial sound sets
    both oscillators explicitly. */
struct OscillatorSettings
{
    bool enabled = false;
    /** 0 sine, 1 triangle, 2 square, 3 saw, 4..10 noise and chaos generators,
        11 Dirac, 12 off. */
    int wave = 0;
    /** Linear gain. */
    float gain = 1.0f;
    /** Semitones, -24..24. */
    float coarse = 0.0f;
    /** Cents, -100..100. */
    float fine = 0.0f;
    /** 0..100 %. */
    float shape = 0.0f;
    /** Modulation depths in semitones; the engine writes the same values into
        both oscillators. */
    float lfoDepth = 0.0f;
    float env1Depth = 0.0f;
    float env2Depth = 0.0f;
    /** Stored and saved; nothing in the rendering reads it. */
    bool auxFlag = false;
    /** The modulation moves the pitch, and the shape. */
    bool pitchMod = true;
    bool shapeMod = false;
};

/** VCO-1 and VCO-2. */
using OscillatorPair = std::array<OscillatorSettings, 2>;

namespace OscillatorWave
{
    enum : int { sine = 0, triangle = 1, square = 2, saw = 3, dirac = 11, off = 12, numWaves = 13 };
}

/** Writes one oscillator value (ParameterIds 50..74) in its own unit: levels
    in dB, "VCO Mix" in %, switches on at 0.5 or more. The sub-index picks the
    oscillator for ids 50..56 and is clamped to 0..1. Returns false for an id
    outside 50..74 (nothing is written). Selecting Dirac on one oscillator of
    the VCO-1/VCO-2 waves switches the other one off. */
bool setOscillatorValue (OscillatorPair& oscillators, int id, float value, int subIndex) noexcept;

/** Reads one oscillator value in the unit the setter takes; 0 for an id
    outside 50..74. */
float getOscillatorValue (const OscillatorPair& oscillators, int id, int subIndex) noexcept;
}
