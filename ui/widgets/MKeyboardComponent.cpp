/*
 * Turns mouse and computer-key input into note-on and note-off messages posted to the engine, and
 * lays out a piano strip whose x 0 is rangeStart's key. Mouse input goes through
 * updateNoteUnderMouse, which keeps one hovered and one held note per mouse source. Computer keys
 * go through changeKeyNotes, which works over parallel mapping arrays and a per-note pressed flag.
 * The timer repaints keys whose shown state changed, follows mouse sources while a button is down,
 * and ends computer-key notes once the window loses focus.
 */
#include "ui/widgets/MKeyboardComponent.h"

#include "engine/MEngine.h"

namespace talvora
{
namespace
{
// Black keys are this fraction of a white key wide and of the component high.
constexpr float blackKeyWidthRatio = 0.7f;
/** Where each key of an octave starts, in white-key widths (C to B). */
constexpr float keyPositions[12] = { 0.0f, 0.58f, 1.0f, 1.72f, 2.0f, 3.0f, 3.51f, 4.0f, 4.65f, 5.0f, 5.79f, 6.0f };
// Note offsets within an octave; findKeyAt tests the black ones before the white ones.
constexpr int blackKeysOfOctave[5] = { 1, 3, 6, 8, 10 };
constexpr int whiteKeysOfOctave[7] = { 0, 2, 4, 5, 7, 9, 11 };

int absoluteKeyX (int note, float keyWidth)
{
    // Each whole octave advances seven white keys, and the offset inside the octave comes from
    // keyPositions. With keyWidth 16, note 61 gives 5 x 7 x 16 + 0.58 x 16 = 569.28, which rounds
    // to 569.
    return juce::roundToInt ((float) (note / 12) * 7.0f * keyWidth + keyPositions[note % 12] * keyWidth);
}
}

MKeyboardComponent::MKeyboardComponent (juce::MidiKeyboardState& s) : state (s)
{
    mouseOverNotes.fill (-1);
    mouseDownNotes.fill (-1);
    state.addListener (&stateListener);
    setOpaque (true);
    setWantsKeyboardFocus (true);
    // The timer does all repainting of state changes and the focus-loss check.
    startTimer (timerIntervalMs);
}

MKeyboardComponent::~MKeyboardComponent()
{
    // The SafePointer is null once the window is gone, so only a live window is unregistered.
    if (keyWindow != nullptr)
        keyWindow->removeKeyListener (&windowKeys);
    state.removeListener (&stateListener);
}

void MKeyboardComponent::setAvailableRange (int, int highest)
{
    const int newEnd = juce::jlimit (0, 127, highest);
    if (rangeStart == rangeStartKey && rangeEnd == newEnd)
        return;
    rangeStart = rangeStartKey;
    rangeEnd = newEnd;
    firstKey = juce::jlimit ((float) rangeStart, (float) rangeEnd, firstKey);
    resized();
}

void MKeyboardComponent::setKeyWidth (float width)
{
    if (keyWidth == width)
        return;
    keyWidth = width;
    resized();
}

void MKeyboardComponent::setLowestVisibleKey (float note)
{
    note = juce::jlimit ((float) rangeStart, (float) rangeEnd, note);
    if (note == firstKey)
        return;
    // Compared before firstKey changes, so listeners hear only when the integer key changes, not
    // on every fractional scroll step.
    const bool wholeKeyChanged = (int) note != (int) firstKey;
    firstKey = note;
    resized();
    if (wholeKeyChanged)
        sendChangeMessage();
}

void MKeyboardComponent::resized()
{
    blackKeyLength = juce::roundToInt ((float) getHeight() * blackKeyWidthRatio);
    // Scrolling is off: the strip always starts at the range start.
    firstKey = (float) rangeStart;
    repaint();
}

juce::Rectangle<int> MKeyboardComponent::getKeyBounds (int note) const
{
    // Measured from the range start, so rangeStart's key sits at x 0. With keyWidth 16 and
    // rangeStart 36, note 61 starts at 569 - 336 = 233, and black keys are round(0.7 x 16) = 11
    // wide.
    const int x = absoluteKeyX (note, keyWidth) - absoluteKeyX (rangeStart, keyWidth);
    if (juce::MidiMessage::isMidiNoteBlack (note))
        return { x, 0, juce::roundToInt (blackKeyWidthRatio * keyWidth), blackKeyLength };
    return { x, 0, juce::roundToInt (keyWidth), getHeight() };
}

int MKeyboardComponent::findKeyAt (juce::Point<int> position, float& positionVelocity) const
{
    positionVelocity = 0.0f;
    if (! getLocalBounds().contains (position))
        return -1;

    // Starts at the C at or below rangeStart; notes of that octave below rangeStart are skipped by
    // the range test.
    const int firstOctave = 12 * (rangeStart / 12);
    // Black keys overlap the top of the white keys, so the top band tries them first; below that
    // band only white keys can match.
    if (position.y < blackKeyLength)
        for (int octave = firstOctave; octave <= rangeEnd; octave += 12)
            for (int offset : blackKeysOfOctave)
            {
                const int note = octave + offset;
                if (note >= rangeStart && note <= rangeEnd && getKeyBounds (note).contains (position))
                {
                    // Velocity grows downwards over the key: with blackKeyLength 56, y 28 gives
                    // 0.5.
                    positionVelocity = (float) position.y / (float) blackKeyLength;
                    return note;
                }
            }

    for (int octave = firstOctave; octave <= rangeEnd; octave += 12)
        for (int offset : whiteKeysOfOctave)
        {
            const int note = octave + offset;
            if (note >= rangeStart && note <= rangeEnd && getKeyBounds (note).contains (position))
            {
                positionVelocity = (float) position.y / (float) getHeight();
                return note;
            }
        }
    return -1;
}

int MKeyboardComponent::getOutputChannel() const
{
    const int channel = engine != nullptr ? engine->midiChannel.load() : 0;
    // A missing engine, or an engine channel outside 1..16 such as 0 for all channels, falls back
    // to midiChannel.
    return channel >= 1 && channel <= 16 ? channel : midiChannel;
}

bool MKeyboardComponent::isKeyHovered (int note) const noexcept
{
    return std::find (mouseOverNotes.begin(), mouseOverNotes.end(), note) != mouseOverNotes.end();
}

void MKeyboardComponent::repaintKey (int note)
{
    if (note >= rangeStart && note <= rangeEnd)
        repaint (getKeyBounds (note));
}

//==============================================================================
void MKeyboardComponent::pressNote (int note, float positionVelocity)
{
    if (engine == nullptr)
        return;
    // A note-on of velocity 0 is a note-off: the softest touch still plays.
    const auto byte = (juce::uint8) juce::jlimit (1, 127, juce::roundToInt (positionVelocity * velocity * 127.0f));
    // With positionVelocity 0.5 and velocity 1 this gives round(63.5) = 64; a touch at y 0 gives
    // 0, which is raised to 1.
    engine->postEditorMidi (juce::MidiMessage::noteOn (getOutputChannel(), note, byte));
}

void MKeyboardComponent::releaseNote (int note)
{
    if (engine != nullptr)
        engine->postEditorMidi (juce::MidiMessage::noteOff (getOutputChannel(), note, (juce::uint8) 0));
}

bool MKeyboardComponent::isHeldByMouse (int note) const
{
    return std::find (mouseDownNotes.begin(), mouseDownNotes.end(), note) != mouseDownNotes.end();
}

void MKeyboardComponent::updateNoteUnderMouse (juce::Point<int> position, bool isDown, int source)
{
    if (source < 0 || source >= maxMouseSources)
        return;

    float positionVelocity = 0.0f;
    const int newNote = findKeyAt (position, positionVelocity);
    const int oldNote = mouseOverNotes[(size_t) source];
    const int oldNoteDown = mouseDownNotes[(size_t) source];

    // Both the old and the new key are repainted so that hover drawing follows the pointer;
    // repaintKey skips -1 because it is below the range.
    if (oldNote != newNote)
    {
        repaintKey (oldNote);
        repaintKey (newNote);
        mouseOverNotes[(size_t) source] = newNote;
    }

    if (isDown)
    {
        if (newNote == oldNoteDown)
            return;
        if (oldNoteDown >= 0)
        {
            // This source's slot is cleared before the check so it does not count itself; the note
            // ends only when no other source holds it.
            mouseDownNotes[(size_t) source] = -1;
            if (! isHeldByMouse (oldNoteDown))
                releaseNote (oldNoteDown);
        }
        // A note already held by another source is not retriggered, and this source then holds
        // nothing until it reaches another key.
        if (newNote >= 0 && ! isHeldByMouse (newNote))
        {
            pressNote (newNote, positionVelocity);
            mouseDownNotes[(size_t) source] = newNote;
        }
    }
    else if (oldNoteDown >= 0)
    {
        mouseDownNotes[(size_t) source] = -1;
        if (! isHeldByMouse (oldNoteDown))
            releaseNote (oldNoteDown);
    }
}

void MKeyboardComponent::mouseMove (const juce::MouseEvent& e)
{
    updateNoteUnderMouse (e.getPosition(), false, e.source.getIndex());
    watchingMouse = false;
}

void MKeyboardComponent::mouseEnter (const juce::MouseEvent& e)
{
    updateNoteUnderMouse (e.getPosition(), false, e.source.getIndex());
}

void MKeyboardComponent::mouseExit (const juce::MouseEvent& e)
{
    updateNoteUnderMouse (e.getPosition(), false, e.source.getIndex());
}

void MKeyboardComponent::mouseDown (const juce::MouseEvent& e)
{
    updateNoteUnderMouse (e.getPosition(), true, e.source.getIndex());
    // Until mouseMove or mouseUp clears the flag, the timer also polls the mouse sources every
    // interval.
    watchingMouse = true;
}

void MKeyboardComponent::mouseDrag (const juce::MouseEvent& e)
{
    updateNoteUnderMouse (e.getPosition(), true, e.source.getIndex());
}

void MKeyboardComponent::mouseUp (const juce::MouseEvent& e)
{
    updateNoteUnderMouse (e.getPosition(), false, e.source.getIndex());
    watchingMouse = false;
}

void MKeyboardComponent::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Horizontal wheel movement takes precedence; otherwise vertical movement is inverted. The
    // amount is scaled by keyWidth.
    const float amount = wheel.deltaX != 0.0f ? wheel.deltaX : -wheel.deltaY;
    setLowestVisibleKey (firstKey - amount * keyWidth);
}

