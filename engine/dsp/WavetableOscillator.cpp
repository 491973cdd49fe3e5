#include "engine/dsp/WavetableOscillator.h"
#include "engine/dsp/VectorOps.h"
#include "engine/dsp/WideVectorPath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace talvora
{
namespace
{
constexpr float tableLength = (float) Wavetable::tableLength;
constexpr float halfTable = tableLength * 0.5f;

/** Highest frequency the oscillator accepts; only keeps the phase arithmetic
    finite for absurd pitches, far above anything a key and tuning reach. */
constexpr float maxFrequency = 1.0e6f;

/** Slave phases never need to exceed this; a larger value is reduced modulo
    the table length so the integer read index cannot overflow. */
constexpr float slavePhaseLimit = 8.0f * tableLength;

/** The single-precision cosine of the Cephes library (cosf) of 64 values,
    with every branch turned into a selection (both polynomials are
    evaluated), so the loop vectorises. */
void cephesCosBlock (const float* values, float* out) noexcept
{
    constexpr float fourOverPi = 1.27323954473516f;
    constexpr float dp1 = 0.78515625f;
    constexpr float dp2 = 2.4187564849853515625e-4f;
    constexpr float dp3 = 3.77489497744594108e-8f;

    for (int i = 0; i < 64; ++i)
    {
        float x = std::abs (values[i]);
        int octant = (int) (x * fourOverPi);
        const int odd = octant & 1;
        const float y = (float) octant + (float) odd;
        octant = (octant + odd) & 7;
        const int upperHalf = octant >> 2;
        octant -= 4 * upperHalf;
        const int negate = upperHalf ^ (octant >> 1);

        x = ((x - y * dp1) - y * dp2) - y * dp3;
        const float z = x * x;
        const float sine = ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f) * z * x + x;
        const float cosine = ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z
                             - 0.5f * z + 1.0f;
        // Octants 1 and 2 take the sine polynomial, the sign flips with negate.
        // Chosen on the bit patterns: a selection between floats would keep
        // the compiler from evaluating both sides for the whole block.
        uint32_t sineBits, cosineBits;
        std::memcpy (&sineBits, &sine, sizeof (float));
        std::memcpy (&cosineBits, &cosine, sizeof (float));
        const uint32_t takeSine = 0u - (uint32_t) ((unsigned) (octant - 1) <= 1u);
        const uint32_t bits = ((sineBits & takeSine) | (cosineBits & ~takeSine)) ^ ((uint32_t) negate << 31);
        std::memcpy (&out[i], &bits, sizeof (float));
    }
}

inline float wrapToTable (float phase) noexcept
{
    phase -= std::floor (phase * (1.0f / tableLength)) * tableLength;
    return phase >= 0.0f && phase < tableLength ? phase : 0.0f;
}

/** Linear interpolation of a table at a non-negative phase. */
inline float readTable (const float* table, float phase) noexcept
{
    const int whole = (int) phase;
    const float fraction = phase - (float) whole;
    const float a = table[whole & Wavetable::tableMask];
    const float b = table[(whole + 1) & Wavetable::tableMask];
    return a + fraction * (b - a);
}

/** The output of the two faded table pairs, as in render() below. */
void blendReads (float* out, const float* lower, const float* upper, float lowerWeight, float upperWeight,
                 const float* window, const float* slaveA, const float* slaveB) noexcept
{
    auto read = [&] (float phase) noexcept
    {
        return readTable (lower, phase) * lowerWeight + readTable (upper, phase) * upperWeight;
    };
    for (int i = 0; i < 64; ++i)
        out[i] = (1.0f + window[i]) * 0.5f * read (slaveB[i]) + (1.0f - window[i]) * 0.5f * read (slaveA[i]);
}

#if TALVORA_HAS_AVX2_PATH
/** The faded read of eight phases, in the operations and order of blendReads. */
TALVORA_AVX2 inline __m256 readEight (const float* lower, const float* upper, __m256 lowerWeight, __m256 upperWeight,
                                      const float* phases) noexcept
{
    const __m256i mask = _mm256_set1_epi32 (Wavetable::tableMask);
    const __m256 phase = _mm256_loadu_ps (phases);
    const __m256i whole = _mm256_cvttps_epi32 (phase);
    const __m256 fraction = _mm256_sub_ps (phase, _mm256_cvtepi32_ps (whole));
    const __m256i first = _mm256_and_si256 (whole, mask);
    const __m256i second = _mm256_and_si256 (_mm256_add_epi32 (whole, _mm256_set1_epi32 (1)), mask);

    const __m256 lowerA = _mm256_i32gather_ps (lower, first, 4);
    const __m256 lowerB = _mm256_i32gather_ps (lower, second, 4);
    const __m256 upperA = _mm256_i32gather_ps (upper, first, 4);
    const __m256 upperB = _mm256_i32gather_ps (upper, second, 4);
    const __m256 fromLower = _mm256_add_ps (lowerA, _mm256_mul_ps (fraction, _mm256_sub_ps (lowerB, lowerA)));
    const __m256 fromUpper = _mm256_add_ps (upperA, _mm256_mul_ps (fraction, _mm256_sub_ps (upperB, upperA)));
    return _mm256_add_ps (_mm256_mul_ps (fromLower, lowerWeight), _mm256_mul_ps (fromUpper, upperWeight));
}

/** blendReads eight samples at a time. */
TALVORA_AVX2 void blendReadsEight (float* out, const float* lower, const float* upper, float lowerWeight, float upperWeight,
                                   const float* window, const float* slaveA, const float* slaveB) noexcept
{
    const __m256 lw = _mm256_set1_ps (lowerWeight), uw = _mm256_set1_ps (upperWeight);
    const __m256 one = _mm256_set1_ps (1.0f), half = _mm256_set1_ps (0.5f);
    for (int i = 0; i < 64; i += 8)
    {
        const __m256 w = _mm256_loadu_ps (window + i);
        const __m256 fromB = readEight (lower, upper, lw, uw, slaveB + i);
        const __m256 fromA = readEight (lower, upper, lw, uw, slaveA + i);
        _mm256_storeu_ps (out + i, _mm256_add_ps (_mm256_mul_ps (_mm256_mul_ps (_mm256_add_ps (one, w), half), fromB),
                                                  _mm256_mul_ps (_mm256_mul_ps (_mm256_sub_ps (one, w), half), fromA)));
    }
}
#endif
}

