/*
 * Checks the band-limited wavetables: the harmonic count per table and rate, that each table's
 * spectrum holds exactly those harmonics, and that samples match a direct double-precision sum. It
 * also checks that tables are peak-normalised and rebuilt in the same storage, and that shared
 * tables are built once per rate across threads. ReferenceWaveform recomputes chosen samples from
 * the harmonic amplitudes for comparison with the stored floats. Spectrum bin n is harmonic n
 * because a table holds one cycle.
 */
#include "engine/dsp/WavetableBank.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

using namespace talvora;
using namespace talvora::test;

namespace
{
/** Tables of a waveform summed the slow way: one sin() per partial and sample
    at a phase accumulated in double precision, normalised by table 0's peak.
    Only every `stride`-th sample of the requested tables is computed. */
struct ReferenceWaveform
{
    // Precomputes each sample's phase, then the peak of the full table-0 sum, which becomes the
    // divisor for every table's samples.
    ReferenceWaveform (int waveformToUse, double rate)
        : waveform (waveformToUse), sampleRate (rate), phases (Wavetable::tableLength)
    {
        double phase = 0.0;
        for (auto& p : phases)
        {
            p = phase;
            phase += 2.0 * M_PI / Wavetable::tableLength;
        }

        // The peak is taken over every sample of table 0, the table with the most harmonics, so
        // higher tables are scaled by the same factor rather than normalised on their own.
        const int h0 = Wavetable::getNumHarmonics (0, sampleRate, Wavetable::defaultMaxHarmonics);
        for (int k = 0; k < Wavetable::tableLength; ++k)
            peak = std::max (peak, std::abs (sumAt (k, h0)));
    }

    // Sums the first `count` harmonics at sample k, skipping harmonics whose amplitude is zero so
    // they cost no sin() call.
    double sumAt (int k, int count) const
    {
        double sum = 0.0;
        for (int i = 1; i <= count; ++i)
            if (const double a = Wavetable::getHarmonicAmplitude (waveform, i); a != 0.0)
                sum += a * std::sin (i * phases[(size_t) k]);
        return sum;
    }

    double sample (int index, int k) const
    {
        // The harmonic count depends on table index and rate, but the divisor is always the
        // table-0 peak.
        return sumAt (k, Wavetable::getNumHarmonics (index, sampleRate, Wavetable::defaultMaxHarmonics)) / peak;
    }

    int waveform;
    double sampleRate;
    std::vector<double> phases;
    double peak = 0.0;
};
}

