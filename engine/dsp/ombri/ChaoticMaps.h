#pragma once

#include "engine/dsp/ombri/Algo.h"

namespace talvora::ombri
{
/** The cubic map x = k x^3 + (1 - k) x (parameter 0 sets k in 2.4..4.0);
    negative values are shrunk by the asymmetry (parameter 1). */
class Cube : public Algo
{
public:
    void reset() noexcept override;
    void setParam (int index, int16_t value) noexcept override;
    int16_t next() noexcept override;

private:
    float k = 3.8f;
    float value = 0.8f;
    float asymmetry = 0.0f;
};

/** The Henon map n = 1 - a current^2 + b previous (parameters 0 and 1);
    an escaping value restarts at 0, negative values are shrunk by the
    asymmetry (parameter 2), and values beyond +-1 wrap in 16 bits. */
class Henon : public Algo
{
public:
    void reset() noexcept override;
    void setParam (int index, int16_t value) noexcept override;
    int16_t next() noexcept override;

private:
    float a = 1.4f;
    float b = 0.3f;
    float previous = 0.0f;
    float current = 0.0f;
    float asymmetry = 0.0f;
};
}
