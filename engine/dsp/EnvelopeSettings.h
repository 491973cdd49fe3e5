#pragma once

namespace talvora
{
/** One Env-1 (amplitude envelope) settings record. The defaults are the
    engine's initial sound. */
struct Env1Settings
{
    float attackMs = 0.0f;
    /** A second time; stored and saved, never read by the envelope. */
    float time2Ms = 50.0f;
    float decayMs = 500.0f;
    float releaseMs = 1000.0f;
    /** Share of the exponential part in the attack, 0..100 %. */
    float attackCurve = 0.0f;
    /** Sustain level in dB, -80..0. */
    float sustainDb = -6.0f;
    float sampleRate = 44100.0f;
};

/** One Env-2 stage. */
struct Env2Stage
{
    /** Shown and saved by the editor; the envelope does not read it. */
    bool on = true;
    float timeMs = 0.0f;        // 0..10000
    float levelPercent = 0.0f;  // 0..100
    float curvePercent = 0.0f;  // -100..100: > 0 bends toward a slow start, < 0 toward a fast start
};

/** The Env-2 (multi-stage envelope) settings record. The defaults are the
    engine's initial sound. */
struct Env2Settings
{
    static constexpr int numStages = 5;

    Env2Stage stages[numStages] = {
        { true, 0.0f, 100.0f, 100.0f },
        { true, 500.0f, 0.0f, -100.0f },
        { true, 500.0f, 100.0f, 100.0f },
        { true, 500.0f, 0.0f, 100.0f },
        { true, 500.0f, 100.0f, 100.0f },
    };
    /** Start again at stage 0 after stage 4. */
    bool repeat = true;
    /** How early the envelope starts within the cloud's render time, 0..100 %. */
    float earlyPercent = 0.0f;
    /** The stage the editor shows; not read by the envelope. */
    int selectedStage = 1;
    /** Output -0.5..0.5 instead of 0..1. */
    bool centered = true;
};
}
