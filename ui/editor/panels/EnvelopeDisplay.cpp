/*
 * Draws preview curves for the two Env-1 records on a shared time axis. attach sizes one buffer
 * per record to the component width and calls refresh. refresh zeroes the buffers, gives each
 * record a column span from its total time, asks the engine to render that many values, and
 * repaints. paint fills and outlines each buffer as a closed path down to the bottom edge.
 */
#include "ui/editor/panels/EnvelopeDisplay.h"

#include "engine/MEngine.h"
#include "engine/parameters/ParameterId.h"

#include <algorithm>

namespace talvora
{
namespace P = ParameterId;

EnvelopeDisplay::EnvelopeDisplay()
{
    setName ("envelope display");
}

void EnvelopeDisplay::attach()
{
    EngineBase::attach();
    for (auto& curve : curves)
        curve.assign ((size_t) std::max (0, getWidth()), 0.0f);
    refresh();
}

float EnvelopeDisplay::totalTime (int record) const
{
    const float a = engine->getValue (P::env1Attack, record);
    const float t2 = engine->getValue (P::env1Time2, record);
    const float d = engine->getValue (P::env1Decay, record);
    const float r = engine->getValue (P::env1Release, record);
    // Attack, time 2 and decay, plus a fifth of all four times, plus release. For example, 10, 0,
    // 40 and 50 ms give 50 + 20 + 50 = 120.
    return (float) ((a + t2 + d) + 0.2 * (double) (a + t2 + d + r)) + r;
}

void EnvelopeDisplay::refresh()
{
    for (auto& curve : curves)
        std::fill (curve.begin(), curve.end(), 0.0f);

    if (engine == nullptr)
        return;

    const int w = (int) curves[0].size();
    const float t0 = totalTime (0), t1 = totalTime (1);
    int spans[2] = { 0, 0 };
    // The longer envelope fills the width and the shorter keeps its share of
    // the same time axis; with no time at all nothing is drawn above the floor.
    if (t0 > t1)
    {
        spans[0] = w;
        // Example: t0 = 400, t1 = 100 and w = 200 give spans of 200 and 50.
        spans[1] = (int) (t1 / t0 * (float) w);
    }
    else if (t1 > 0.0f)
    {
        // Equal positive times land here, and both spans come out as w.
        spans[0] = (int) (t0 / t1 * (float) w);
        spans[1] = w;
    }

    // A record with a zero span is not rendered and stays flat at zero from the fill above.
    // Columns past a record's span also stay zero.
    for (int record = 0; record < 2; ++record)
        if (spans[record] > 0)
            engine->renderEnvelopePreview (curves[(size_t) record].data(), spans[record], record);

    repaint();
}

void EnvelopeDisplay::paint (juce::Graphics& g)
{
    if (! attached || engine == nullptr)
        return;

    const float w = (float) getWidth(), h = (float) getHeight();
    const juce::PathStrokeType stroke (0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const juce::Colour fills[2] = { juce::Colour (0xff6e84b0).darker (0.4f), juce::Colour (0xff6e84b0) };
    const juce::Colour outlines[2] = { juce::Colour (0xff53658f).darker (0.4f), juce::Colour (0xff53658f) };

    for (int record = 0; record < 2; ++record)
    {
        const auto& v = curves[(size_t) record];
        if (v.empty())
            continue;

        juce::Path path;
        // A value of 0 sits on the bottom edge and 1 on the top. Each column index is used
        // directly as its x position.
        path.startNewSubPath (0.0f, h - h * v[0]);
        for (size_t i = 0; i < v.size(); ++i)
            path.lineTo ((float) i, h - h * v[i]);
        path.lineTo (w, h);
        path.lineTo (0.0f, h);
        path.closeSubPath();

        g.setColour (fills[record]);
        g.fillPath (path);
        g.setColour (outlines[record]);
        g.strokePath (path, stroke);
    }
}
}
