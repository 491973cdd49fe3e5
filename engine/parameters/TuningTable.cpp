/*
 * Holds the tuning tables and turns a MIDI note, a tuning row and a root into a frequency. The
 * ratio rows, reference frequencies and name arrays are file-local. They are read only through
 * accessors that check their index and give 0, an empty string or C when it is out of range.
 * getTunedFrequency sends row 0 and unknown rows to equalTemperedFrequency. Otherwise it splits
 * the note into an octave and a degree above the root, and multiplies the root's reference
 * frequency by a power of two and by the degree's ratio.
 */
#include "engine/parameters/TuningTable.h"

#include <cmath>

namespace talvora
{
namespace
{
// Indexed [tuning][degree]; in each of rows 1 to 8 degree 0 is 1.0, which is what keeps the root
// at its reference pitch.
constexpr float ratios[TuningTable::numTunings][TuningTable::numDegrees] = {
    // 12-tone equal temperament: computed by the callers, never read.
    { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
    // Werckmeister III
    { 1.0f, 1.0534979f, 1.1174033f, 1.1851852f, 1.2528273f, 1.3333334f,
      1.4046639f, 1.4949269f, 1.5802469f, 1.6704364f, 1.7777778f, 1.8792409f },
    // meantone (Pietro Aron)
    { 1.0f, 1.0448772f, 1.1180619f, 1.1963034f, 1.2499901f, 1.337464f,
      1.3975662f, 1.4955401f, 1.5624752f, 1.6718167f, 1.7888098f, 1.8691945f },
    // meantone (1/4 comma)
    { 1.0f, 1.0449f, 1.118f, 1.1963f, 1.25f, 1.3375f,
      1.3975f, 1.4953f, 1.5625f, 1.6719f, 1.7889f, 1.8692f },
    // meantone (1/6 comma, sharp)
    { 1.0f, 1.0525079f, 1.1203526f, 1.1791801f, 1.25519f, 1.3360981f,
      1.4062526f, 1.4969007f, 1.575495f, 1.677054f, 1.7651097f, 1.8788882f },
    // meantone (1/6 comma, flat)
    { 1.0f, 1.0644608f, 1.1203526f, 1.1925707f, 1.25519f, 1.3360981f,
      1.4222234f, 1.4969007f, 1.593392f, 1.677054f, 1.785159f, 1.8788882f },
    // 5-limit symmetric (wide 2nd)
    { 1.0f, 16.0f / 15.0f, 9.0f / 8.0f, 6.0f / 5.0f, 5.0f / 4.0f, 4.0f / 3.0f,
      45.0f / 32.0f, 3.0f / 2.0f, 8.0f / 5.0f, 5.0f / 3.0f, 16.0f / 9.0f, 15.0f / 8.0f },
    // 5-limit symmetric (narrow 2nd)
    { 1.0f, 16.0f / 15.0f, 10.0f / 9.0f, 6.0f / 5.0f, 5.0f / 4.0f, 4.0f / 3.0f,
      45.0f / 32.0f, 3.0f / 2.0f, 8.0f / 5.0f, 5.0f / 3.0f, 9.0f / 5.0f, 15.0f / 8.0f },
    // Pythagorean
    { 1.0f, 2187.0f / 2048.0f, 9.0f / 8.0f, 32.0f / 27.0f, 81.0f / 64.0f, 4.0f / 3.0f,
      729.0f / 512.0f, 3.0f / 2.0f, 128.0f / 81.0f, 27.0f / 16.0f, 16.0f / 9.0f, 243.0f / 128.0f },
};

constexpr float referenceFrequencies[TuningTable::numDegrees] = {
    261.62558f, 277.18262f, 293.66476f, 311.12698f, 329.62756f, 349.22824f,
    369.99442f, 391.99542f, 415.3047f, 440.0f, 466.16376f, 493.8833f,
};

// Must stay in the same order as the rows of ratios, since getName and getRatio share the tuning
// index.
const char* const tuningNames[TuningTable::numTunings] = {
    "12-tone equal temperament (standard)",
    "Werckmeister III (well-tempered)",
    "meantone (Pietro Aron)",
    "meantone (1/4 - comma)",
    "meantone (1/6 comma, sharp)",
    "meantone (1/6 comma, flat)",
    "5-limit symmetric (wide 2nd)",
    "5-limit symmetric (narrow 2nd)",
    "Pythagorean",
};

const char* const rootNames[TuningTable::numDegrees] = {
    "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B",
};

bool isValidRoot (int root) noexcept { return root >= 0 && root < TuningTable::numDegrees; }
}

juce::String TuningTable::getName (int tuning)
{
    return tuning >= 0 && tuning < numTunings ? tuningNames[tuning] : "";
}

juce::String TuningTable::getRootName (int root)
{
    return isValidRoot (root) ? rootNames[root] : "";
}

float TuningTable::getRatio (int tuning, int degree) noexcept
{
    if (tuning < 0 || tuning >= numTunings || degree < 0 || degree >= numDegrees)
        return 0.0f;
    return ratios[tuning][degree];
}

float TuningTable::getReferenceFrequency (int root) noexcept
{
    return referenceFrequencies[isValidRoot (root) ? root : 0];
}

float getTunedFrequency (int note, int tuning, int root) noexcept
{
    // Catches negative rows as well, so row 0's zero ratios are never multiplied into a frequency.
    if (tuning <= TuningTable::equalTemperament || tuning >= TuningTable::numTunings)
        return equalTemperedFrequency ((float) note);

    if (! isValidRoot (root))
        root = 0;

    // Distance from the root in the octave that starts at note 60 + root;
    // degree and octave are taken downwards for notes below it (b = -1 is
    // degree 11 of octave -1).
    const int b = note - root - 60;
    // C++ % keeps the sign of b, so -1 % 12 is -1; adding 12 and taking % again gives 11.
    const int degree = ((b % 12) + 12) % 12;
    // b - degree is always a multiple of 12, so this division is exact; for b = -1 it gives (-1 -
    // 11) / 12 = -1.
    const int octave = (b - degree) / 12;

    // ldexp gives 2^octave exactly. Example: note 57, root 9 gives b = -12, degree 0, octave -1,
    // so 440 * 0.5 * 1.0 = 220 Hz.
    return TuningTable::getReferenceFrequency (root) * std::ldexp (1.0f, octave)
         * TuningTable::getRatio (tuning, degree);
}

float equalTemperedFrequency (float note) noexcept
{
    return (float) (8.17579891564 * std::exp (0.057762265 * (double) note));
}

float frequencyToNote (float frequency) noexcept
{
    // Written as a negated comparison so NaN is caught too, keeping std::log away from zero,
    // negative and NaN input.
    if (! (frequency > 0.0f))
        return 0.0f;
    return 17.31234f * std::log (0.1223122f * frequency);
}
}
