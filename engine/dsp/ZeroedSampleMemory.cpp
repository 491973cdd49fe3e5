/*
 * Takes float storage straight from the operating system as private read-write pages, which arrive
 * zero-filled, so nothing is written to clear them. reset() always frees the old block first, and
 * free() hands it back and clears pointer and size, so the destructor or a later reset finds
 * nothing to free.
 */
#include "engine/dsp/ZeroedSampleMemory.h"

#include <new>

#if defined(_WIN32)
 #include <windows.h>
#else
 #include <sys/mman.h>
#endif

namespace talvora
{
ZeroedSampleMemory::~ZeroedSampleMemory()
{
    free();
}

void ZeroedSampleMemory::reset (size_t n)
{
    free();
    if (n == 0)
        return;

    const size_t bytes = n * sizeof (float);
#if defined(_WIN32)
    void* memory = VirtualAlloc (nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (memory == nullptr)
        throw std::bad_alloc();
#else
    void* memory = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
#endif
    samples = static_cast<float*> (memory);
    numSamples = n;
}

void ZeroedSampleMemory::free() noexcept
{
    if (samples == nullptr)
        return;
#if defined(_WIN32)
    VirtualFree (samples, 0, MEM_RELEASE);
#else
    // munmap needs the mapped length, so numSamples must still hold the count given to reset()
    // here; VirtualFree with MEM_RELEASE takes size 0 instead.
    munmap (samples, numSamples * sizeof (float));
#endif
    samples = nullptr;
    numSamples = 0;
}
}
