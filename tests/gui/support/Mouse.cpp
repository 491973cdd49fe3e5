#include "support/Mouse.h"

namespace talvora::gui
{
namespace
{
juce::int64 nextTime()
{
    // Far ahead of the window's own event clock, so no event goes back in time.
    static juce::int64 time = juce::Time::currentTimeMillis() * 2;
    return time += 20;
}
}

void Mouse::send (juce::Point<int> position, juce::ModifierKeys mods)
{
    juce::ModifierKeys::currentModifiers = mods;
    window.getPeer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), mods,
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

void Mouse::click (juce::Point<int> position, juce::ModifierKeys buttons)
{
    down (position, buttons);
    up (position);
}
}
