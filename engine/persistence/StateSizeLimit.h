#pragma once

#include <cstddef>

namespace talvora
{
/** Far more than any state stream this program writes: a larger preset file
    is read only that far, and the tools refuse a larger state file. */
inline constexpr size_t maxStateBytes = 1 << 20;
}
