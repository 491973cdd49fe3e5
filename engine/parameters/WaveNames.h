#pragma once

namespace talvora
{
/** The waves by the names the editor's boxes show them with. */
namespace WaveNames
{
    /** An oscillator wave the VCO box offers (values 8 to 10 are reached only
        from the host or a stored sound); a separator goes in before the
        noises and before "Off". */
    struct OscillatorWave
    {
        const char* text;
        int wave;
        bool separatorBefore;
    };

    constexpr OscillatorWave oscillatorWaves[] = {
        { "Sine", 0, false }, { "Triangle", 1, false }, { "Square", 2, false }, { "Saw", 3, false },
        { "White", 4, true }, { "Pink", 5, false }, { "Brown", 6, false }, { "Geiger", 7, false },
        { "Dirac", 11, false }, { "Off", 12, true },
    };

    /** The LFO's waves, "LFO Wave" 0 to 7. */
    constexpr const char* lfoWaves[] = { "Triangle", "Sine", "Saw", "Square", "Exp", "3 Step", "Rand Glide", "Rand Hold" };
}
}
