/*
 * Label that shows one engine parameter's value and changes it by vertical drags. attach reads the
 * parameter slot's rendersTalvora flag and shows the value. A drag maps the pixel distance from
 * the press onto the normalised value captured at mouseDown, writes the result through the engine,
 * and asks the pool to render while the drag lasts; mouseUp ends that request.
 */
#include "ui/widgets/MLabel.h"

#include "engine/MEngine.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/parameters/UnitCurve.h"

#include <locale>
#include <sstream>

namespace talvora
{
namespace
{
constexpr double valuePerPixel = 0.004;

/** General format with six significant digits and no trailing zeros,
    independent of the process locale. */
juce::String formatValue (float value)
{
    std::ostringstream out;
    // The classic locale keeps a '.' decimal point whatever the process locale is, so 1.0f prints
    // as 1 and 0.25f as 0.25.
    out.imbue (std::locale::classic());
    out << value;
    return out.str();
}
}

MLabel::MLabel (const juce::String& name, const juce::String& text)
    : juce::Label (name, text)
{
}

void MLabel::attach()
{
    EngineBase::attach();
    if (engine == nullptr || parameterId < 0)
        return;
    if (auto* slot = engine->getParameterSlot (parameterId))
    {
        rendersTalvora = slot->rendersTalvora;
        refreshText();
    }
}

void MLabel::refreshText()
{
    // Text the user is typing is not overwritten.
    if (engine == nullptr || parameterId < 0 || isBeingEdited())
        return;
    setText (formatValue (engine->getValue (parameterId, subIndex)), juce::dontSendNotification);
}

void MLabel::mouseDown (const juce::MouseEvent& e)
{
    dragStart = lastDragPosition = e.getPosition();
    startValue = 0.0;
    // Without a slot the drag starts from a normalised 0.
    if (engine != nullptr)
        if (auto* slot = engine->getParameterSlot (parameterId))
            startValue = normaliseValue (slot->minimum, slot->maximum, slot->curve,
                                         engine->getValue (parameterId, subIndex));
}

void MLabel::mouseDrag (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();
    if (position == lastDragPosition || engine == nullptr)
        return;

    // Measured from the press, not from the last event. Upward drags give negative distances and
    // so raise the value: from 0.5, dragging 50 pixels up gives 0.5 + 0.2 = 0.7, and 250 pixels
    // span the whole range.
    const double distance = (position.y - dragStart.y) * valuePerPixel;
    if (distance != 0.0)
    {
        if (auto* slot = engine->getParameterSlot (parameterId))
        {
            const double normalised = juce::jlimit (0.0, 1.0, startValue - distance);
            const double value = denormaliseValue (slot->minimum, slot->maximum, slot->curve, normalised);
            engine->setValueNotifyingHost (parameterId, (float) value, subIndex);
            if (rendersTalvora)
                engine->getPool().requestRender (true);
        }
    }

    lastDragPosition = position;
    refreshText();
    // A parent that is an EngineBase is refreshed so that its other controls follow the new value.
    if (auto* panel = dynamic_cast<EngineBase*> (getParentComponent()))
        panel->update();
}

void MLabel::mouseUp (const juce::MouseEvent& e)
{
    if (rendersTalvora && engine != nullptr)
        engine->getPool().requestRender (false);
    juce::Label::mouseUp (e);
}
}
