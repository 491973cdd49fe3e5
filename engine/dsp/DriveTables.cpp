#include "engine/dsp/DriveTables.h"

#include <cmath>

/*  How the curves are filled.

    The sound of the drive is fixed at a few points of each curve: entries 0,
    51, 102, 255 and 511 (|drive| 0, 10, 20, 50, 100), plus two exact rules:
    the gain rises as entry / 127 up to entry 127 (gain 1), and the rectifier's
    bias is a straight line from -1 to -0.0625. Everything between the fixed
    points is reconstructed here with a shape-preserving (monotone piecewise)
    cubic through them: it hits every point, is smooth, and adds no bumps of
    its own, so a curve rises where its points rise and turns only where its
    points turn. The rectifier normaliser is not monotone (it peaks near entry
    51, dips near 102 and climbs after that), and keeps that shape. The gain
    above entry 127 is interpolated on a logarithmic scale (it roughly doubles
    every 128 entries), joining the linear part with a matching slope. */

namespace talvora
{
namespace
{
constexpr int numKnots = 5;
constexpr double knotEntries[numKnots] = { 0.0, 51.0, 102.0, 255.0, 511.0 };

struct Knots
{
    const double* x;
    const double* y;
    int count;
};

/** End slope of a monotone cubic from the first two intervals. */
double endSlope (double h0, double h1, double d0, double d1)
{
    double m = ((2.0 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);

    if (m * d0 <= 0.0)
        return 0.0;

    if (d0 * d1 < 0.0 && std::abs (m) > std::abs (3.0 * d0))
        return 3.0 * d0;

    return m;
}

/** Fills out[e] for the whole entries x[0] <= e <= x[count - 1] with the
    monotone piecewise cubic (Fritsch-Carlson) through the knots. A finite
    firstSlope replaces the computed slope at the first knot. Returns the slope
    at the last knot. */
double fillMonotoneCubic (const Knots& knots, float* out, double firstSlope = NAN)
{
    const int n = knots.count;
    double h[8], d[8], m[8];

    for (int i = 0; i < n - 1; ++i)
    {
        h[i] = knots.x[i + 1] - knots.x[i];
        d[i] = (knots.y[i + 1] - knots.y[i]) / h[i];
    }

    for (int i = 1; i < n - 1; ++i)
    {
        if (d[i - 1] * d[i] <= 0.0)
        {
            m[i] = 0.0;
            continue;
        }

        const double w1 = 2.0 * h[i] + h[i - 1];
        const double w2 = h[i] + 2.0 * h[i - 1];
        m[i] = (w1 + w2) / (w1 / d[i - 1] + w2 / d[i]);
    }

    m[0] = std::isfinite (firstSlope) ? firstSlope : endSlope (h[0], h[1], d[0], d[1]);
    m[n - 1] = endSlope (h[n - 2], h[n - 3], d[n - 2], d[n - 3]);

    for (int i = 0; i < n - 1; ++i)
    {
        const int first = (int) knots.x[i];
        const int last = (int) knots.x[i + 1];

        for (int e = first; e <= last; ++e)
        {
            const double t = (e - knots.x[i]) / h[i];
            const double t2 = t * t, t3 = t2 * t;
            const double value = (2.0 * t3 - 3.0 * t2 + 1.0) * knots.y[i]
                               + (t3 - 2.0 * t2 + t) * h[i] * m[i]
                               + (-2.0 * t3 + 3.0 * t2) * knots.y[i + 1]
                               + (t3 - t2) * h[i] * m[i + 1];
            out[e] = (float) value;
        }
    }

    return m[n - 1];
}

void fillThroughKnots (float* table, const double (&values)[numKnots])
{
    const double slope = fillMonotoneCubic ({ knotEntries, values, numKnots }, table);
    table[DriveTables::size - 1] = (float) (values[numKnots - 1] + slope);
}
}

DriveTables::DriveTables()
{
    // gain: entry / 127 up to 127, then through the points on a log scale
    for (int e = 0; e <= 127; ++e)
        gain[e] = (float) (e / 127.0);

    const double gainEntries[] = { 127.0, 255.0, 511.0 };
    const double gainLogs[] = { 0.0, std::log (1.98452), std::log (7.90053) };
    float logGain[size];
    const double endLogSlope = fillMonotoneCubic ({ gainEntries, gainLogs, 3 }, logGain, 1.0 / 127.0);
    for (int e = 128; e <= 511; ++e)
        gain[e] = (float) std::exp ((double) logGain[e]);
    gain[size - 1] = (float) std::exp (gainLogs[2] + endLogSlope);

    for (int e = 0; e < size; ++e)
        bias[e] = (float) (-1.0 + e * (0.9375 / 511.0));

    fillThroughKnots (rectifierNormaliser, { 1.0, 1.19566, 1.10532, 1.90789, 7.38995 });
    fillThroughKnots (shape, { 1.0, 5.43368, 6.20061, 7.22222, 8.0 });
    fillThroughKnots (clipperNormaliser, { 1.0, 1.58047, 1.89496, 3.43795, 3.62178 });
}

const DriveTables& DriveTables::get()
{
    static const DriveTables tables;
    return tables;
}

float DriveTables::read (const float* table, float magnitude) noexcept
{
    const float position = (magnitude > 0.0f ? (magnitude < 100.0f ? magnitude : 100.0f) : 0.0f) * entriesPerUnit;
    const int index = (int) position;
    const float fraction = position - (float) index;
    return table[index] + fraction * (table[index + 1] - table[index]);
}
}
