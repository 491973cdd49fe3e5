#include "ui/widgets/RotaryKnob.h"

#include "engine/GlobalSettings.h"
#include "engine/MEngine.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/parameters/ParameterId.h"
#include "engine/parameters/UnitCurve.h"
#include "platform/DialogService.h"
#include "ui/widgets/MLookAndFeel.h"
#include "ui/widgets/MPopupMenu.h"
#include "ui/widgets/TypedNumber.h"

#include "BinaryData.h"

#include <cmath>

namespace talvora
{
namespace
{
juce::Image stripImage (const char* resourceName)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (resourceName, size);
    return data != nullptr ? getEmbeddedImage (data, size) : juce::Image();
}

const char* const disabledStrip = "dial_disabled_png";

enum MidiLearnItem
{
    startLearning = 1,
    stopLearning = 2,
    detachController = 3,
    notAutomatable = 7
};
}

RotaryKnob::RotaryKnob (const juce::String& styleName) : juce::Slider (styleName)
{
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    filmStrip = stripImage (getStripResourceName (styleName));
    frameWidth = filmStrip.getWidth();
    frameHeight = filmStrip.getHeight() / numFrames;
}

RotaryKnob::~RotaryKnob()
{
    removeListener (this);
}

const char* RotaryKnob::getStripResourceName (const juce::String& styleName)
{
    static const std::pair<const char*, const char*> styles[] = {
        { "Gray", "dial_gray_png" },     { "GrayPan", "dial_gray_pan_png" },
        { "Yellow", "dial_yellow_png" }, { "YellowPan", "dial_yellow_pan_png" },
        { "Env1", "dial_env1_png" },     { "Env1Pan", "dial_env1_pan_png" },
        { "Env2", "dial_env2_png" },     { "Env2Pan", "dial_env2_pan_png" },
        { "Red", "dial_red_png" },       { "RedPan", "dial_red_pan_png" },
        { "Green", "dial_green_png" },   { "GreenPan", "dial_green_pan_png" },
        { "Black", "dial_black_png" },
    };
    for (const auto& [name, strip] : styles)
        if (styleName == name)
            return strip;
    return disabledStrip;
}

int RotaryKnob::getStepDecimals (float step)
{
    if (step == 0.0f)
        return 7;
    auto scaled = (juce::int64) std::llround ((double) step * 1.0e7);
    if (scaled % 10 != 0)
        return 7;
    int zeros = 0;
    while (scaled != 0 && scaled % 10 == 0)
    {
        scaled /= 10;
        ++zeros;
    }
    return 7 - zeros;
}

ParameterSlot* RotaryKnob::getSlot() const noexcept
{
    return engine != nullptr ? engine->getParameterSlot (parameterId) : nullptr;
}

//==============================================================================
void RotaryKnob::attach()
{
    EngineBase::attach();
    if (parameterId == -1)
        return;

    if (auto* slot = getSlot())
    {
        rendersTalvora = slot->rendersTalvora;
        setRange (0.0, 1.0, 0.0001);
        setTextValueSuffix (" " + slot->label);
        updateFromEngine (false);
    }

    removeListener (this);
    addListener (this);
}

void RotaryKnob::updateFromEngine (bool sendNotification)
{
    if (parameterId == -1 || engine == nullptr)
        return;
    const float value = engine->getValue (parameterId, subIndex);
    auto* slot = getSlot();
    if (slot == nullptr)
        return;
    rendersTalvora = slot->rendersTalvora;
    const double normalised = juce::jlimit (0.0, 1.0, normaliseValue (slot->minimum, slot->maximum, slot->curve, value));
    // Synchronous, so a reset can hold back the knob's own write for exactly this call.
    setValue (normalised, sendNotification ? juce::sendNotificationSync : juce::dontSendNotification);
    // A value that moved within the slider's interval leaves the position
    // where it was, but the text must show it.
    updateText();
}

void RotaryKnob::sliderValueChanged (juce::Slider*)
{
    auto* slot = getSlot();
    if (slot == nullptr || holdingBackWrite)
        return;
    const double value = typedValue.has_value()
                             ? *typedValue
                             : juce::jlimit (slot->minimum, slot->maximum,
                                             denormaliseValue (slot->minimum, slot->maximum, slot->curve, getValue()));
    typedValue.reset();
    writeToEngine (value);
}

void RotaryKnob::writeToEngine (double value)
{
    engine->setValueNotifyingHost (parameterId, (float) value, subIndex);
    if (rendersTalvora && parameterId != cloudSizeId)
        engine->getPool().requestRender (true);
}

