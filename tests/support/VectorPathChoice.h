#pragma once

#include "engine/dsp/WideVectorPath.h"

namespace talvora::test
{
/** Keeps the routines on their AVX2 paths (wide) or their SSE2 paths while it
    lives, then allows the AVX2 paths again. */
struct VectorPathChoice
{
    explicit VectorPathChoice (bool wide) : wideAvailable (WideVectorPath::allow (wide)) {}
    ~VectorPathChoice() { WideVectorPath::allow (true); }
    VectorPathChoice (const VectorPathChoice&) = delete;
    VectorPathChoice& operator= (const VectorPathChoice&) = delete;

    /** True when this processor has the AVX2 paths at all. */
    const bool wideAvailable;
};
}
