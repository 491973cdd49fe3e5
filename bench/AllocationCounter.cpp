// The bench program's allocation functions: every allocation made on a thread
// that holds an AllocationCounter is counted, so the benchmarks of the audio
// thread can show that it allocates nothing.

#include "bench/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local int counterDepth = 0;
thread_local long allocations = 0;

void* allocate (std::size_t size)
{
    if (counterDepth > 0)
        ++allocations;
    return std::malloc (size == 0 ? 1 : size);
}
}

namespace talvora::bench
{
AllocationCounter::AllocationCounter() noexcept : countAtStart (allocations) { ++counterDepth; }
AllocationCounter::~AllocationCounter() { --counterDepth; }
long AllocationCounter::getCount() const noexcept { return allocations - countAtStart; }
}

void* operator new (std::size_t size)
{
    if (void* p = allocate (size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    if (void* p = allocate (size))
        return p;
    throw std::bad_alloc();
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
