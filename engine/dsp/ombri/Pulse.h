#pragma once

#include "engine/dsp/ombri/Algo.h"

#include <array>

namespace talvora::ombri
{
/** Random clicks ("Geiger"): at rest each sample starts a click with a
    probability set by parameter 0 (through the density table); a click has a
    random sign, a size between 32767 - amplitude and full scale (parameter 2)
    and a random length scaled by parameter 1. A click value is never 0. */
class Pulse : public Algo
{
public:
    static constexpr int densitySize = 1024;

    Pulse() noexcept;

    void reset() noexcept override;
    void setParam (int index, int16_t value) noexcept override;
    int16_t next() noexcept override;

    /** Click probability per sample of each density step, times 65536: rising
        from 1 to 65295. */
    static const std::array<uint16_t, densitySize>& densityTable() noexcept;

private:
    uint32_t threshold = 0xff0f0000u;
    int16_t lengthScale = 0;
    int16_t amplitude = 32767;
    uint16_t restLevel = 0;
    uint16_t level = 0;
    int32_t counter = 0;
    int16_t length = 0;
};
}
