#pragma once

#include "engine/parameters/TuningTable.h"
#include "engine/dsp/Oscillator.h"

#include <atomic>

namespace talvora
{
/** The engine's tuning as the oscillators read it at a note start: the
    selected row and root, read atomically, so a voice or a cloud render may
    ask while the message thread changes them. */
class EngineKeyTuning : public OscillatorResources::KeyTuning
{
public:
    EngineKeyTuning (const std::atomic<int>& tuningIndex, const std::atomic<int>& tuningRoot) noexcept
        : index (tuningIndex), root (tuningRoot) {}

    /** 0 in equal temperament (the key itself is the note). */
    float getTunedFrequency (int key) const noexcept override
    {
        const int tuning = index.load();
        if (tuning <= TuningTable::equalTemperament || tuning >= TuningTable::numTunings)
            return 0.0f;
        return talvora::getTunedFrequency (key, tuning, root.load());
    }

private:
    const std::atomic<int>& index;
    const std::atomic<int>& root;
};
}
