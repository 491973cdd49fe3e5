#pragma once

#include "support/TestWindow.h"

namespace talvora::gui
{
/** Presses, drags and releases in a test window with its own event clock,
    20 ms a step: JUCE takes a press held 300 ms or more for a long press,
    which is never a click. */
class Mouse
{
public:
    explicit Mouse (TestWindow& target) : window (target) {}

    void down (juce::Point<int> position,
               juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    /** Moves with the buttons of the last press held. */
    void dragTo (juce::Point<int> position);
    void up (juce::Point<int> position);
    void click (juce::Point<int> position,
                juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);

private:
    void send (juce::Point<int> position, juce::ModifierKeys mods);

    TestWindow& window;
    juce::ModifierKeys held;
};
}
