#pragma once

#include "engine/dsp/ombri/Algo.h"

namespace talvora::ombri
{
/** White noise: the top 16 bits of each draw. */
class White : public Algo
{
public:
    int16_t next() noexcept override;
};

/** Pink noise: five sample-and-hold stages refreshed with falling
    probabilities, summed with gains that add up to 65536. The stage values
    survive a reset. */
class Pink : public Algo
{
public:
    int16_t next() noexcept override;

private:
    int32_t stages[5] = {};
    int32_t sum = 0;
};

/** Brown noise: a random walk with a settable step (parameter 0), clamped to
    the 16-bit range. */
class Brown : public Algo
{
public:
    void reset() noexcept override;
    void setParam (int index, int16_t value) noexcept override;
    int16_t next() noexcept override;

private:
    int32_t walk = 0;
    int16_t step = 255;
};
}
