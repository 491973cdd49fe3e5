#pragma once

#include "ui/editor/EngineBase.h"

namespace talvora
{
/** The 980 x 529 section area in the middle of the editor. Its section
    panels and overlays are still to come; for now it is an empty panel of
    its size that takes part in the binding. */
class EditorComponent : public juce::Component,
                        public EngineBase
{
public:
    EditorComponent();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorComponent)
};
}
