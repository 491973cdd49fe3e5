#pragma once

#include <juce_core/juce_core.h>

namespace talvora
{
/** The curve number of a parameter slot selects its unit label and how an
    engine value maps to the host's normalised 0..1 range. */
namespace UnitCurve
{
    enum : int
    {
        linear = 0,
        selector = 1,
        onOff = 2,
        percent = 3,
        seconds = 4,
        degrees = 6,
        hertz = 7,
        logHertz = 8,
        cents = 9,
        cubicDecibels = 13,
        decibels = 14,
        metres = 19,
        squareRootMilliseconds = 24,
        fourthRoot = 26
    };
}

/** Engine value to host value. The value is clamped into [min, max] first;
    the result lies in [0, 1]. Logarithmic curves with min < 0 map linearly. */
double normaliseValue (double min, double max, int curve, double value) noexcept;

/** Host value to engine value. The host value is clamped into [0, 1] first and
    the result into [min, max]. */
double denormaliseValue (double min, double max, int curve, double normalised) noexcept;

/** The unit shown after a value; empty for curves without a unit. */
juce::String getUnitLabel (int curve);
}