TEST (Wavetable, HarmonicCountsPerTable)
{
    struct Case { double rate; int index; int harmonics; };
    // Counts roughly halve from one table to the next and reach 1 at table 9. At 96000 Hz, table 0
    // gets 2000, the count a later test also sees as the last non-empty bin after a 96 kHz
    // rebuild.
    const Case cases[] = {
        { 44100.0, 0, 1349 }, { 44100.0, 1, 673 }, { 44100.0, 4, 83 }, { 44100.0, 9, 1 },
        { 48000.0, 0, 1468 }, { 48000.0, 1, 732 }, { 48000.0, 5, 44 }, { 48000.0, 9, 1 },
        { 96000.0, 0, 2000 }, { 96000.0, 1, 1466 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Wavetable::getNumHarmonics (c.index, c.rate, Wavetable::defaultMaxHarmonics), c.harmonics)
            << c.rate << " Hz, table " << c.index;
}

TEST (Wavetable, SpectrumHoldsExactlyTheTableHarmonics)
{
    WavetableBank bank;

    for (const float rate : { 44100.0f, 48000.0f })
    {
        bank.build (rate);

        for (int waveform = 0; waveform < WavetableBank::numWaveforms; ++waveform)
        {
            const auto& wavetable = bank.getWavetable (waveform);
            ASSERT_EQ (wavetable.sampleRate, rate);

            for (int k = 0; k < Wavetable::numTables; ++k)
            {
                const int limit = Wavetable::getNumHarmonics (k, rate, Wavetable::defaultMaxHarmonics);
                const auto spectrum = magnitudeSpectrum (wavetable.getTable (k), Wavetable::tableLength);

                // The fundamental must be well present in every table, which also keeps the ratio
                // check below from dividing by a near-zero value.
                const double fundamental = spectrum[1];
                EXPECT_GT (fundamental, 0.3) << waveform << "/" << k;

                // Starting from the DC bin means an offset fails the check just as a harmonic
                // above the limit would.
                double strayPeak = spectrum[0];
                for (size_t bin = (size_t) limit + 1; bin < spectrum.size(); ++bin)
                    strayPeak = std::max (strayPeak, spectrum[bin]);
                EXPECT_LT (strayPeak, 1e-6) << "rate " << rate << " waveform " << waveform << " table " << k;

                // the highest harmonic the table holds is really there
                int top = limit;
                // Walks down past zero-amplitude harmonics to the highest one actually present.
                // For example, with amplitudes only at odd harmonics and an even limit, the top is
                // limit - 1.
                while (top > 1 && Wavetable::getHarmonicAmplitude (waveform, top) == 0.0)
                    --top;
                EXPECT_NEAR (spectrum[(size_t) top] / fundamental,
                                 std::abs (Wavetable::getHarmonicAmplitude (waveform, top)), 1e-5)
                        << "rate " << rate << " waveform " << waveform << " table " << k;
            }
        }
    }
}

TEST (Wavetable, MatchesDirectSummationWithinOneBillionth)
{
    WavetableBank bank;
    bank.build (48000.0f);

    for (const int waveform : { (int) Wavetable::triangle, (int) Wavetable::saw })
    {
        const ReferenceWaveform reference (waveform, 48000.0);

        for (const int index : { 0, 3, 9 })
        {
            const float* table = bank.getWavetable (waveform).getTable (index);

            // Only every 61st sample is checked, about 135 per table, because each reference
            // sample needs up to one sin() per harmonic.
            for (int k = 0; k < Wavetable::tableLength; k += 61)
            {
                const double expected = reference.sample (index, k);
                // 1e-9 on the sums plus the rounding of the stored float
                EXPECT_NEAR (table[k], expected, 1e-9 + std::abs (expected) * 6.0e-8)
                    << "waveform " << waveform << " table " << index << " sample " << k;
            }
        }
    }
}

TEST (Wavetable, TablesArePeakNormalisedAndRebuiltInPlace)
{
    WavetableBank bank;
    EXPECT_FALSE (bank.isBuilt());
    bank.build (44100.0f);
    EXPECT_TRUE (bank.isBuilt());

    // The pointer is kept to show that the later rebuild writes into the same memory.
    const float* before = bank.getWavetable (Wavetable::saw).getTable (0);
    float peak = 0.0f;
    for (int k = 0; k < Wavetable::tableLength; ++k)
        peak = std::max (peak, std::abs (before[k]));
    EXPECT_NEAR (peak, 1.0f, 1e-6f);

    bank.build (96000.0f);
    // Rebuilding at 96000 Hz reuses the same storage, so the pointer taken at 44100 Hz now reads
    // the new rate's tables.
    EXPECT_EQ (bank.getWavetable (Wavetable::saw).getTable (0), before);
    EXPECT_EQ (bank.getSampleRate(), 96000.0f);

    const auto spectrum = magnitudeSpectrum (before, Wavetable::tableLength);
    // At the new rate table 0 holds 2000 harmonics, so bin 2000 holds at least 0.9/2000 of the
    // fundamental and bin 2001 is empty.
    EXPECT_GT (spectrum[2000] / spectrum[1], 0.9 / 2000.0);
    EXPECT_LT (spectrum[2001], 1e-6);
}

TEST (Wavetable, SharedTablesAreBuiltOncePerRateForEveryThreadAndStayValid)
{
    // A rate no other test asks for, requested by several threads at once:
    // one build, and every bank reads the same tables.
    constexpr float rate = 37800.0f;
    // Read before the threads start, so the expected +1 counts only the build this rate causes.
    const int buildsBefore = WavetableBank::getNumSharedBuilds();

    std::vector<WavetableBank> banks (6);
    std::vector<std::thread> threads;
    for (auto& bank : banks)
        threads.emplace_back ([&bank] { bank.useShared (rate); });
    for (auto& t : threads)
        t.join();

    EXPECT_EQ (WavetableBank::getNumSharedBuilds(), buildsBefore + 1);
    const float* saw = banks[0].getWavetable (Wavetable::saw).getTable (0);
    for (const auto& bank : banks)
    {
        EXPECT_TRUE (bank.isBuilt());
        EXPECT_EQ (bank.getSampleRate(), rate);
        EXPECT_EQ (bank.getWavetable (Wavetable::saw).getTable (0), saw);
    }

    // A bank that moves to another rate leaves the tables it read intact for
    // whoever still reads them; its own build never writes shared tables.
    std::vector<float> before (saw, saw + Wavetable::tableLength);
    // Moving bank 0 to the shared tables of double the rate gives it other storage and must not
    // touch the 37800 Hz tables.
    banks[0].useShared (rate * 2.0f);
    EXPECT_NE (banks[0].getWavetable (Wavetable::saw).getTable (0), saw);
    // A bank's own build makes tables of its own, again separate from the shared ones.
    banks[1].build (rate * 2.0f);
    EXPECT_NE (banks[1].getWavetable (Wavetable::saw).getTable (0), saw);
    // The copy taken earlier shows both moves left the shared tables unchanged, and the next line
    // shows getShared still hands out the same storage.
    EXPECT_TRUE (std::equal (before.begin(), before.end(), saw));
    EXPECT_EQ (&WavetableBank::getShared (rate).getWavetable (Wavetable::saw).getTable (0)[0], saw);
}
