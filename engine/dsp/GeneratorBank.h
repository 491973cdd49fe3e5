#pragma once

#include "engine/dsp/ombri/Bell.h"
#include "engine/dsp/ombri/ChaoticMaps.h"
#include "engine/dsp/ombri/NoiseGenerators.h"
#include "engine/dsp/ombri/Pulse.h"

namespace talvora
{
/** The seven signal generators of one oscillator's noise waves (waves 4-10:
    White, Pink, Brown, Pulse, Bell, Cube, Henon), one of them current. Maps
    the oscillator's shape onto the parameters of Brown and Pulse. Owned by
    one oscillator and used by the thread that renders it; allocates nothing. */
class GeneratorBank
{
public:
    enum Generator { white = 0, pink, brown, pulse, bell, cube, henon, numGenerators };

    /** Creates and resets the seven generators; Pink is current. */
    GeneratorBank() noexcept;

    GeneratorBank (const GeneratorBank&) = delete;
    GeneratorBank& operator= (const GeneratorBank&) = delete;

    /** Selects the generator (the oscillator passes wave - 4). Other values
        select nothing, and the bank renders silence. */
    void setCurrent (int index) noexcept { current = index; }
    int getCurrent() const noexcept { return current; }

    /** Resets all seven (oscillator restart): every note replays the same sequence. */
    void resetAll() noexcept;

    /** Passes the oscillator's shape (0..1) to the current generator, before each block. */
    void pushShape (float shape) noexcept;

    /** 64 samples of the current generator in -1..1. */
    void render (float* out) noexcept;

    ombri::Algo* get (int index) noexcept;

private:
    ombri::White whiteNoise;
    ombri::Pink pinkNoise;
    ombri::Brown brownNoise;
    ombri::Pulse pulses;
    ombri::Bell bellNoise;
    ombri::Cube cubeMap;
    ombri::Henon henonMap;
    ombri::Algo* generators[numGenerators];

    int current = pink;
    int16_t cachedParameters[3] = {};
};
}