//==============================================================================
void MKeyboardComponent::addKeyMapping (const juce::KeyPress& key, int noteOffset)
{
    // The two arrays stay parallel: entry i of keyPresses plays entry i of keyPressNotes.
    keyPresses.add (key);
    keyPressNotes.add (noteOffset);
}

bool MKeyboardComponent::updateKeyNotes (const std::function<bool (const juce::KeyPress&)>& isDown)
{
    return changeKeyNotes (isDown, true);
}

bool MKeyboardComponent::changeKeyNotes (const std::function<bool (const juce::KeyPress&)>& isDown, bool mayPress)
{
    bool changed = false;
    // Walks from the newest mapping down. With keyMappingOctave 4, offset 0 plays note 48, and any
    // offset landing outside 0..127 is skipped.
    for (int i = keyPresses.size(); --i >= 0;)
    {
        const int note = keyPressNotes[i] + keyMappingOctave * 12;
        if (note < 0 || note > 127)
            continue;
        // The pressed flag is per note, so two keys mapped to the same note share one flag: the
        // note is pressed once and ends when either key is seen up.
        auto& pressed = keysPressed[(size_t) note];
        if (isDown (keyPresses.getReference (i)))
        {
            // With mayPress false, a key found down leaves its flag as it is, so only releases
            // happen.
            if (mayPress && ! pressed)
            {
                pressed = true;
                pressNote (note, 1.0f);
                changed = true;
            }
        }
        else if (pressed)
        {
            pressed = false;
            releaseNote (note);
            changed = true;
        }
    }
    return changed;
}

