/*
 * Shows the current model's delay times as a grid of single-click labels and writes edits back
 * into the engine's model table. attach and update fill the cells from the table row of the
 * current model. Committing a cell runs labelTextChanged, which finds the cell's index, turns the
 * text into a time with timeFromText and stores it at that index. It then asks the engine to
 * re-render, shows the cells again and calls onTimeChanged so the owner can redraw the plot.
 */
#include "ui/editor/modeleditor/DelayEditComponent.h"

#include "engine/MEngine.h"
#include "engine/parameters/ParameterId.h"

#include <cmath>

namespace talvora
{
namespace P = ParameterId;

namespace
{
/** Nearest integer, halves to the even neighbour, whatever the floating-point
    rounding mode is set to. */
int roundHalfToEven (float value)
{
    // floor rather than truncation keeps negatives right: 2.5 gives 2 and 3.5 gives 4, while -0.5
    // has lower -1 and fraction 0.5, and since -1 is odd the result becomes 0.
    const float lower = std::floor (value);
    const float fraction = value - lower;
    auto result = (int) lower;
    if (fraction > 0.5f || (fraction == 0.5f && (result % 2) != 0))
        ++result;
    return result;
}
}

DelayEditComponent::DelayEditComponent()
{
    for (auto& cell : cells)
    {
        cell = std::make_unique<juce::Label>();
        cell->setColour (juce::Label::backgroundColourId, juce::Colours::white);
        cell->setColour (juce::Label::outlineColourId, juce::Colour (0xab6b6b6b));
        cell->setColour (juce::TextEditor::textColourId, juce::Colours::black);
        cell->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        cell->setColour (juce::TextEditor::highlightColourId, juce::Colour (0x40575757));
        cell->setJustificationType (juce::Justification::centred);
        cell->setEditable (true, false, false);
        cell->addListener (this);
        addAndMakeVisible (*cell);
    }
}

void DelayEditComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x77000000));
}

void DelayEditComponent::resized()
{
    constexpr float margin = 10.0f;
    // The 90 and 50 are the margins: nine gaps of 10 across eight cells and five gaps of 10 down
    // four rows, so the 0.125 and 0.25 must follow cellsPerRow and the row count. For the 905 by
    // 140 bounds the overlay gives, a cell is 101.875 by 22.5 and is set as 102 by 22.
    const float cellWidth = ((float) getWidth() - 90.0f) * 0.125f;
    const float cellHeight = ((float) getHeight() - 50.0f) * 0.25f;
    float x = margin, y = margin;
    for (int i = 0; i < numCells; ++i)
    {
        if (i > 0 && i % cellsPerRow == 0)
        {
            x = margin;
            y += cellHeight + margin;
        }
        // Each coordinate is rounded on its own from the running float position, so neighbouring
        // gaps may differ by a pixel but rounding errors do not pile up along a row.
        cells[(size_t) i]->setBounds (roundHalfToEven (x), roundHalfToEven (y),
                                      roundHalfToEven (cellWidth), roundHalfToEven (cellHeight));
        x += cellWidth + margin;
    }
}

void DelayEditComponent::attach()
{
    EngineBase::attach();
    update();
}

void DelayEditComponent::update()
{
    if (engine == nullptr)
        return;
    const auto& times = engine->models.getTimes ((int) engine->getValue (P::talvType, 0));
    for (int i = 0; i < numCells; ++i)
        if (! cells[(size_t) i]->isBeingEdited())
            cells[(size_t) i]->setText (ModelFile::formatValue (times[(size_t) i]), juce::dontSendNotification);
}

float DelayEditComponent::timeFromText (const juce::String& text)
{
    // Read as a model file reads its values, then kept to what the clouds'
    // delay lines are made for; a typed "-0" is kept as 0, not shown as "-0".
    const float time = juce::jlimit (0.0f, ModelTable::maxTimeMs, ModelFile::readValue (text));
    return time == 0.0f ? 0.0f : time;
}

void DelayEditComponent::labelTextChanged (juce::Label* label)
{
    if (engine == nullptr)
        return;
    for (int i = 0; i < numCells; ++i)
    {
        // The cell's index in the array is the index of the time it edits.
        if (cells[(size_t) i].get() != label)
            continue;
        const int model = (int) engine->getValue (P::talvType, 0);
        engine->models.setTime (model, i, timeFromText (label->getText()));
        engine->setValueNotifyingHost (P::renderRequest, 0.0f, 0);
        // Showing the stored value again puts the clamped number back in the cell, so text above
        // ModelTable::maxTimeMs ends up showing that maximum.
        update();
        if (onTimeChanged)
            onTimeChanged();
        return;
    }
}
}
