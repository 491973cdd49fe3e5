/*
 * Drives a desktop window's peer with mouse events stamped by one clock that every Mouse shares
 * and that steps 20 ms per event. A press goes out as a button-free event at the point and then
 * the same event with the buttons. The buttons are kept in held, so drags carry them and the
 * release clears them.
 */
#include "support/Mouse.h"

#include <stdexcept>

namespace talvora::gui
{
namespace
{
// Far ahead of the window's own event clock, so no event goes back in time.
juce::int64 eventTime = juce::Time::currentTimeMillis() * 2;

juce::int64 nextTime()
{
    return eventTime += 20;
}
}

void Mouse::send (juce::Point<int> position, juce::ModifierKeys mods)
{
    juce::ModifierKeys::currentModifiers = mods;
    auto* peer = window.getPeer();
    if (peer == nullptr)
        throw std::runtime_error ("the component is not on the desktop");
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), mods,
                                       juce::MouseInputSource::defaultPressure,
                                       juce::MouseInputSource::defaultOrientation, nextTime());
}

void Mouse::down (juce::Point<int> position, juce::ModifierKeys buttons)
{
    held = buttons;
    send (position, buttons.withoutMouseButtons());
    send (position, buttons);
}

void Mouse::dragTo (juce::Point<int> position)
{
    send (position, held);
}

void Mouse::up (juce::Point<int> position)
{
    send (position, held.withoutMouseButtons());
    held = {};
}

void Mouse::rest()
{
    // The clock jumps twice the double-click timeout ahead, so the next press cannot join the last
    // click into a double-click.
    eventTime += 2 * juce::MouseEvent::getDoubleClickTimeout();
}

void Mouse::click (juce::Point<int> position, juce::ModifierKeys buttons)
{
    down (position, buttons);
    up (position);
}
}
