/*
 * One process-wide atomic kind, plugin until set, readable from any thread.
 */
#include "platform/RunMode.h"

#include <atomic>

namespace talvora
{
namespace
{
std::atomic<RunMode::Kind> currentKind { RunMode::Kind::plugin };
}

RunMode::Kind RunMode::get() noexcept { return currentKind.load(); }
void RunMode::set (Kind kind) noexcept { currentKind.store (kind); }
}
