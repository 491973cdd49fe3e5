/*
 * Drives the on-screen keyboard from the global settings and the engine's clouds. attach() maps
 * computer keys in the standalone program and then calls update(), which sizes the keys to fill
 * the width and caches each note's enabled flag. changeListenerCallback() reruns update() only
 * when the key count changed, and repaints just the keys whose flag flipped. paint() draws white
 * keys, labels and separators, then a top shadow, then the black keys over them.
 */
#include "ui/widgets/KeyboardControl.h"

#include "engine/GlobalSettings.h"
#include "engine/MEngine.h"
#include "engine/clouds/MTalvora.h"
#include "engine/clouds/MTalvoraPool.h"
#include "platform/KeyRepeat.h"

namespace talvora
{
// Starting from the current key count means the first change callback rebuilds the layout only if
// the setting has moved since construction.
KeyboardControl::KeyboardControl (juce::MidiKeyboardState& s)
    : MKeyboardComponent (s), lastNumberOfKeys (GlobalSettings::numberOfKeys.load())
{
}

void KeyboardControl::attach()
{
    MKeyboardComponent::attach();
    if (juce::JUCEApplicationBase::isStandaloneApp())
        mapComputerKeys();
    update();
}

void KeyboardControl::mapComputerKeys()
{
    const juce::String keys ("awsedftgyhuj");
    const juce::ModifierKeys layers[] = { juce::ModifierKeys::noModifiers, juce::ModifierKeys::shiftModifier,
                                          juce::ModifierKeys::ctrlModifier };
    // Three layers of twelve keys: the offset passed is 12 * layer + i, so 'd' (i = 4) gives 16
    // with Shift and 28 with Ctrl.
    for (int layer = 0; layer < 3; ++layer)
        for (int i = 0; i < keys.length(); ++i)
            addKeyMapping (juce::KeyPress (keys[i], layers[layer], 0), 12 * layer + i);

    // A held key is one note until it is let go: its auto-repeat must not
    // reach the keyboard as releases.
    repeatHeldKeysAsPressesOnly();
}

void KeyboardControl::update()
{
    if (engine == nullptr)
        return;

    const int numberOfKeys = GlobalSettings::numberOfKeys.load();
    // The range always starts at note 0; 61 and 88 keys end it at 96, every other count at 84.
    setAvailableRange (0, numberOfKeys == 61 || numberOfKeys == 88 ? 96 : 84);
    // Seven white keys per twelve notes: the 0..96 range gives 96 / 12 * 7 = 56, so a 560-pixel
    // keyboard gets 10-pixel keys.
    const int whiteKeys = (getRangeEnd() - getRangeStart()) / 12 * 7;
    setKeyWidth ((float) getWidth() / (float) whiteKeys);
    resized();
    setLowestVisibleKey ((float) getRangeStart());

    for (int note = 0; note < 128; ++note)
        keyEnabled[(size_t) note] = computeKeyEnabled (note);
    repaint();
}

bool KeyboardControl::computeKeyEnabled (int note) const
{
    if (note < GlobalSettings::lowestKey.load() || note > GlobalSettings::highestKey.load())
        return false;
    // With animation on and clouds active, a note whose cloud is still queued is greyed; a note
    // with no cloud stays enabled.
    if (GlobalSettings::animateKeys.load() && engine->isTalvoraActive())
        if (auto* cloud = engine->getPool().getCloud (1, note))
            return cloud->jobState.load() != MTalvora::queued;
    return true;
}

void KeyboardControl::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (engine == nullptr)
        return;

    const int numberOfKeys = GlobalSettings::numberOfKeys.load();
    if (numberOfKeys != lastNumberOfKeys)
    {
        lastNumberOfKeys = numberOfKeys;
        update();
    }

    // Only keys whose flag changed are repainted.
    for (int note = 0; note < 128; ++note)
    {
        const bool enabled = computeKeyEnabled (note);
        if (enabled != keyEnabled[(size_t) note])
        {
            keyEnabled[(size_t) note] = enabled;
            repaintKey (note);
        }
    }
}

juce::Colour KeyboardControl::keyColour (int note, juce::Colour base) const
{
    auto colour = base;
    // The pressed colour replaces the base outright; hover and the disabled grey are laid over it,
    // so both tints can show together.
    if (isKeyShownDown (note))
        colour = findColour (juce::MidiKeyboardComponent::keyDownOverlayColourId);
    if (isKeyHovered (note))
        colour = colour.overlaidWith (findColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId));
    if (! isKeyEnabled (note))
        colour = colour.overlaidWith (juce::Colour (disabledOverlayColour));
    return colour;
}

void KeyboardControl::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white.overlaidWith (findColour (juce::MidiKeyboardComponent::whiteNoteColourId)));

    const int height = getHeight();
    const auto separator = findColour (juce::MidiKeyboardComponent::keySeparatorLineColourId);
    const auto labelColour = findColour (juce::MidiKeyboardComponent::textLabelColourId);
    const float width = getKeyWidth();
    const int first = getRangeStart(), last = getRangeEnd();

    for (int note = first; note <= last; ++note)
    {
        if (juce::MidiMessage::isMidiNoteBlack (note))
            continue;
        const auto key = getKeyBounds (note);
        keysDrawnDown[(size_t) note] = isKeyShownDown (note);
        g.setColour (keyColour (note, juce::Colour (whiteKeyColour)));
        g.fillRect (key);

        // Only C notes are labelled, and only on keys wider than 11 pixels; the font is at most 12
        // points or 0.9 of a key's width.
        if (width > 11.0f && note % 12 == 0)
        {
            g.setColour (labelColour);
            g.setFont (juce::Font (juce::jmin (12.0f, width * 0.9f)).withHorizontalScale (0.8f));
            g.drawFittedText (juce::MidiMessage::getMidiNoteName (note, true, true, octaveForMiddleC),
                              key.getX() + 1, 0, key.getWidth() - 1, height - 2,
                              juce::Justification::centredBottom, 1);
        }

        g.setColour (separator);
        g.fillRect (key.getX(), 0, 1, height);
        if (note == last)
            g.fillRect (key.getRight(), 0, 1, height);
    }

    const int end = getKeyBounds (last).getRight();
    // A shadow fades from the top edge to transparent over 5 pixels across the played width, then
    // a line marks the bottom.
    g.setGradientFill (juce::ColourGradient (findColour (juce::MidiKeyboardComponent::shadowColourId), 0.0f, 0.0f,
                                             juce::Colours::transparentBlack, 0.0f, 5.0f, false));
    g.fillRect (0, 0, end, 10);
    g.setColour (separator);
    g.fillRect (0, height - 1, end, 1);

    // Black keys are drawn in a second pass so they sit on top of the white keys and their
    // separators.
    for (int note = first; note <= last; ++note)
    {
        if (! juce::MidiMessage::isMidiNoteBlack (note))
            continue;
        const auto key = getKeyBounds (note).toFloat();
        keysDrawnDown[(size_t) note] = isKeyShownDown (note);
        g.setColour (keyColour (note, juce::Colour (blackKeyColour)));
        juce::Path shape;
        shape.addRoundedRectangle (key.getX(), key.getY(), key.getWidth(), key.getHeight(), 5.0f, 5.0f,
                                   false, false, true, true);
        g.fillPath (shape);
        if (isKeyShownDown (note))
        {
            g.setColour (juce::Colour (blackKeyColour));
            g.strokePath (shape, juce::PathStrokeType (1.0f));
        }
    }
}
}
