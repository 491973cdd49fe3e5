#pragma once

#include "aax/AAX_ITaperDelegate.h"

#include <algorithm>
#include <cmath>

/** A straight line from minimum to maximum (given in either order); real
    values are not rounded (RealPrecision 0). A value that is not a finite
    number constrains to the minimum, so no NaN reaches a parameter. */
template <typename T, int RealPrecision>
class AAX_CLinearTaperDelegate final : public AAX_ITaperDelegate<T>
{
    static_assert (RealPrecision == 0, "only unrounded linear tapers are used");

public:
    AAX_CLinearTaperDelegate (T minimumValue, T maximumValue) : minimum (minimumValue), maximum (maximumValue) {}

    AAX_CLinearTaperDelegate* Clone() const override { return new AAX_CLinearTaperDelegate (*this); }
    T GetMaximumValue() const override { return maximum; }
    T GetMinimumValue() const override { return minimum; }

    T ConstrainRealValue (T value) const override
    {
        if (minimum == maximum || ! std::isfinite (value))
            return minimum;
        return std::clamp (value, std::min (minimum, maximum), std::max (minimum, maximum));
    }

    T NormalizedToReal (double normalizedValue) const override
    {
        // Clamped while still a double, so a wild normalised value never
        // overflows the conversion to T.
        const double real = (double (maximum) - double (minimum)) * normalizedValue + double (minimum);
        if (! std::isfinite (real))
            return minimum;
        const double lowest = std::min (double (minimum), double (maximum));
        const double highest = std::max (double (minimum), double (maximum));
        return ConstrainRealValue (T (std::clamp (real, lowest, highest)));
    }

    double RealToNormalized (T realValue) const override
    {
        if (minimum == maximum)
            return 0.5;
        return (double (ConstrainRealValue (realValue)) - double (minimum)) / (double (maximum) - double (minimum));
    }

private:
    T minimum, maximum;
};
