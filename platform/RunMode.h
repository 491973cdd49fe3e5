#pragma once

namespace talvora
{
/** Whether this process runs the plug-in or the standalone program. Settings
    and start-up differ between the two; tests set it explicitly. */
struct RunMode
{
    enum class Kind { plugin, standalone };

    static Kind get() noexcept;
    static void set (Kind kind) noexcept;
    static bool isStandalone() noexcept { return get() == Kind::standalone; }
};
}
