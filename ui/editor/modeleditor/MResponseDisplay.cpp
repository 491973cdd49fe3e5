#include "ui/editor/modeleditor/MResponseDisplay.h"

#include "engine/MEngine.h"
#include "engine/parameters/ParameterId.h"

#include <cmath>

namespace talvora
{
namespace P = ParameterId;

MResponseDisplay::MResponseDisplay()
{
    setName ("response display");
}

void MResponseDisplay::attach()
{
    EngineBase::attach();
    rebuild();
}

void MResponseDisplay::rebuild()
{
    if (! isVisible() || engine == nullptr)
        return;

    const int model = (int) engine->getValue (P::talvType, 0);
    if (model < 0 || model >= ModelTable::maxModels)
        return;
    const auto& times = engine->models.getTimes (model);

    arrivalTimes.clearQuick();
    constexpr int groupSize = ModelFile::valuesPerLine;
    const int density = juce::jlimit (0, ModelTable::numTimes, (int) engine->getValue (P::talvDensity, 0));
    for (int first = 0; first < density; first += groupSize)
    {
        const int last = juce::jmin (first + groupSize, density);
        if (first == 0)
        {
            for (int i = first; i < last; ++i)
                arrivalTimes.add (times[(size_t) i]);
            continue;
        }
        // Every echo so far passes through each tap of this group once more.
        const int earlier = arrivalTimes.size();
        for (int i = first; i < last; ++i)
            for (int k = 0; k < earlier; ++k)
                arrivalTimes.add (times[(size_t) i] + arrivalTimes.getUnchecked (k));
    }
    repaint();
}

void MResponseDisplay::paint (juce::Graphics& g)
{
    if (arrivalTimes.isEmpty())
    {
        g.fillAll (juce::Colour (0xffff0000));
        return;
    }

    float largest = 0.0f;
    for (auto time : arrivalTimes)
        largest = juce::jmax (largest, time);
    // The span leaves room after the last echo. A model of zeros (or of
    // negative times) has no span: every line then sits at the left edge.
    const float span = largest + arrivalTimes.getFirst();
    const float scale = span > 0.0f && std::isfinite (span) ? (float) getWidth() / span : 0.0f;

    // Vertical lines half a pixel wide.
    g.setColour (juce::Colour (0xff555555).darker (0.4f));
    const auto height = (float) getHeight();
    for (auto time : arrivalTimes)
    {
        const float x = scale * time;
        if (std::isfinite (x))
            g.fillRect (juce::Rectangle<float> (x - 0.25f, 0.0f, 0.5f, height));
    }
}
}