bool MKeyboardComponent::holdsKeyNotes() const
{
    return std::find (keysPressed.begin(), keysPressed.end(), true) != keysPressed.end();
}

bool MKeyboardComponent::keyStateChanged (bool)
{
    // Returning true when a note changed consumes the key event; otherwise the event goes on as
    // usual.
    return updateKeyNotes ([] (const juce::KeyPress& key) { return key.isCurrentlyDown(); });
}

bool MKeyboardComponent::WindowKeyListener::keyStateChanged (bool, juce::Component*)
{
    // A key that reaches the window plays nothing new (the window gives the
    // keyboard the focus first), but a released key ends its note.
    keyboard.changeKeyNotes ([] (const juce::KeyPress& key) { return key.isCurrentlyDown(); }, false);
    return false;
}

void MKeyboardComponent::parentHierarchyChanged()
{
    // Follow the window the keyboard sits in: keys go to the component with
    // the focus and then up to the window, never down to the keyboard.
    auto* window = getTopLevelComponent();
    // When the keyboard is its own top-level component, no window listener is kept.
    if (window == this)
        window = nullptr;
    if (window == keyWindow.getComponent())
        return;
    if (keyWindow != nullptr)
        keyWindow->removeKeyListener (&windowKeys);
    keyWindow = window;
    if (window != nullptr)
        window->addKeyListener (&windowKeys);
}

bool MKeyboardComponent::windowHasKeyboard() const
{
    auto* peer = getPeer();
    return peer != nullptr && peer->isFocused();
}

//==============================================================================
void MKeyboardComponent::timerCallback()
{
    // Another window or program took the keyboard: the held keys will be let
    // go there, out of this window's hearing, so their notes end now.
    if (holdsKeyNotes() && ! windowHasKeyboard())
        changeKeyNotes ([] (const juce::KeyPress&) { return false; }, false);

    // exchange clears the flag in the same step, so a change raised while the loop runs is seen on
    // the next tick.
    if (stateChanged.exchange (false))
        for (int note = rangeStart; note <= rangeEnd; ++note)
            if (keysDrawnDown[(size_t) note] != isKeyShownDown (note))
                repaintKey (note);

    if (watchingMouse)
        for (auto& source : juce::Desktop::getInstance().getMouseSources())
        {
            auto* under = source.getComponentUnderMouse();
            // Children of the strip count too. The screen position is converted to local
            // coordinates, and isDragging says whether a button is down.
            if (under == this || isParentOf (under))
                updateNoteUnderMouse (getLocalPoint (nullptr, source.getScreenPosition()).roundToInt(),
                                      source.isDragging(), source.getIndex());
        }
}
}
