#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

/** The dispatcher's lock: re-entrant for its owning thread without a count.
    A nested lock by the owner neither waits nor unlocks, so only the
    outermost scope releases it. The owner is atomic because other threads
    read it while they decide whether to wait. */
class AAX_CThreadMutex
{
public:
    AAX_CThreadMutex() = default;
    AAX_CThreadMutex (const AAX_CThreadMutex&) = delete;
    AAX_CThreadMutex& operator= (const AAX_CThreadMutex&) = delete;

    /** Answers true when this call took the lock (false for the owner). */
    bool Lock();
    void Unlock();

    /** True while the calling thread owns the lock. */
    bool IsOwnedByCurrentThread() const;

    /** The calling thread's identifier, never 0. */
    static uint32_t CurrentThreadId();

    /** Locks at its start and, when it did lock, unlocks at its end. A null
        mutex (none could be made) makes the scope do nothing. */
    class Scope
    {
    public:
        explicit Scope (AAX_CThreadMutex* mutexToLock)
            : mutex (mutexToLock), locked (mutexToLock != nullptr && mutexToLock->Lock()) {}
        ~Scope()
        {
            if (locked)
                mutex->Unlock();
        }
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        AAX_CThreadMutex* mutex;
        bool locked;
    };

private:
    std::atomic<uint32_t> owner { 0 };
    std::mutex mutex;
};
