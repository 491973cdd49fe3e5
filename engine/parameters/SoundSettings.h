#pragma once

#include "engine/parameters/VelocityCurve.h"
#include "engine/dsp/DriveSettings.h"
#include "engine/dsp/EnvelopeSettings.h"
#include "engine/dsp/LfoSettings.h"
#include "engine/dsp/OscillatorSettings.h"
#include "engine/dsp/TalvoraSettings.h"
#include "engine/dsp/VcfSettings.h"

#include <array>
#include <cstdint>

namespace talvora
{
/** The levels of the two signal paths, as linear gains. */
struct MixSettings
{
    float wetGain = 0.707107f;       // the delay-cloud path
    float dryGain = 0.707107f;       // the classic path
    float talvoraGain = 1.0f;        // "Talv-Gain"
};

/** "Env-1 Sensitivity" and "Env-1 Velocity" with the curve they give. */
struct VelocitySettings
{
    float sensitivity = -25.0f;
    float amountPercent = 100.0f;
    VelocityCurve curve { -25.0f };
};

/** Every sound setting of the engine, in its own units: what the ParameterIds
    address, what the state stream stores and what voices and clouds copy.
    The engine changes it aside, one writer at a time, and publishes it whole
    (see SoundSnapshot); the audio side learns of changes through the
    parameters-changed flags. The defaults are the engine's initial sound. */
struct SoundSettings
{
    /** Env-1: the setters write both records alike; a voice starts from
        record 1 and takes changes while it sounds from record 0. */
    std::array<Env1Settings, 2> env1 {};
    /** The setters write record 0; record 1 changes only through a state. */
    std::array<LfoSettings, 2> lfo {};
    Env2Settings env2 {};
    /** The master copy of VCO-1 and VCO-2. */
    OscillatorPair oscillators = initialOscillators();
    MixSettings mix {};
    VcfSettings vcf {};
    /** The filter panel shows the cloud's pre-filter instead of the VCF. */
    bool filterPage = false;
    DriveSettings drive {};
    float glideMs = 0.0f;
    /** Saved with the sound; nothing reads it. */
    int storedInteger = 0;
    VelocitySettings velocity {};
    TalvoraSettings talvora {};
    /** "Main Volume" as a linear gain: the target of the master gain ramp. */
    float masterGain = 1.0f;

    static OscillatorPair initialOscillators() noexcept
    {
        OscillatorPair pair;
        pair[0].enabled = true;
        pair[0].wave = OscillatorWave::saw;
        pair[0].gain = 1.0f;
        pair[1].enabled = true;
        pair[1].wave = OscillatorWave::sine;
        pair[1].gain = 0.0f;
        pair[1].coarse = -12.0f;
        return pair;
    }
};

/** The sound as the engine publishes it to the audio thread, the render
    worker and every other reader: the settings together with the Env-1
    changes handed to the sounding voices, so a voice that sees the count
    move reads the records of that same change. */
struct SoundSnapshot
{
    SoundSettings sound;
    /** Counts the Env-1 changes; a sounding voice that sees it move takes
        Env-1 record envelopeRecord as its envelope's pending settings. */
    std::uint32_t envelopeChanges = 0;
    int envelopeRecord = 0;
};
}