void RotaryKnob::sliderDragStarted (juce::Slider*)
{
    if (parameterId == cloudSizeId || parameterId == -1 || engine == nullptr)
        return;
    const int slot = engine->getSlotIndex (parameterId);
    if (slot >= 0)
        engine->beginParameterGesture (slot);
}

void RotaryKnob::sliderDragEnded (juce::Slider*)
{
    if (engine == nullptr || parameterId == -1)
        return;
    // A typed number whose position the slider already held: it is written
    // now, inside the edit's gesture and before its final re-render.
    if (typedValue.has_value() && getSlot() != nullptr)
    {
        writeToEngine (*typedValue);
        typedValue.reset();
    }
    if (rendersTalvora)
    {
        if (parameterId == cloudSizeId)
        {
            engine->setValueNotifyingHost (ParameterId::renderRequest, 0.0f, 0);
            return;
        }
        engine->getPool().requestRender (false);
    }
    const int slot = engine->getSlotIndex (parameterId);
    if (slot >= 0)
        engine->endParameterGesture (slot);
}

//==============================================================================
void RotaryKnob::mouseDown (const juce::MouseEvent& e)
{
    // The slider starts its drag (and with it a gesture) on every click.
    juce::Slider::mouseDown (e);

    if (e.mods.isRightButtonDown())
        showMidiLearnMenu();
    else if (e.mods.isCommandDown())
        resetToDefault();
}

void RotaryKnob::resetToDefault()
{
    auto* slot = getSlot();
    if (slot == nullptr)
        return;

    // A default outside the range (the LFO rate's 0 below its 0.1 Hz) is
    // written as the nearest value the parameter can take.
    const double value = juce::jlimit (slot->minimum, slot->maximum, slot->defaultValue);
    engine->setValueNotifyingHost (parameterId, (float) value, subIndex);

    holdingBackWrite = true;
    updateFromEngine (true);
    holdingBackWrite = false;

    if (rendersTalvora)
        engine->getPool().requestRender (true);
}

MPopupMenu RotaryKnob::createMidiLearnMenu()
{
    MPopupMenu menu;
    auto* slot = getSlot();
    if (slot == nullptr)
        return menu;

    if (! slot->automatable)
        menu.addItem (notAutomatable, "Parameter not automatable.", false);
    else if (const int controller = slot->midiController.load(); controller == -1)
        menu.addItem (startLearning, "Start MIDI Learn...");
    else if (controller == -2)
        menu.addItem (stopLearning, "Stop MIDI Learn.");
    else
        menu.addItem (detachController, "Detatch from MIDI Automation.");
    return menu;
}

void RotaryKnob::showMidiLearnMenu()
{
    if (getSlot() == nullptr)
        return;

    // The menu may outlive the knob: the callback holds only a weak reference.
    juce::Component::SafePointer<RotaryKnob> self (this);
    createMidiLearnMenu().showMenuAsync (MPopupMenu::Options(), [self] (int result)
    {
        if (self != nullptr)
            self->midiLearnMenuClosed (result);
    });
}

void RotaryKnob::midiLearnMenuClosed (int result)
{
    auto* slot = getSlot();
    if (slot == nullptr)
        return;

    if (result == startLearning)
    {
        if (GlobalSettings::fullAutomation.load() || ! slot->extended)
            slot->midiController.store (-2);
        else
            DialogService::get().showAlert (this, "Extended Automation Disabled!",
                                            "Extened Automation is disabled.\n"
                                            "Learn more about Extended Automation parameters in SETTINGS -> General.",
                                            {}, DialogService::Icon::warning);
    }
    else if (result == stopLearning || result == detachController)
    {
        slot->midiController.store (-1);
    }
}

//==============================================================================
juce::String RotaryKnob::getTextFromValue (double value)
{
    int decimals = 7;
    const auto* slot = getSlot();
    if (slot != nullptr)
    {
        // At the engine value's own position the engine value is shown, not
        // the position's value, which lies up to half an interval beside it.
        const double engineValue = engine->getValue (parameterId, subIndex);
        value = sliderPositionOf (engineValue, *slot) == value
                    ? engineValue
                    : denormaliseValue (slot->minimum, slot->maximum, slot->curve, value);
        decimals = getStepDecimals (slot->step);
    }

    const auto suffix = getTextValueSuffix();
    if (decimals < 1)
        return juce::String (juce::roundToInt (value)) + suffix;
    if (slot != nullptr && slot->curve == UnitCurve::cubicDecibels && value <= -80.0)
        return "-inf" + suffix;
    return juce::String (value, decimals) + suffix;
}

