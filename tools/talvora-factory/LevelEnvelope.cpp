/*
 * Turns a render into one windowed RMS level in dB per hop, then answers questions about that
 * list: the loudest window overall or within a time range, the deepest swing around a fitted line
 * within any one-second stretch, and how far one envelope rises above another. Times become window
 * indices by dividing by hopSeconds, so the times asked for must refer to the rate the envelope
 * was built at.
 */
#include "tools/talvora-factory/LevelEnvelope.h"

#include <algorithm>
#include <cmath>

namespace talvora
{
LevelEnvelope::LevelEnvelope (const juce::AudioBuffer<float>& audio, double rate)
{
    // At 48 kHz a window is 960 samples and a hop 240. Only whole windows are measured, so audio
    // shorter than one window leaves levels empty.
    const int window = (int) (windowSeconds * rate), hop = (int) (hopSeconds * rate);
    for (int start = 0; start + window <= audio.getNumSamples(); start += hop)
    {
        double sum = 0.0;
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = start; i < start + window; ++i)
            {
                const float s = audio.getSample (ch, i);
                // Non-finite samples count as silence, so one NaN cannot spoil a window's mean.
                sum += std::isfinite (s) ? (double) s * s : 0.0;
            }
        const double mean = sum / (double) juce::jmax (1, window * audio.getNumChannels());
        levels.push_back (mean > 0.0 ? (float) juce::jmax (-120.0, 10.0 * std::log10 (mean)) : -120.0f);
    }
}

float LevelEnvelope::loudestDb() const
{
    return levels.empty() ? -120.0f : *std::max_element (levels.begin(), levels.end());
}

float LevelEnvelope::loudestDb (double fromSeconds, double toSeconds) const
{
    const auto first = (size_t) juce::jlimit (0, (int) levels.size(), (int) std::lround (fromSeconds / hopSeconds));
    // last is clamped to at least first, so a reversed range is empty; for example, 0.1 to 0.2 s
    // covers windows 20 to 39.
    const auto last = (size_t) juce::jlimit ((int) first, (int) levels.size(), (int) std::lround (toSeconds / hopSeconds));
    return first == last ? -120.0f : *std::max_element (levels.begin() + (std::ptrdiff_t) first, levels.begin() + (std::ptrdiff_t) last);
}

float LevelEnvelope::periodicSwingDb (double fromSeconds, double toSeconds) const
{
    if (levels.empty())
        return 0.0f;
    const float floor = loudestDb() - 60.0f;
    // span is 200 windows, one second, and step is 50, so successive seconds overlap by three
    // quarters. A range shorter than a second runs no pass and returns 0.
    const int span = (int) std::lround (1.0 / hopSeconds), step = span / 4;
    const int first = (int) std::lround (fromSeconds / hopSeconds);
    const int last = juce::jmin ((int) levels.size(), (int) std::lround (toSeconds / hopSeconds));

    float deepest = 0.0f;
    for (int start = first; start + span <= last; start += step)
    {
        // The least-squares line through the second's levels.
        double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
        for (int i = 0; i < span; ++i)
        {
            const double y = juce::jmax (floor, levels[(size_t) (start + i)]);
            sx += i;
            sy += y;
            sxx += (double) i * i;
            sxy += i * y;
        }
        // With span 200 the denominator is positive. offset is the fitted level at the second's
        // first window.
        const double slope = (span * sxy - sx * sy) / (span * sxx - sx * sx), offset = (sy - slope * sx) / span;
        double highest = -1.0e9, lowest = 1.0e9;
        for (int i = 0; i < span; ++i)
        {
            const double residual = juce::jmax (floor, levels[(size_t) (start + i)]) - (offset + slope * i);
            highest = std::max (highest, residual);
            lowest = std::min (lowest, residual);
        }
        deepest = std::max (deepest, (float) (highest - lowest));
    }
    return deepest;
}
float LevelEnvelope::liftOverDb (const LevelEnvelope& still) const
{
    if (still.levels.empty())
        return 0.0f;
    const auto loudest = std::max_element (still.levels.begin(), still.levels.end());
    const float floor = *loudest - 60.0f;
    float lift = 0.0f;
    // Starts at still's loudest window, covers only the windows both envelopes have, and keeps the
    // largest positive difference, so the result is never below 0.
    for (auto i = (size_t) (loudest - still.levels.begin()); i < juce::jmin (levels.size(), still.levels.size()); ++i)
        lift = juce::jmax (lift, juce::jmax (floor, levels[i]) - juce::jmax (floor, still.levels[i]));
    return lift;
}
}
