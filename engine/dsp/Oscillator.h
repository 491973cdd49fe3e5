#pragma once

#include "engine/dsp/DiracSource.h"
#include "engine/dsp/GainRamp.h"
#include "engine/dsp/GeneratorBank.h"
#include "engine/dsp/ModulationBlocks.h"
#include "engine/dsp/OscillatorSettings.h"
#include "engine/dsp/WavetableOscillator.h"

namespace talvora
{
class FactorySamples;
class WavetableBank;

/** What the oscillators of an engine share: its wavetables, its factory
    samples and its tuning. None of it is owned. */
struct OscillatorResources
{
    /** Turns a key into a frequency when a tuning other than equal temperament
        is selected. Called when a note starts, on the thread that starts it. */
    struct KeyTuning
    {
        virtual ~KeyTuning() = default;
        /** The key's frequency in Hz, or 0 (or less) for equal temperament. */
        virtual float getTunedFrequency (int key) const noexcept = 0;
    };

    const WavetableBank* wavetables = nullptr;
    const FactorySamples* factorySamples = nullptr;
    const KeyTuning* tuning = nullptr;
};

/** One oscillator (VCO-1 or VCO-2) of a voice or a cloud: 13 waves (four
    band-limited tables with sync shaping, seven noise and chaos generators,
    the Dirac sample, off), pitch and shape modulation, and a 100 ms level
    ramp. Renders on the thread that owns it; allocates nothing. */
class Oscillator
{
public:
    static constexpr int blockSize = 64;

    Oscillator() noexcept;

    Oscillator (const Oscillator&) = delete;
    Oscillator& operator= (const Oscillator&) = delete;

    void setResources (const OscillatorResources& resources) noexcept;

    /** A new rate (and 8192 / rate for the tables) without restarting. */
    void setSampleRate (float sampleRate) noexcept;

    /** Note start: back to the reset settings (off, sine, full level; coarse
        and the Env-1 depth are kept), phases at 0, a restart pending for the
        first block. The copy that follows brings in the real settings. */
    void reset (float sampleRate, float note) noexcept;

    /** The first block's restart: nothing unless enabled; else the smoothers
        start at this note, the generators and the Dirac sample start over and
        the level jumps to its setting. */
    void restart (float note) noexcept;

    /** Fills the per-sample pitch (note numbers) and shape (0..1) of this block.
        extraPitch (glide, semitones) may be null. */
    void computeModulation (float baseNote, const ModulationBlocks& modulation, const float* extraPitch) noexcept;

    /** Renders the wave into the output block (unchanged for Off). */
    void render() noexcept;

    /** Takes the running state of another oscillator: phases and buffers,
        smoothers, sample rate, Dirac binding and position. */
    void copyRunningStateFrom (const Oscillator& other) noexcept;

    OscillatorSettings settings;
    float pitchBendRatio = 1.0f;

    float* getOutput() noexcept { return output; }
    const float* getPitch() const noexcept { return pitch; }
    const float* getShape() const noexcept { return shapeBuffer; }
    GainRamp& getGainRamp() noexcept { return gainRamp; }
    const GainRamp& getGainRamp() const noexcept { return gainRamp; }
    float getSampleRate() const noexcept { return sampleRate; }
    bool isRestartPending() const noexcept { return restartPending; }

    /** The stored level, limited to 0..10 (NaN: 0). */
    float getUsableGain() const noexcept;

    /** The smoothing coefficient of pitch and shape per sample. */
    static constexpr float smoothing = 0.99f;

private:
    float getUsableShape() const noexcept;

    OscillatorResources resources;
    WavetableOscillator wavetable;
    GeneratorBank generators;
    DiracSource dirac;
    float note = 0.0f;
    float shapeNow = 0.0f;
    float sampleRate = 44100.0f;
    float pitch[blockSize] = {};
    float shapeBuffer[blockSize] = {};
    float output[blockSize] = {};
    float work[blockSize] = {};
    GainRamp gainRamp;
    bool restartPending = false;
};
}
