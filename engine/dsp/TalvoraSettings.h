#pragma once

namespace talvora
{
/** The delay-cloud settings (ParameterIds 76..101 without 81, 98 and 99), in
    the order the clouds copy them. The defaults are the engine's initial
    sound. The render pool copies them into every cloud it resets. */
struct TalvoraSettings
{
    int density = 1;                 // "Talv-Density", 1..32
    float renderMs = 5000.0f;        // "Talv-Render"
    float timeMs = 1000.0f;          // "Talv-Time"
    float stored79 = 1000.0f;        // copied and saved; nothing reads it
    float stored80 = 5000.0f;        // copied and saved; nothing reads it
    float spreadPercent = 50.0f;     // "Talv-Spread"
    float stored83 = 100.0f;         // copied and saved; nothing reads it
    float sizePercent = 50.0f;       // "Talv-Size"
    float modLfo = 0.0f;             // "Talv-Mod LFO"
    float modEnv1 = 0.0f;            // Env-1 depth of the delay modulation
    float modEnv2 = 0.0f;            // "Talv-Mod Env-2"
    int modDelays = 0;               // "Talv-Mod Delays"
    int modelIndex = 0;              // "Talv-Type"
    bool stored96 = false;           // copied and saved; nothing reads it
    bool freeze = false;             // "Talv-Freeze"
    bool windowed = false;           // "Talv-Windowed"
    float widthPercent = 25.0f;      // "Talv-Width"
    bool filterActive = false;       // "Talv-Filter Active"
    int filterType = 4;              // "Talv-Filter Type", 0..17
    float cutoffHz = 22050.0f;       // "Talv-Cutoff"
    float resonancePercent = 0.0f;   // "Talv-Resonance"
    float filterModLfo = 0.0f;       // "Talv-Filter-Mod LFO"
    float filterModEnv2 = 0.0f;      // "Talv-Filter-Mod Env-2"
};
}
