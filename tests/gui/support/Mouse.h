#pragma once

#include "support/TestWindow.h"

namespace talvora::gui
{
/** Presses, drags and releases in a window with its own event clock, 20 ms
    a step: JUCE takes a press held 300 ms or more for a long press, which is
    never a click, and two clicks in a row are a double-click. Points are in
    the window component's coordinates. */
class Mouse
{
public:
    explicit Mouse (TestWindow& target) : window (target.getContent()) {}
    /** Any component that is a window on the desktop, such as the standalone program's. */
    explicit Mouse (juce::Component& windowOnDesktop) : window (windowOnDesktop) {}

    void down (juce::Point<int> position,
               juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    /** Moves with the buttons of the last press held. */
    void dragTo (juce::Point<int> position);
    void up (juce::Point<int> position);
    void click (juce::Point<int> position,
                juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    /** Lets the double-click time pass: the next press starts a new count. */
    void rest();

private:
    void send (juce::Point<int> position, juce::ModifierKeys mods);

    juce::Component& window;
    juce::ModifierKeys held;
};
}
