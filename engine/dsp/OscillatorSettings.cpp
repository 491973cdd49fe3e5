/*
 * Maps parameter ids onto the settings of a pair of oscillators, and back. For the osc ids,
 * subIndex picks the oscillator. The vco1 and vco2 ids name a fixed one, and the shared modulation
 * depths are written into both. setOscillatorValue returns false for an id it does not handle.
 * getOscillatorValue returns 0 for such an id.
 */
#include "engine/dsp/OscillatorSettings.h"
#include "engine/parameters/ParameterId.h"
#include "engine/dsp/ValueConversions.h"

namespace talvora
{
namespace
{
using namespace ValueConversions;
namespace P = ParameterId;

int waveOf (int w) noexcept
{
    // An out-of-range wave takes the nearest end, so -3 gives 0.
    return clampInt (w, 0, OscillatorWave::numWaves - 1);
}

/** A wave chosen for one of the pair; Dirac on one switches the other off. */
void selectWave (OscillatorPair& oscillators, int which, float value) noexcept
{
    // Here the value is rounded, and Dirac switches the partner off. The oscWave path instead
    // truncates and leaves the partner as it is.
    const int wave = waveOf (rounded (value));
    oscillators[(size_t) which].wave = wave;
    if (wave == OscillatorWave::dirac)
        oscillators[(size_t) (1 - which)].wave = OscillatorWave::off;
}
}

bool setOscillatorValue (OscillatorPair& oscillators, int id, float value, int subIndex) noexcept
{
    // subIndex is clamped, so -1 selects VCO-1 and 5 selects VCO-2.
    auto& own = oscillators[(size_t) clampInt (subIndex, 0, 1)];
    auto& vco1 = oscillators[0];
    auto& vco2 = oscillators[1];

    switch (id)
    {
        case P::oscOn:        own.enabled = isOn (value); break;
        // The level arrives in decibels and is stored as a linear gain.
        case P::oscLevel:     own.gain = decibelsToGain (value); break;
        case P::oscWave:      own.wave = waveOf (truncated (value)); break;
        // The osc path rounds coarse and fine; the vco1 and vco2 paths store them unrounded.
        case P::oscCoarse:    own.coarse = (float) rounded (value); break;
        case P::oscFine:      own.fine = (float) rounded (value); break;
        case P::oscShape:     own.shape = value; break;
        case P::oscFlag:      own.auxFlag = isOn (value); break;

        case P::vcoMix:
            // The mix is in percent: 25 gives VCO-2 a gain of 0.25 and VCO-1 a gain of 0.75.
            // Values outside 0..100 are not clamped here, and getUsableGain later limits a
            // negative gain to 0.
            vco2.gain = value / 100.0f;
            vco1.gain = 1.0f - value / 100.0f;
            break;

        case P::vco1Wave:     selectWave (oscillators, 0, value); break;
        case P::vco1Coarse:   vco1.coarse = value; break;
        case P::vco1Fine:     vco1.fine = value; break;
        case P::vco1Shape:    vco1.shape = value; break;
        case P::vco1Flag:     vco1.auxFlag = isOn (value); break;
        case P::vco2Wave:     selectWave (oscillators, 1, value); break;
        case P::vco2Coarse:   vco2.coarse = value; break;
        case P::vco2Fine:     vco2.fine = value; break;
        case P::vco2Shape:    vco2.shape = value; break;
        case P::vco2Flag:     vco2.auxFlag = isOn (value); break;

        // One depth drives both oscillators; the getter reads VCO-1's copy.
        case P::vcoModLfo:    vco1.lfoDepth = vco2.lfoDepth = value; break;
        case P::vcoModEnv1:   vco1.env1Depth = vco2.env1Depth = value; break;
        case P::vcoModEnv2:   vco1.env2Depth = vco2.env2Depth = value; break;

        case P::vco1PitchMod: vco1.pitchMod = isOn (value); break;
        case P::vco2PitchMod: vco2.pitchMod = isOn (value); break;
        case P::vco1ShapeMod: vco1.shapeMod = isOn (value); break;
        case P::vco2ShapeMod: vco2.shapeMod = isOn (value); break;

        // An unhandled id changes nothing.
        default: return false;
    }
    return true;
}

float getOscillatorValue (const OscillatorPair& oscillators, int id, int subIndex) noexcept
{
    const auto& own = oscillators[(size_t) clampInt (subIndex, 0, 1)];
    const auto& vco1 = oscillators[0];
    const auto& vco2 = oscillators[1];

    switch (id)
    {
        case P::oscOn:        return fromSwitch (own.enabled);
        case P::oscLevel:     return gainToDecibels (own.gain);
        case P::oscWave:      return (float) own.wave;
        case P::oscCoarse:    return own.coarse;
        case P::oscFine:      return own.fine;
        case P::oscShape:     return own.shape;
        case P::oscFlag:      return fromSwitch (own.auxFlag);
        // The mix is read back from VCO-1's gain alone. After oscLevel sets that gain, the mix
        // reads (1 - gain) * 100.
        case P::vcoMix:       return (1.0f - vco1.gain) * 100.0f;
        case P::vco1Wave:     return (float) vco1.wave;
        case P::vco1Coarse:   return vco1.coarse;
        case P::vco1Fine:     return vco1.fine;
        case P::vco1Shape:    return vco1.shape;
        case P::vco1Flag:     return fromSwitch (vco1.auxFlag);
        case P::vco2Wave:     return (float) vco2.wave;
        case P::vco2Coarse:   return vco2.coarse;
        case P::vco2Fine:     return vco2.fine;
        case P::vco2Shape:    return vco2.shape;
        case P::vco2Flag:     return fromSwitch (vco2.auxFlag);
        case P::vcoModLfo:    return vco1.lfoDepth;
        case P::vcoModEnv1:   return vco1.env1Depth;
        case P::vcoModEnv2:   return vco1.env2Depth;
        case P::vco1PitchMod: return fromSwitch (vco1.pitchMod);
        case P::vco2PitchMod: return fromSwitch (vco2.pitchMod);
        case P::vco1ShapeMod: return fromSwitch (vco1.shapeMod);
        case P::vco2ShapeMod: return fromSwitch (vco2.shapeMod);
        default:              return 0.0f;
    }
}
}
