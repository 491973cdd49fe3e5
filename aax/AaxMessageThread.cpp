/*
 * Runs JUCE's message loop on a dedicated thread shared by reference count among Use objects. The
 * first Use builds a Runner, whose constructor blocks until the thread has initialised the GUI
 * side and claimed the message manager. The last Use destroys it, which stops the loop and shuts
 * the GUI side down on that same thread. callOnMessageThread either runs the function inline or
 * blocks until the loop has run it.
 */
#include "aax/AaxMessageThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>

namespace juce
{
// The one-message step of JUCE's Linux message loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
class Runner final : public juce::Thread
{
public:
    Runner() : juce::Thread ("Talvora AAX Message Thread")
    {
        startThread();
        // Waiting here means the message manager already names the new thread when the first Use's
        // constructor returns, so calls made right after are dispatched by this loop.
        ready.wait (-1);
    }

    ~Runner() override
    {
        signalThreadShouldExit();
        // -1 waits without limit. The loop notices the exit flag within one dispatch or one 1 ms
        // sleep.
        stopThread (-1);
    }

    void run() override
    {
        juce::initialiseJuce_GUI();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        ready.signal();

        // With true, the dispatcher returns false when nothing is pending. The sleep keeps the
        // idle loop from spinning.
        while (! threadShouldExit())
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);

        // The GUI side ends on the thread that began it.
        juce::shutdownJuce_GUI();
    }

private:
    juce::WaitableEvent ready;
};

std::mutex usesLock;
int uses = 0;
Runner* runner = nullptr;
}

AaxMessageThread::Use::Use()
{
    std::lock_guard<std::mutex> lock (usesLock);
    // Post-increment, so only the call moving the count from 0 to 1 builds the thread. Because the
    // lock is held while the Runner starts, concurrent first Uses wait until it is ready.
    if (uses++ == 0)
        runner = new Runner();
}

AaxMessageThread::Use::~Use()
{
    std::lock_guard<std::mutex> lock (usesLock);
    if (--uses == 0)
    {
        // Deleted under the lock, so a new Use cannot start a second Runner while this one is
        // still shutting down.
        delete runner;
        runner = nullptr;
    }
}

void AaxMessageThread::Use::callOnMessageThread (const std::function<void()>& function) const
{
    auto* manager = juce::MessageManager::getInstance();
    // Running inline on the message thread avoids posting to its own loop and waiting on itself
    // forever.
    if (manager->isThisTheMessageThread())
    {
        function();
        return;
    }
    // callFunctionOnMessageThread waits for the callback to return, so the function referenced
    // through userData stays alive for the call. const_cast only fits the void* parameter.
    manager->callFunctionOnMessageThread ([] (void* userData) -> void*
    {
        (*static_cast<const std::function<void()>*> (userData))();
        return nullptr;
    }, const_cast<std::function<void()>*> (&function));
}
