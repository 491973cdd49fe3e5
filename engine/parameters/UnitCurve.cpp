/*
 * Converts between a parameter's engine value and the host's normalised 0..1 value along the curve
 * its slot selects, and names each curve's unit. The shaping that normaliseValue applies is
 * reversed in denormaliseValue: a cube against a cube root, a square root against a square. Curve
 * numbers without a case of their own map linearly and have an empty label.
 */
#include "engine/parameters/UnitCurve.h"

#include <cmath>

namespace talvora
{
namespace
{
double clampUnit (double x) noexcept
{
    return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
}

/** A log curve whose range starts below 0 maps linearly instead. */
bool mapsLogarithmically (double min) noexcept
{
    return min >= 0.0;
}

/** The logarithm of the bottom of a log curve: 0 when the range starts at 0. */
double logBase (double min) noexcept
{
    return min > 0.0 ? std::log (min) : 0.0;
}
}

double normaliseValue (double min, double max, int curve, double value) noexcept
{
    // An empty or reversed range has no position to map to, so every value reads as 0.
    if (! (max > min))
        return 0.0;

    // NaN reads as min, so it normalises to 0.
    const double v = juce::jlimit (min, max, std::isnan (value) ? min : value);
    const double lin = (v - min) / (max - min);

    switch (curve)
    {
        case UnitCurve::logHertz:
        {
            if (! mapsLogarithmically (min))
                return lin;
            // With min 0 the base is 0 and the scale runs from 1 to max: for max above 1, every
            // value up to 1 normalises to 0.
            const double base = logBase (min);
            const double span = std::abs (std::log (max) - base);
            if (v <= 0.0 || span <= 0.0)
                return 0.0;
            // Example: min 20, max 20000, value 200 gives log(10) / log(1000) = 1/3.
            return clampUnit ((std::log (v) - base) / span);
        }
        // Example: halfway through the range gives 0.5^3 = 0.125.
        case UnitCurve::cubicDecibels:          return lin * lin * lin;
        case UnitCurve::squareRootMilliseconds: return std::sqrt (lin);
        case UnitCurve::fourthRoot:             return std::sqrt (std::sqrt (lin));
        default:                                return lin;
    }
}

double denormaliseValue (double min, double max, int curve, double normalised) noexcept
{
    const double n = clampUnit (std::isnan (normalised) ? 0.0 : normalised);
    double value;

    switch (curve)
    {
        case UnitCurve::logHertz:
            if (mapsLogarithmically (min))
            {
                const double base = logBase (min);
                value = std::exp (base + n * std::abs (std::log (max) - base));
            }
            else
            {
                value = min + n * (max - min);
            }
            break;
        // The cube root undoes the cube in normaliseValue: 0.125 comes back as about half the
        // range.
        case UnitCurve::cubicDecibels:          value = min + std::pow (n, 0.33333333) * (max - min); break;
        case UnitCurve::squareRootMilliseconds: value = min + n * n * (max - min); break;
        case UnitCurve::fourthRoot:             value = min + (n * n) * (n * n) * (max - min); break;
        default:                                value = min + n * (max - min); break;
    }

    // Checked after the switch, so an empty or reversed range always gives min whatever the curve
    // produced.
    if (! (max > min))
        return min;
    return juce::jlimit (min, max, value);
}

juce::String getUnitLabel (int curve)
{
    switch (curve)
    {
        case UnitCurve::percent:                return "%";
        case UnitCurve::seconds:                return "sec";
        // Code point U+00B0, the degree sign.
        case UnitCurve::degrees:                return juce::String::charToString ((juce::juce_wchar) 0x00b0);
        case UnitCurve::hertz:
        case UnitCurve::logHertz:               return "Hz";
        case UnitCurve::cents:                  return "c";
        case UnitCurve::cubicDecibels:
        case UnitCurve::decibels:               return "dB";
        case UnitCurve::metres:                 return "m";
        case UnitCurve::squareRootMilliseconds: return "ms";
        default:                                return {};
    }
}
}