WavetableOscillator::TableChoice WavetableOscillator::chooseTables (float slaveFrequency) noexcept
{
    TableChoice choice;

    if (! (slaveFrequency > 0.0f))
        return choice;

    const double note = std::min (12.0 * std::log2 ((double) slaveFrequency / 8.1758), 1000.0);
    const int semitonesAboveC0 = (int) std::nearbyint (note) - 12;

    // Below C0 there is no lower table to fade from: table 0 on its own.
    if (semitonesAboveC0 < 0)
        return choice;

    const int octave = semitonesAboveC0 / 12;
    choice.lower = std::min (octave, Wavetable::numTables - 1);
    choice.upper = std::min (octave + 1, Wavetable::numTables - 1);
    choice.weight = (float) (semitonesAboveC0 % 12) / 12.0f;
    return choice;
}

void WavetableOscillator::reset (float newSampleRate) noexcept
{
    setSampleRate (newSampleRate);
    masterPhase = phaseA = phaseB = 0.0f;
}

void WavetableOscillator::setSampleRate (float newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0f ? newSampleRate : 44100.0f;
    phaseScale = tableLength / sampleRate;
}

void WavetableOscillator::render (const float* pitch, const float* shape, float* out) noexcept
{
    if (wavetable == nullptr || wavetable->samples == nullptr)
    {
        VectorOps::fill (out, 0.0f);
        return;
    }

    VectorOps::copyNoteToFrequency (frequency, pitch);
    VectorOps::copyClamped (frequency, frequency, 0.0f, maxFrequency);

    // Shaping fades out from C7 to C8, decided per group of four samples.
    VectorOps::copyClamped (ratio, shape, 0.0f, 1.0f);
    for (int group = 0; group < blockSize; group += 4)
    {
        const float f = frequency[group];
        if (f > shapeFadeStart)
        {
            const float fade = std::clamp (1.0f - (f - shapeFadeStart) / shapeFadeStart, 0.0f, 1.0f);
            for (int i = group; i < group + 4; ++i)
                ratio[i] *= fade;
        }
    }

    // sync ratio = 4^shape: 1..4
    VectorOps::scale (ratio, 1.3862944f);
    VectorOps::copyExp (ratio, ratio);

    const auto choice = chooseTables (frequency[0] * ratio[0]);
    const float* lower = wavetable->getTable (choice.lower);
    const float* upper = wavetable->getTable (choice.upper);
    const float upperWeight = choice.weight;
    const float lowerWeight = 1.0f - choice.weight;

    constexpr float twoPiOverLength = 6.28318530717958647f / tableLength;

    // The phases first (each sample depends on the one before), then the
    // window for the whole block at once, then the table reads.
    float masterAt[blockSize], slaveA[blockSize], slaveB[blockSize];
    float master = masterPhase, a = phaseA, b = phaseB;

    for (int i = 0; i < blockSize; ++i)
    {
        masterAt[i] = twoPiOverLength * master;
        slaveA[i] = a;
        slaveB[i] = b;

        const float r = ratio[i];
        const float slaveStep = phaseScale * (frequency[i] * r);
        a += slaveStep;
        b += slaveStep;

        const float previous = master;
        master += phaseScale * frequency[i];

        if (master >= tableLength)
        {
            master -= tableLength;
            if (master >= tableLength)
                master = wrapToTable (master);   // more than one cycle per sample
            a = master * r;
        }

        if (previous < halfTable && master >= halfTable)
        {
            b = tableLength - (tableLength - master) * r;
            while (b < 0.0f)
                b += tableLength;
        }

        if (a >= slavePhaseLimit)
            a = wrapToTable (a);
        if (b >= slavePhaseLimit)
            b = wrapToTable (b);
    }

    float window[blockSize];
    cephesCosBlock (masterAt, window);

#if TALVORA_HAS_AVX2_PATH
    if (WideVectorPath::use())
        blendReadsEight (out, lower, upper, lowerWeight, upperWeight, window, slaveA, slaveB);
    else
#endif
        blendReads (out, lower, upper, lowerWeight, upperWeight, window, slaveA, slaveB);

    masterPhase = master;
    phaseA = a;
    phaseB = b;
}
}
