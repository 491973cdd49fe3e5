#pragma once

// Hot loops may carry a second path built for AVX2 (eight floats at a time)
// beside their SSE2 path. The binary itself needs only SSE2: a routine takes
// its AVX2 path only when WideVectorPath::use() says the processor and the
// system support it. Both paths do the same operations in the same order (no
// fused multiply-adds), so their results are equal.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 #include <immintrin.h>
 #define TALVORA_HAS_AVX2_PATH 1
 /** Marks a function built for AVX2; call it only when WideVectorPath::use() is true. */
 #define TALVORA_AVX2 __attribute__ ((target ("avx2")))
#else
 #define TALVORA_HAS_AVX2_PATH 0
#endif

namespace talvora::WideVectorPath
{
/** True when the AVX2 paths may run: the processor and system support AVX2
    and allow() has not switched them off. Cheap enough to ask per call. */
bool use() noexcept;

/** Passing false keeps every routine on its SSE2 path until allowed again
    (for comparing the paths); returns whether this processor has the AVX2 paths at all. */
bool allow (bool allowed) noexcept;
}
