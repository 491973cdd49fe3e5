/*
 * Counts heap allocations per thread by replacing the global operator new family and, outside
 * sanitizer builds, malloc, calloc and realloc, each of which calls noteAllocation first. A
 * RealtimeGuard raises the thread-local depth while it lives, so only allocations made on that
 * thread under a live guard are counted. getAllocations subtracts the count seen at construction.
 */
#include "support/RealtimeGuard.h"

#include <cstdlib>
#include <new>

// Replaces the global allocation functions of the test program so that every
// allocation on a guarded thread is counted. In builds without sanitizers the
// C allocation functions are counted too, since JUCE's HeapBlock uses malloc.

namespace
{
// A depth rather than a flag, so an inner guard ending leaves an outer one still counting.
thread_local int guardDepth = 0;
thread_local int allocationCount = 0;

inline void noteAllocation() noexcept
{
    if (guardDepth > 0)
        ++allocationCount;
}
}

namespace talvora::test
{
RealtimeGuard::RealtimeGuard() noexcept : countAtStart (allocationCount) { ++guardDepth; }
RealtimeGuard::~RealtimeGuard() { --guardDepth; }
// Nested guards share the counter, so an outer guard's total includes the inner one's allocations.
int RealtimeGuard::getAllocations() const noexcept { return allocationCount - countAtStart; }
}

void* operator new (std::size_t size)
{
    noteAllocation();
    // A zero-byte request is rounded up to one byte so new still returns a distinct non-null
    // pointer.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    noteAllocation();
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}

// Frees are not counted; only allocations are measured.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
// With malloc replaced too, each operator new above passes through here as well, so one new on a
// guarded thread raises the count by two.
extern "C"
{
// glibc's internal entry points, called directly so these replacements do not call themselves.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);

void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t n, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (n, size);
}

void* realloc (void* p, std::size_t size)
{
    noteAllocation();
    return __libc_realloc (p, size);
}
}
#endif
