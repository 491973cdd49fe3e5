#pragma once

#include "engine/dsp/Oscillator.h"

namespace talvora
{
/** The two oscillators of a voice or a cloud (and the engine's master copy,
    whose settings the parameter keys write). Applies the key with the tuning,
    the modulation, the level ramps and the mix; its block feeds a voice's
    filter path or a cloud's delay network.

    The engine's master copy is written on the message thread; voices and
    clouds copy it on their own thread at note start and when the engine marks
    its parameters changed. Each copy is rendered by one thread. */
class OscillatorSources
{
public:
    static constexpr int numOscillators = 2;
    static constexpr int blockSize = 64;

    /** Copy modes: restart (0), new note (1), settings refresh (2), legato (3). */
    enum CopyMode { restartCopy = 0, noteCopy = 1, settingsCopy = 2, legatoCopy = 3 };

    OscillatorSources() noexcept = default;
    explicit OscillatorSources (const OscillatorResources& shared) noexcept { setResources (shared); }

    void setResources (const OscillatorResources& resources) noexcept;
    const OscillatorResources& getResources() const noexcept { return resources; }

    /** The engine's rate fan-out: both oscillators take the rate without restarting. */
    void setSampleRate (float sampleRate) noexcept;

    OscillatorPair getSettings() const noexcept;

    /** The key and, through the tuning when one is selected, its note. */
    void setKey (int key) noexcept;
    int getKey() const noexcept { return key; }
    float getNote() const noexcept { return note; }

    /** Note start: setKey, then both oscillators reset for the rate and note. */
    void start (float sampleRate, int key) noexcept;

    /** Mode 2 copies only the settings (the levels ramp to their new values);
        modes 0, 1 and 3 also take the running state and jump to the levels. */
    void copyFrom (const OscillatorSources& source, int mode) noexcept;

    /** The pitch-wheel ratio of both oscillators. */
    void setPitchBendRatio (float ratio) noexcept;

    /** Adds the enabled oscillators' block, after their level ramps, to out.
        extraPitch (glide in semitones per sample) may be null. */
    void render (float* out, const float* extraPitch, const ModulationBlocks& modulation) noexcept;

    /** True while either oscillator plays the Dirac sample. */
    bool playsDirac() const noexcept;

    Oscillator& operator[] (int index) noexcept { return oscillators[index & 1]; }
    const Oscillator& operator[] (int index) const noexcept { return oscillators[index & 1]; }

private:
    OscillatorResources resources;
    Oscillator oscillators[numOscillators];
    int key = -1;
    float note = 0.0f;
};
}
