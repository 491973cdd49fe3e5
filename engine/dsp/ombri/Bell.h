#pragma once

#include "engine/dsp/ombri/Algo.h"

namespace talvora::ombri
{
/** A sum of sixteen draws, re-centred by a wrapping 32-bit subtraction (so a
    sum just above 0 lands near -32768 and one just below near +32767), then
    scaled by gain (parameter 0) around an offset (parameter 1). The wrap is
    part of this generator's sound. */
class Bell : public Algo
{
public:
    void reset() noexcept override;
    void setParam (int index, int16_t value) noexcept override;
    int16_t next() noexcept override;

private:
    int16_t gain = 32767;
    int16_t offset = 0;
};
}
