#pragma once

namespace talvora::bench
{
/** Counts the allocations the calling thread makes while it lives (the
    bench program's allocation functions count them). */
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();
    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    long getCount() const noexcept;

private:
    long countAtStart;
};
}
