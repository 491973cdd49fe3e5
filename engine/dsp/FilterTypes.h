#pragma once

namespace talvora
{
/** One output mix of the four-pole ladder: weights of the saturated input and
    of the four pole outputs, plus the input boost that offsets the level lost
    to resonance in the low-pass-like modes. */
struct FilterTypeRow
{
    const char* name;
    float tapIn, tap1, tap2, tap3, tap4;
    float inputBoost;
};

namespace FilterTypes
{
    constexpr int numTypes = 18;
    constexpr int defaultType = 4;   // "LP 4"

    constexpr FilterTypeRow rows[numTypes] = {
        { "LP 0",         1.0f,  0.0f, 0.0f,  0.0f, 0.0f, 0.0f },
        { "LP 1",         0.0f, -1.0f, 0.0f,  0.0f, 0.0f, 0.25f },
        { "LP 2",         0.0f,  0.0f, 1.0f,  0.0f, 0.0f, 0.5f },
        { "LP 3",         0.0f,  0.0f, 0.0f, -1.0f, 0.0f, 0.75f },
        { "LP 4",         0.0f,  0.0f, 0.0f,  0.0f, 1.0f, 1.0f },
        { "LP 1 BP 2",    0.0f,  0.0f, 1.0f, -1.0f, 0.0f, 0.5f },
        { "LP 2 BP 2",    0.0f,  0.0f, 0.0f, -1.0f, 1.0f, 0.5f },
        { "BP 2",         0.0f, -1.0f, 1.0f,  0.0f, 0.0f, 0.25f },
        { "BP 4",         0.0f,  0.0f, 2.0f, -4.0f, 2.0f, 0.25f },
        { "HP 1 BP 2",    0.0f, -1.0f, 2.0f, -1.0f, 0.0f, 0.0f },
        { "HP2 BP 2",     0.0f, -1.0f, 3.0f, -3.0f, 1.0f, 0.0f },
        { "HP 1",         1.0f, -1.0f, 0.0f,  0.0f, 0.0f, 0.0f },
        { "HP 2",         1.0f, -2.0f, 1.0f,  0.0f, 0.0f, 0.0f },
        { "HP 3",         1.0f, -3.0f, 3.0f, -1.0f, 0.0f, 0.0f },
        { "HP 4",         1.0f, -4.0f, 6.0f, -4.0f, 1.0f, 0.0f },
        { "Notch 2",      1.0f, -2.0f, 2.0f,  0.0f, 0.0f, 0.0f },
        { "Notch 4",      1.0f, -4.0f, 8.0f, -8.0f, 4.0f, 0.0f },
        { "Notch 2 BP 2", 0.0f, -1.0f, 3.0f, -4.0f, 2.0f, 0.0f },
    };

    constexpr bool isValid (int type) noexcept { return type >= 0 && type < numTypes; }
}

/** The menu name of a filter mode 0..17, "no name" for any other value. */
const char* getFilterTypeName (int type) noexcept;
}
