#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace talvora::gui
{
/** Puts a component on the desktop as a window of its own (under Xvfb) and
    drives it with events handed to the window's ComponentPeer, the road real
    input takes: hit-testing, mouse capture, focus and modal blocking all work
    as they do for a user. The window takes the X input focus. Points are in the content component's coordinates
    unless the name says screen. The component is taken off the desktop when
    the window goes. */
class TestWindow
{
public:
    TestWindow (juce::Component& content, juce::Point<int> screenPosition = { 100, 100 });
    ~TestWindow();

    juce::ComponentPeer& getPeer() const;
    juce::Component& getContent() const { return content; }

    void mouseMove (juce::Point<int> position);
    void mouseDown (juce::Point<int> position, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    void mouseUp (juce::Point<int> position);
    void click (juce::Point<int> position, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    void wheel (juce::Point<int> position, float deltaY);
    /** The key goes to the focused component (or the modal one), as typed. */
    bool pressKey (const juce::KeyPress& key);

private:
    juce::Component& content;
};

/** Events for any window on the desktop, such as an open popup menu: the
    screen point is turned into the window's own coordinates. */
void clickOnScreen (juce::Component& window, juce::Point<int> screenPosition);
void moveOnScreen (juce::Component& window, juce::Point<int> screenPosition);
bool pressKeyIn (juce::Component& window, const juce::KeyPress& key);

/** Every window on the desktop whose component has the name ("menu" for
    popup menu windows), newest last. */
juce::Array<juce::Component*> findDesktopWindows (const juce::String& name);

/** Runs the loop until a popup menu window is showing; the newest, or null. */
juce::Component* waitForMenuWindow();

/** The rows of an open popup menu window (items, separators, headers), top
    to bottom. */
juce::Array<juce::Component*> menuRows (juce::Component& menuWindow);

/** A menu row's text, as JUCE tells it to accessibility clients. */
juce::String menuRowText (juce::Component& row);
/** Waits for a popup menu window and gives its rows: "text" for items, "-"
    for separators, with " [x]" after ticked items; empty when none shows. */
juce::StringArray openMenuRows();
}
