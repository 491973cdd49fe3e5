#include "engine/dsp/WideVectorPath.h"

#include <atomic>

namespace talvora::WideVectorPath
{
namespace
{
std::atomic<bool> allowed { true };

bool supported() noexcept
{
#if TALVORA_HAS_AVX2_PATH
    // The runtime's feature bits include the system's consent (saved AVX state).
    return __builtin_cpu_supports ("avx2");
#else
    return false;
#endif
}
}

bool use() noexcept
{
    return supported() && allowed.load (std::memory_order_relaxed);
}

bool allow (bool allowedNow) noexcept
{
    allowed.store (allowedNow, std::memory_order_relaxed);
    return supported();
}
}
