/*
 * Puts a component on the desktop as its own window and drives it through its ComponentPeer.
 * sendMouse rewrites JUCE's current modifiers to the requested buttons and stamps each event from
 * a private clock that steps 400 ms. The screen-point helpers convert to peer coordinates, so the
 * same events reach other desktop windows such as popup menus. The menu helpers find menu windows
 * by component name and read their rows through the accessibility handlers. Every peer lookup
 * throws when the component has no peer.
 */
#include "support/TestWindow.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace talvora::gui
{
namespace
{
juce::int64 nextEventTime()
{
    // Events carry increasing times so double-click detection and repeat
    // timers see distinct events; the values need not be wall-clock time.
    static juce::int64 time = juce::Time::currentTimeMillis();
    return time += 400;
}

void sendMouse (juce::ComponentPeer& peer, juce::Point<int> peerPosition, juce::ModifierKeys buttons)
{
    // Keyboard flags already in currentModifiers are kept and only the mouse buttons are replaced:
    // with shift held, a release sends shift alone.
    const auto mods = juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons.getRawFlags());
    juce::ModifierKeys::currentModifiers = mods;
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peerPosition.toFloat(), mods,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           nextEventTime());
}

juce::ComponentPeer& peerOf (juce::Component& window)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        throw std::runtime_error ("the component is not on the desktop");
    return *peer;
}

juce::Point<int> toPeer (juce::Component& window, juce::Point<int> screenPosition)
{
    auto& peer = peerOf (window);
    return peer.globalToLocal (screenPosition.toFloat()).roundToInt();
}
}

TestWindow::TestWindow (juce::Component& c, juce::Point<int> screenPosition) : content (c)
{
    content.setTopLeftPosition (screenPosition);
    content.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    content.setVisible (true);
    // EXPECT, not ASSERT, since a constructor cannot return early: if the window never shows, the
    // test is marked failed and the next getPeer throws.
    EXPECT_TRUE (pumpUntil ([this] { return content.isShowing() && content.getPeer() != nullptr; }));
    // The window takes the X input focus, as a window the user works in has
    // it: JUCE's popup menus close at once in a program that has no focus.
    getPeer().grabFocus();
    EXPECT_TRUE (pumpUntil ([this] { return getPeer().isFocused(); }));
    // Delivers whatever showing the window and moving the focus have posted, so a test starts from
    // a settled window.
    pumpPending();
}

TestWindow::~TestWindow()
{
    content.removeFromDesktop();
    // Messages posted while the window is taken down are delivered here, before the test goes on.
    pumpPending();
}

juce::ComponentPeer& TestWindow::getPeer() const
{
    return peerOf (content);
}

void TestWindow::mouseMove (juce::Point<int> position)
{
    sendMouse (getPeer(), position, {});
}

void TestWindow::mouseDown (juce::Point<int> position, juce::ModifierKeys buttons)
{
    // A move to the point comes before the press, then the same point with the buttons; a release
    // is simply the point with no buttons.
    sendMouse (getPeer(), position, {});
    sendMouse (getPeer(), position, buttons);
}

void TestWindow::mouseUp (juce::Point<int> position)
{
    sendMouse (getPeer(), position, {});
}

void TestWindow::click (juce::Point<int> position, juce::ModifierKeys buttons)
{
    mouseDown (position, buttons);
    mouseUp (position);
}

void TestWindow::wheel (juce::Point<int> position, float deltaY)
{
    juce::MouseWheelDetails wheel;
    wheel.deltaX = 0.0f;
    wheel.deltaY = deltaY;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    // The wheel event takes no modifiers, so those left in currentModifiers by earlier calls stay
    // as they are.
    getPeer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(),
                                nextEventTime(), wheel);
}

bool TestWindow::pressKey (const juce::KeyPress& key)
{
    return pressKeyIn (content, key);
}

void clickOnScreen (juce::Component& window, juce::Point<int> screenPosition)
{
    const auto local = toPeer (window, screenPosition);
    auto& peer = peerOf (window);
    sendMouse (peer, local, {});
    sendMouse (peer, local, juce::ModifierKeys::leftButtonModifier);
    sendMouse (peer, local, {});
}

void moveOnScreen (juce::Component& window, juce::Point<int> screenPosition)
{
    sendMouse (peerOf (window), toPeer (window, screenPosition), {});
}

bool pressKeyIn (juce::Component& window, const juce::KeyPress& key)
{
    auto& peer = peerOf (window);
    // The key's modifiers are in place only while the peer handles it; afterwards every modifier
    // is cleared, mouse buttons included.
    juce::ModifierKeys::currentModifiers = key.getModifiers();
    const bool used = peer.handleKeyPress (key);
    juce::ModifierKeys::currentModifiers = {};
    return used;
}

juce::Array<juce::Component*> findDesktopWindows (const juce::String& name)
{
    juce::Array<juce::Component*> found;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == name)
            found.add (c);
    return found;
}

juce::Component* waitForMenuWindow()
{
    // The result is not checked: on a timeout the lookup below finds no showing menu, or only one
    // that is not showing yet.
    pumpUntil ([]
    {
        auto windows = findDesktopWindows ("menu");
        return ! windows.isEmpty() && windows.getLast()->isShowing();
    });
    auto windows = findDesktopWindows ("menu");
    return windows.isEmpty() ? nullptr : windows.getLast();
}

juce::Array<juce::Component*> menuRows (juce::Component& menuWindow)
{
    juce::Array<juce::Component*> found;
    for (auto* child : menuWindow.getChildren())
        if (child->isVisible() && child->getHeight() > 0)
            found.add (child);
    // Rows are ordered by their y position; std::sort is not stable, so two rows with the same y
    // may come out in either order.
    std::sort (found.begin(), found.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
    return found;
}

juce::String menuRowText (juce::Component& row)
{
    auto* handler = row.getAccessibilityHandler();
    // A row with no handler has no text, which openMenuRows shows as "-".
    return handler != nullptr ? handler->getTitle() : juce::String();
}

juce::StringArray openMenuRows()
{
    juce::StringArray rows;
    auto* window = waitForMenuWindow();
    if (window == nullptr)
        return rows;
    for (auto* row : menuRows (*window))
    {
        auto text = menuRowText (*row);
        if (text.isEmpty())
            text = "-";
        // The tick is read from the accessibility checked state, not from the row's drawing.
        if (auto* handler = row->getAccessibilityHandler(); handler != nullptr && handler->getCurrentState().isChecked())
            text << " [x]";
        rows.add (text);
    }
    return rows;
}
}
