#include "engine/parameters/TuningTable.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace talvora;

TEST (Tunings, FrequenciesOfTheTunedNotes)
{
    // note, tuning, root, frequency in Hz
    const struct { int note, tuning, root; double hz; } cases[] = {
        { 60, 8, 0, 261.62558 },                       // the root sounds equal-tempered
        { 67, 8, 0, 392.43837 },                       // Pythagorean fifth, 3/2
        { 72, 8, 0, 523.25116 },
        { 59, 8, 0, 261.62558 * 0.5 * 243.0 / 128.0 }, // degree 11 of the octave below
        { 66, 8, 0, 372.51 },
        { 69, 6, 9, 440.0 },
        { 73, 6, 9, 550.0 },                           // 5/4 over A
        { 57, 6, 9, 220.0 },
        { 48, 1, 0, 130.81279 },
        { 62, 7, 0, 261.62558 * 10.0 / 9.0 },          // the narrow second
        { 62, 6, 0, 261.62558 * 9.0 / 8.0 },           // the wide second
        { 64, 3, 0, 261.62558 * 1.25 },                // pure third of quarter-comma meantone
        { 71, 2, 11, 493.8833 },
        { 70, 2, 11, 493.8833 * 0.5 * 1.8691945 },     // b = -1 below the root B
        { 36, 5, 4, 329.62756 * 0.125 * 1.593392 },    // degree 8, three octaves down
        { 127, 8, 0, 261.62558 * 32.0 * 1.5 },
        { 0, 8, 0, 261.62558 / 32.0 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (getTunedFrequency (c.note, c.tuning, c.root), c.hz, c.hz * 2e-6)
            << "note " << c.note << " tuning " << c.tuning << " root " << c.root;

    EXPECT_NEAR (getTunedFrequency (66, 8, 0), 372.51, 0.005);
}

TEST (Tunings, EveryRowIsAnchoredAtItsRoot)
{
    for (int tuning = 1; tuning < TuningTable::numTunings; ++tuning)
        for (int root = 0; root < 12; ++root)
        {
            EXPECT_FLOAT_EQ (getTunedFrequency (60 + root, tuning, root), TuningTable::getReferenceFrequency (root));
            EXPECT_FLOAT_EQ (getTunedFrequency (48 + root, tuning, root), TuningTable::getReferenceFrequency (root) / 2);
            // Within an octave the pitch rises with every key.
            for (int note = 61 + root; note < 72 + root; ++note)
                EXPECT_GT (getTunedFrequency (note, tuning, root), getTunedFrequency (note - 1, tuning, root));
        }
}

TEST (Tunings, OutOfRangeSelectionsStayAudible)
{
    // A tuning outside the nine (or equal temperament itself) is equal-tempered;
    // a root outside 0..11 counts as C.
    for (int tuning : { 0, -1, 9, 1000 })
        EXPECT_NEAR (getTunedFrequency (69, tuning, 0), 440.0, 1e-3) << tuning;
    EXPECT_NEAR (getTunedFrequency (60, 0, 5), 261.62558, 1e-3);

    for (int root : { -1, 12, 99 })
        EXPECT_FLOAT_EQ (getTunedFrequency (67, 8, root), getTunedFrequency (67, 8, 0)) << root;

    for (int note = 0; note < 128; ++note)
        for (int tuning = -1; tuning <= 9; ++tuning)
        {
            const float f = getTunedFrequency (note, tuning, 3);
            EXPECT_TRUE (std::isfinite (f) && f > 0.0f) << note << " " << tuning;
        }
}

TEST (Tunings, FrequencyToNoteAndBack)
{
    EXPECT_NEAR (equalTemperedFrequency (69.0f), 440.0f, 1e-3);
    EXPECT_NEAR (equalTemperedFrequency (60.0f), 261.62558f, 1e-3);
    EXPECT_NEAR (frequencyToNote (440.0f), 69.0f, 1e-4);
    EXPECT_EQ (frequencyToNote (0.0f), 0.0f);

    // The note a tuned key plays at: the key itself in equal temperament.
    const auto tunedNote = [] (int key, int tuning, int root) { return frequencyToNote (getTunedFrequency (key, tuning, root)); };
    EXPECT_NEAR (tunedNote (64, 0, 0), 64.0f, 1e-4);
    EXPECT_NEAR (tunedNote (67, 8, 0), 67.0f + 12.0f * std::log2 (1.5f / std::pow (2.0f, 7.0f / 12.0f)), 1e-4);
    EXPECT_NEAR (tunedNote (73, 6, 9), 69.0f + 12.0f * std::log2 (1.25f), 1e-4);
}

TEST (Tunings, MenuNames)
{
    EXPECT_EQ (TuningTable::getName (0), "12-tone equal temperament (standard)");
    EXPECT_EQ (TuningTable::getName (8), "Pythagorean");
    EXPECT_EQ (TuningTable::getName (9), "");
    EXPECT_EQ (TuningTable::getRootName (0), "C");
    EXPECT_EQ (TuningTable::getRootName (10), "A#");
    EXPECT_EQ (TuningTable::getRatio (0, 5), 0.0f);
    EXPECT_EQ (TuningTable::getRatio (6, 1), 16.0f / 15.0f);
}
