#pragma once

#include "engine/VelocityCurve.h"
#include "engine/dsp/EnvelopeSettings.h"

#include <array>
#include <cmath>

namespace talvora
{
/** One classic-path oscillator as the voice plays it. */
struct VoiceOscillatorSettings
{
    bool on = true;
    float level = 1.0f;     // linear gain
    int wave = 3;           // 0 sine, 1 triangle, 2 square, 3 saw
    float coarse = 0.0f;    // semitones
    float fine = 0.0f;      // cents
    float shape = 0.0f;     // 0..100 %
};

/** The engine-section values a voice copies at note start and at every
    refresh, with the velocity curve and the Env-1 record the voice plays. */
struct VoiceSettings
{
    float dryGain = 0.707107f;
    float wetGain = 0.707107f;
    float talvoraGain = 1.0f;
    bool filterOn = false;
    float sensitivity = -25.0f;
    float velocityAmount = 100.0f;   // %
    float glideMs = 0.0f;
    Env1Settings env1;
    std::array<VoiceOscillatorSettings, 2> oscillators {
        VoiceOscillatorSettings {}, VoiceOscillatorSettings { false, 1.0f, 0, 0.0f, 0.0f, 0.0f }
    };
    VelocityCurve velocityCurve;

    VoiceSettings() noexcept { setSensitivity (sensitivity); }

    /** Rebuilds the velocity curve for a sensitivity, clamped to -100..100. */
    void setSensitivity (float s) noexcept
    {
        sensitivity = std::isfinite (s) ? (s < -100.0f ? -100.0f : (s > 100.0f ? 100.0f : s)) : 0.0f;
        velocityCurve.build (sensitivity);
    }
};
}
