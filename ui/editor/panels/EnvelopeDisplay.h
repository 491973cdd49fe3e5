#pragma once

#include "ui/editor/EngineBase.h"

#include <array>
#include <vector>

namespace talvora
{
/** The Env-1 curve display: both Env-1 records drawn on one time axis, the
    longer one across the whole width, record 1 in front of record 0. It
    refreshes when its panel asks; it takes no mouse input. */
class EnvelopeDisplay : public EngineBase,
                        public juce::Component
{
public:
    EnvelopeDisplay();

    /** Base attach, then one zeroed value per pixel column for each record
        (the width at this moment), then refresh. */
    void attach() override;

    /** Renders both records' previews from the engine and repaints. */
    void refresh();
    /** 1.2 times the record's four Env-1 times, in ms. */
    float totalTime (int record) const;

    void paint (juce::Graphics&) override;

    /** One value (0..1) per pixel column for record 0 and record 1. */
    std::array<std::vector<float>, 2> curves;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeDisplay)
};
}