std::optional<double> RotaryKnob::readTypedNumber (const juce::String& text, const ParameterSlot* slot) const
{
    // "-inf" is what the bottom of a dB knob shows: typed back, it is the
    // bottom again, not the 0 dB its missing digits would read as.
    const bool decibels = slot != nullptr && slot->curve == UnitCurve::cubicDecibels;
    return talvora::readTypedNumber (text, getTextValueSuffix(),
                                     decibels ? std::optional<double> (slot->minimum) : std::nullopt);
}

double RotaryKnob::getValueFromText (const juce::String& text)
{
    const auto* slot = getSlot();
    const auto number = readTypedNumber (text, slot);
    if (! number.has_value())
        return getValue();
    return slot != nullptr ? normaliseValue (slot->minimum, slot->maximum, slot->curve, *number) : *number;
}

std::optional<double> RotaryKnob::typedEngineValue (const juce::String& text, const ParameterSlot& slot) const
{
    const auto number = readTypedNumber (text, &slot);
    if (! number.has_value())
        return std::nullopt;
    const double value = juce::jlimit (slot.minimum, slot.maximum, *number);
    return getStepDecimals (slot.step) == 0 ? std::trunc (value) : value;
}

double RotaryKnob::sliderPositionOf (double value, const ParameterSlot& slot) const
{
    const double normalised = juce::jlimit (0.0, 1.0, normaliseValue (slot.minimum, slot.maximum, slot.curve, value));
    return juce::NormalisableRange<double> (getMinimum(), getMaximum(), getInterval()).snapToLegalValue (normalised);
}

double RotaryKnob::snapValue (double attemptedValue, DragMode)
{
    const auto* slot = getSlot();
    if (slot == nullptr)
        return attemptedValue;
    // A typed number is on its step already; a round trip through the
    // normalised value could cut a whole unit off it.
    if (typedValue.has_value())
        return normaliseValue (slot->minimum, slot->maximum, slot->curve, *typedValue);
    if (getStepDecimals (slot->step) != 0)
        return attemptedValue;
    // Steps of 1 to 9: the knob moves in whole engine units.
    const double value = std::trunc (denormaliseValue (slot->minimum, slot->maximum, slot->curve, attemptedValue));
    return normaliseValue (slot->minimum, slot->maximum, slot->curve, value);
}

void RotaryKnob::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged(); // builds the value box anew
    for (auto* child : getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
        {
            const auto sliderReadsText = box->onTextChange;
            box->onTextChange = [this, box, sliderReadsText] { takeTypedText (box->getText(), sliderReadsText); };
        }
}

void RotaryKnob::takeTypedText (const juce::String& text, const std::function<void()>& sliderReadsText)
{
    // Text that is no number in the knob's unit ("abc", "1k") keeps the value
    // the knob had, as Escape does, and the box shows it again.
    if (! readTypedNumber (text, getSlot()).has_value())
    {
        updateText();
        return;
    }
    if (const auto* slot = getSlot())
        typedValue = typedEngineValue (text, *slot);

    // A slider that moves writes the typed value; one that merely opens and
    // closes an edit gesture writes it as the gesture ends.
    if (sliderReadsText != nullptr)
        sliderReadsText();

    // The typed value sits exactly where the slider already stood, so the
    // slider made no edit: a new value is written as a one-step edit of its own.
    if (typedValue.has_value() && (float) *typedValue != engine->getValue (parameterId, subIndex))
    {
        const ScopedDragNotification edit (*this);
    }

    typedValue.reset();
    updateText();
}

void RotaryKnob::paint (juce::Graphics& g)
{
    if (hidden || frameHeight <= 0)
        return;

    const auto& strip = isEnabled() ? filmStrip : stripImage (disabledStrip);
    const double span = getMaximum() - getMinimum();
    const double proportion = span > 0.0 ? (getValue() - getMinimum()) / span : 0.0;
    const int frame = juce::jlimit (0, numFrames - 1, (int) std::nearbyint (proportion * (numFrames - 1)));

    const int textBoxHeight = getTextBoxPosition() == juce::Slider::NoTextBox ? 0 : getTextBoxHeight();
    const int x = (getWidth() - (getHeight() - textBoxHeight)) / 2;
    g.drawImage (strip, x, 0, frameWidth, frameHeight, 0, frame * frameHeight, frameWidth, frameHeight);
}
}
