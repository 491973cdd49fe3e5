#pragma once

#include <juce_core/juce_core.h>

namespace talvora
{
/** Twelve-tone equal temperament and eight historical and just tunings, each
    a row of twelve frequency ratios over a root pitch class. A tuned note is
    the root's equal-tempered frequency in the octave from middle C, moved by
    whole octaves and multiplied by the ratio of its degree above the root, so
    the root itself always sounds at its equal-tempered pitch. */
namespace TuningTable
{
    constexpr int numTunings = 9;
    constexpr int numDegrees = 12;
    constexpr int equalTemperament = 0;

    /** The name shown in the "Tuning" menu (item i + 1 selects row i). */
    juce::String getName (int tuning);
    /** "C", "C#", ... "B" for root 0..11. */
    juce::String getRootName (int root);

    /** The ratio of a degree (0..11) above the root in rows 1..8; 0 for row 0
        and for anything out of range. */
    float getRatio (int tuning, int degree) noexcept;
    /** The equal-tempered frequency of root 0..11 at notes 60..71 (A = 440 Hz). */
    float getReferenceFrequency (int root) noexcept;
}

/** The frequency in Hz of a MIDI note in a tuning over a root. A tuning
    outside 1..8 gives the equal-tempered frequency; a root outside 0..11
    counts as C. Never 0 Hz. */
float getTunedFrequency (int note, int tuning, int root) noexcept;

/** 8.17579891564 * e^(0.057762265 * note): the equal-tempered frequency of a
    (fractional) note number. */
float equalTemperedFrequency (float note) noexcept;

/** 17.31234 * ln (0.1223122 * f): a frequency as a fractional note number.
    Frequencies at or below 0 read as note 0. */
float frequencyToNote (float frequency) noexcept;
}
