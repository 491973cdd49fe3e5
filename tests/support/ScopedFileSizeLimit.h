#pragma once

#include <csignal>
#include <sys/resource.h>

namespace talvora::test
{
/** Makes every write past maxBytes of a file fail (as a full disk would), for
    the lifetime of the object; the limit binds root too, unlike permissions.
    The process-wide signal for oversized writes is ignored meanwhile, so the
    write call reports the failure instead. */
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t maxBytes)
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = maxBytes;
        applied = setrlimit (RLIMIT_FSIZE, &limited) == 0;
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    bool isApplied() const noexcept { return applied; }

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
    bool applied = false;
};
}
