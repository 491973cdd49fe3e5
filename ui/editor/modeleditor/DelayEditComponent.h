#pragma once

#include "engine/persistence/ModelTable.h"
#include "ui/editor/EngineBase.h"

#include <array>
#include <functional>
#include <memory>

namespace talvora
{
/** The current model's 32 delay times as cells in four rows of eight, each
    edited with a single click. A committed cell is read as a number (text
    without one reads as 0), limited to the times a model may hold, written
    into the model in place, and every cloud is asked to re-render. */
class DelayEditComponent : public juce::Component,
                           public EngineBase,
                           public juce::Label::Listener
{
public:
    static constexpr int numCells = ModelTable::numTimes;
    static constexpr int cellsPerRow = 8;

    DelayEditComponent();

    void paint (juce::Graphics&) override;
    void resized() override;

    // EngineBase: attach shows the times; engine changes are followed only
    // when the model editor refreshes.
    void attach() override;
    /** Every cell not being edited shows its time. */
    void update() override;

    void labelTextChanged (juce::Label*) override;

    /** The time a committed cell text stores. */
    static float timeFromText (const juce::String& text);

    /** Told after a cell's time was stored, so the plot can follow. */
    std::function<void()> onTimeChanged;

    std::array<std::unique_ptr<juce::Label>, numCells> cells;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayEditComponent)
};
}
