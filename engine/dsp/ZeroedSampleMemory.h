#pragma once

#include <cstddef>

namespace talvora
{
/** Sample memory that starts as zeros without being written: the pages come
    straight from the operating system, so a page counts towards the process's
    resident size only once something touches it. A long delay ring that is
    only partly used then costs only the part that is used.

    Allocating and freeing belong off the audio thread. */
class ZeroedSampleMemory
{
public:
    ZeroedSampleMemory() = default;
    ~ZeroedSampleMemory();
    ZeroedSampleMemory (const ZeroedSampleMemory&) = delete;
    ZeroedSampleMemory& operator= (const ZeroedSampleMemory&) = delete;

    /** Frees what is held and takes fresh memory for numSamples zeros (none
        for 0). Throws std::bad_alloc when the system refuses. */
    void reset (size_t numSamples);

    float* get() const noexcept { return samples; }
    size_t size() const noexcept { return numSamples; }

private:
    void free() noexcept;

    float* samples = nullptr;
    size_t numSamples = 0;
};
}
