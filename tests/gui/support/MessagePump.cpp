#include "support/MessagePump.h"

#include <atomic>
#include <memory>
#include <thread>

namespace juce
{
// JUCE's own per-platform loop step; with modal loops switched off it is the
// only way to run the loop from a test.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace talvora::gui
{
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    for (;;)
    {
        if (condition())
            return true;
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

void pumpPending()
{
    for (int i = 0; i < 10000; ++i)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            return;
}

void pumpFor (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}

void pumpOneTurn()
{
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
    pumpUntil ([delivered] { return delivered->load(); });
}
}
