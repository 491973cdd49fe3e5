#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace talvora::gui
{
/** Runs the message loop (timers, asynchronous updates, window events) until
    the condition holds; false when it still does not hold at the deadline.
    The deadline only stops a test that would otherwise hang: a test proves
    its point with the condition, never with the time that passed. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 60000);

/** Dispatches every message already waiting, and those they post in turn,
    up to a bound. */
void pumpPending();

/** Runs the loop for at least this long. Only for JUCE's own minimum
    delays (a popup menu ignores a button release in its first 250 ms);
    never to wait for a result, which pumpUntil does. */
void pumpFor (int milliseconds);

/** Lets one full turn of the message loop pass: everything posted before the
    call has been delivered when it returns. */
void pumpOneTurn();
}
