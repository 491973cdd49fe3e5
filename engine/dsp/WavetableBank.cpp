#include "engine/dsp/WavetableBank.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace talvora
{
namespace
{
constexpr int halfLength = Wavetable::tableLength / 2;
constexpr int scratchStride = halfLength + 1;

/** sin (2 pi j / 8192) for every table index. A harmonic i at sample k is
    sineTable[(i * k) & 8191], which replaces one sin() call per partial and
    sample and is exact up to the rounding of the table entries. */
const double* getSineTable()
{
    static const auto* table = []
    {
        static double values[Wavetable::tableLength];
        const double step = 2.0 * 3.14159265358979323846 / Wavetable::tableLength;
        for (int j = 0; j < Wavetable::tableLength; ++j)
            values[j] = std::sin (step * j);
        return values;
    }();
    return table;
}

/** The banks built for the whole process, one per rate asked for. Never
    shrinks, so a reference handed out stays valid until the process ends. */
struct SharedBanks
{
    std::mutex lock;
    std::vector<std::unique_ptr<WavetableBank>> banks;
    std::atomic<int> builds { 0 };

    static SharedBanks& get()
    {
        static SharedBanks instance;
        return instance;
    }
};
}

int Wavetable::getNumHarmonics (int index, double sampleRate, int maxHarmonics) noexcept
{
    const double nyquist = sampleRate * 0.5;

    if (index == 0)
        return std::min (1 + (int) (nyquist / 16.3516), maxHarmonics);

    const double lowestFundamental = std::ldexp (16.351599, index);
    return std::max (std::min ((int) (nyquist / lowestFundamental) + 1, maxHarmonics) - 2, 0);
}

double Wavetable::getHarmonicAmplitude (int waveform, int harmonic) noexcept
{
    const double i = harmonic;

    switch (waveform)
    {
        case sine:     return harmonic == 1 ? 1.0 : 0.0;
        case triangle: return (harmonic & 1) == 0 ? 0.0 : ((harmonic & 2) == 0 ? 1.0 : -1.0) / (i * i);
        case square:   return (harmonic & 1) == 0 ? 0.0 : 1.0 / i;
        case saw:      return 1.0 / i;
        default:       return 0.0;
    }
}

WavetableBank::WavetableBank()
{
    for (int w = 0; w < numWaveforms; ++w)
        wavetables[w].waveform = w;
}

WavetableBank::~WavetableBank() = default;

const WavetableBank& WavetableBank::getShared (float sampleRate)
{
    auto& shared = SharedBanks::get();
    const std::lock_guard<std::mutex> hold (shared.lock);

    for (const auto& bank : shared.banks)
        if (bank->getSampleRate() == sampleRate)
            return *bank;

    auto bank = std::make_unique<WavetableBank>();
    bank->build (sampleRate);
    shared.builds.fetch_add (1);
    shared.banks.push_back (std::move (bank));
    return *shared.banks.back();
}

int WavetableBank::getNumSharedBuilds() noexcept
{
    return SharedBanks::get().builds.load();
}

void WavetableBank::useShared (float sampleRate)
{
    const auto& source = getShared (sampleRate);
    for (int w = 0; w < numWaveforms; ++w)
        wavetables[w] = source.wavetables[w];
    built.store (true, std::memory_order_release);
}

const Wavetable& WavetableBank::getWavetable (int waveform) const noexcept
{
    return wavetables[std::min (std::max (waveform, 0), numWaveforms - 1)];
}

void WavetableBank::build (float sampleRate)
{
    if (storage == nullptr)
    {
        storage.reset (new float[(size_t) numWaveforms * Wavetable::reservedTables * Wavetable::tableLength]());
        scratch.reset (new double[(size_t) Wavetable::numTables * scratchStride]());
    }

    for (int w = 0; w < numWaveforms; ++w)
    {
        auto& table = wavetables[w];
        table.samples = storage.get() + (size_t) w * Wavetable::reservedTables * Wavetable::tableLength;
        table.sampleRate = sampleRate;
        buildWavetable (table);
    }

    built.store (true, std::memory_order_release);
}

/*  Every table is a partial sum of the same harmonic series, and table k + 1
    holds a prefix of table k's harmonics. The tables are therefore built from
    the highest (fewest harmonics) down to table 0, adding only the harmonics
    each one has beyond the previous, so the whole waveform costs one pass per
    harmonic of table 0. All partials are sines, so only the first half cycle
    is summed and the second half is its negated mirror image. */
void WavetableBank::buildWavetable (Wavetable& table)
{
    const double* sine = getSineTable();
    const double sampleRate = table.sampleRate;

    int counts[Wavetable::numTables];
    for (int k = 0; k < Wavetable::numTables; ++k)
        counts[k] = Wavetable::getNumHarmonics (k, sampleRate, table.maxHarmonics);

    double* sum = scratch.get();   // running sum; snapshots go to the rows below
    std::fill (sum, sum + scratchStride, 0.0);

    int added = 0;
    for (int k = Wavetable::numTables - 1; k >= 0; --k)
    {
        for (int harmonic = added + 1; harmonic <= counts[k]; ++harmonic)
        {
            const double amplitude = Wavetable::getHarmonicAmplitude (table.waveform, harmonic);
            if (amplitude == 0.0)
                continue;

            int index = 0;
            for (int j = 0; j < scratchStride; ++j)
            {
                sum[j] += amplitude * sine[index];
                index = (index + harmonic) & Wavetable::tableMask;
            }
        }

        added = std::max (added, counts[k]);

        if (k > 0)
            std::memcpy (scratch.get() + (size_t) k * scratchStride, sum, sizeof (double) * scratchStride);
    }

    double peak = 0.0;
    for (int j = 0; j < scratchStride; ++j)
        peak = std::max (peak, std::abs (sum[j]));

    const double gain = peak > 0.0 ? 1.0 / peak : 1.0;

    for (int k = 0; k < Wavetable::numTables; ++k)
    {
        const double* source = scratch.get() + (size_t) k * scratchStride;
        float* dest = table.samples + (size_t) k * Wavetable::tableLength;

        for (int j = 0; j <= halfLength; ++j)
            dest[j] = (float) (source[j] * gain);

        for (int j = 1; j < halfLength; ++j)
            dest[Wavetable::tableLength - j] = -dest[j];
    }
}
}
