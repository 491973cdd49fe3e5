#pragma once

#include "engine/dsp/WavetableBank.h"

namespace talvora
{
/** Plays one waveform of the WavetableBank at a per-sample pitch, with
    "Shape" as windowed sync: two slave grains run at up to four times the
    master frequency, restart alternately at the master's zero and half-way
    points and are cross-faded by a raised cosine on the master phase, so no
    restart clicks. Shape 0 is a plain table read; shaping fades out between
    C7 (2093 Hz) and C8.

    Plain copyable state: a copy continues the same phases. */
class WavetableOscillator
{
public:
    static constexpr int blockSize = 64;

    /** Restarts all phases at 0 and sets the sample rate. */
    void reset (float sampleRate) noexcept;

    /** Changes the rate (and 8192 / rate) without touching the phases. */
    void setSampleRate (float sampleRate) noexcept;

    /** The table set to read; null renders silence. Not owned. */
    void setWavetable (const Wavetable* table) noexcept { wavetable = table; }
    const Wavetable* getWavetable() const noexcept { return wavetable; }

    /** 64 samples. pitch: note numbers (69 = 440 Hz); shape: 0..1. */
    void render (const float* pitch, const float* shape, float* out) noexcept;

    float getMasterPhase() const noexcept { return masterPhase; }

    /** Two neighbouring octave tables and the cross-fade weight of the upper
        one, chosen once per block from the first sample's slave frequency on
        a semitone grid starting at C0 (note 12). Below C0: table 0 alone. */
    struct TableChoice
    {
        int lower = 0, upper = 0;
        float weight = 0.0f;
    };

    static TableChoice chooseTables (float slaveFrequency) noexcept;

    /** Frequencies above this fade the shaping out; at twice it none is left. */
    static constexpr float shapeFadeStart = 2093.0045f;

private:
    const Wavetable* wavetable = nullptr;
    float sampleRate = 44100.0f;
    float phaseScale = (float) Wavetable::tableLength / 44100.0f;
    float masterPhase = 0.0f, phaseA = 0.0f, phaseB = 0.0f;
    float frequency[blockSize] = {};
    float ratio[blockSize] = {};
};
}
