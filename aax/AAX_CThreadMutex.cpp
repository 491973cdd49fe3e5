/*
 * Tracks the lock's owner by kernel thread id beside a std::mutex, so the owning thread can lock
 * again without waiting.
 */
#include "aax/AAX_CThreadMutex.h"

#include <unistd.h>

uint32_t AAX_CThreadMutex::CurrentThreadId()
{
    // The kernel's thread id: never 0, and asking for it allocates nothing.
    return uint32_t (gettid());
}

bool AAX_CThreadMutex::IsOwnedByCurrentThread() const
{
    return owner.load (std::memory_order_acquire) == CurrentThreadId();
}

bool AAX_CThreadMutex::Lock()
{
    if (IsOwnedByCurrentThread())
        return false;

    mutex.lock();
    // The owner is stored only after the mutex is held.
    owner.store (CurrentThreadId(), std::memory_order_release);
    return true;
}

void AAX_CThreadMutex::Unlock()
{
    if (! IsOwnedByCurrentThread())
        return;

    // Cleared before unlocking, so this store cannot overwrite the id of the next thread to take
    // the lock.
    owner.store (0, std::memory_order_release);
    mutex.unlock();
}
