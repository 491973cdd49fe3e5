#pragma once

#include "ui/editor/EngineBase.h"

namespace talvora
{
/** A label that shows the engine value of one parameter and changes it when
    dragged vertically: 250 pixels upward span the whole range. Each move is
    a separate notifying write (no host gesture). After the drag logic the
    label's own mouse-up runs, so a plain click still opens the editor of a
    single-click-editable label. */
class MLabel : public juce::Label,
               public EngineBase
{
public:
    MLabel (const juce::String& name, const juce::String& text);

    // EngineBase
    void attach() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { refreshText(); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Shows the engine value as text (six significant digits), unless the
        user is typing. */
    void refreshText();

    int parameterId = -1;
    int subIndex = 0;
    bool rendersTalvora = false;

private:
    juce::Point<int> dragStart, lastDragPosition;
    double startValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MLabel)
};
}
