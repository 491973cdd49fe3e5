#pragma once

#include "ui/editor/EngineBase.h"

namespace talvora
{
/** The second envelope's panel of the section area. Its controls are still to come: for now an empty
    panel of its size that takes part in the binding. */
class TalvoraEnvelope : public juce::Component,
           public EngineBase
{
public:
    TalvoraEnvelope() { setSize (420, 142); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TalvoraEnvelope)
};
}
