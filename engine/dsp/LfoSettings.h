#pragma once

namespace talvora
{
/** The LFO settings record the engine keeps and the LFO copies at note start.
    The defaults are the engine's initial sound. */
struct LfoSettings
{
    /** 0 Triangle, 1 Sine, 2 Saw, 3 Square, 4 Exp, 5 3 Step, 6 Rand Glide, 7 Rand Hold. */
    int wave = 1;
    /** Cycles per second (0.1..99); with tempo sync the engine writes the synced rate here. */
    float rateHz = 1.0f;
    /** Fade-in time in ms (0..5000). */
    float lateMs = 0.0f;
    /** Start phase in degrees (0..360). */
    float phaseDegrees = 0.0f;
    /** Rate change in Hz per unit of Env-1 and of Env-2 (-15..15). */
    float env1Depth = 0.0f;
    float env2Depth = 0.0f;
    /** How early the LFO starts within the cloud's render time, 0..100 %. */
    float earlyPercent = 0.0f;
    /** Tempo-sync fraction (1..32 each, whole numbers). */
    float numerator = 1.0f;
    float denominator = 4.0f;
    bool sync = false;
};

/** The rate the engine writes while tempo sync is on:
    max (denominator, 1) / max (numerator, 1) * bpm / 60 cycles per second. */
inline float tempoSyncedRate (const LfoSettings& s, double bpm) noexcept
{
    const double num = s.numerator > 1.0f ? s.numerator : 1.0f;
    const double den = s.denominator > 1.0f ? s.denominator : 1.0f;
    return (float) (den / num * bpm / 60.0);
}
}
