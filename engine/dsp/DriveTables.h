#pragma once

namespace talvora
{
/** The drive's five curves over |drive| 0..100, as 513-entry tables read at
    |drive| * 5.11 with linear interpolation (drive 100 reads entry 511).

    - gain:       input gain of the nonlinearity
    - bias:       knee of the rectifier (negative drive)
    - rectifierNormaliser: output divisor for negative drive
    - shape:      exponent factor of the rectifier (negative drive)
    - clipperNormaliser:   output divisor for positive drive */
struct DriveTables
{
    static constexpr int size = 513;
    static constexpr float entriesPerUnit = 5.11f;

    float gain[size];
    float bias[size];
    float rectifierNormaliser[size];
    float shape[size];
    float clipperNormaliser[size];

    static const DriveTables& get();

    /** Linear read of a table at |drive| (clamped to 0..100). */
    static float read (const float* table, float magnitude) noexcept;

private:
    DriveTables();
};
}
