/*
 * Runs a four-pole zero-delay-feedback ladder. setCoefficients turns cutoff and resonance into the
 * one-pole gain G, the loop feedback and the input scale. tick solves the loop, saturates the
 * result, advances four trapezoidal states and mixes the mode's taps. processPair and processLanes
 * interleave the same steps for two cores or up to eight. On GCC-style compilers, processLanes
 * does this with a vector kernel that puts each core's fields in one lane.
 */
#include "engine/dsp/LadderCore.h"

#include "engine/dsp/WideVectorPath.h"

#include <algorithm>
#include <cmath>

namespace talvora
{
LadderCore::LadderCore() noexcept
{
    setCoefficients (1000.0f, 0.0f);
}

void LadderCore::reset() noexcept
{
    s1 = s2 = s3 = s4 = 0.0f;
}

void LadderCore::setSampleRate (float rate) noexcept
{
    // Zero, negative and non-finite rates are ignored, so setCoefficients always divides by a
    // positive rate.
    if (rate > 0.0f && std::isfinite (rate))
        sampleRate = rate;
}

void LadderCore::setMode (int newMode) noexcept
{
    if (newMode == mode)
        return;

    mode = newMode;
    // States built under the old taps are cleared on a mode change; setting the current mode again
    // keeps them.
    reset();

    if (! FilterTypes::isValid (newMode))
        return;

    const auto& row = FilterTypes::rows[newMode];
    tapIn = row.tapIn;
    tap1 = row.tap1;
    tap2 = row.tap2;
    tap3 = row.tap3;
    tap4 = row.tap4;
    inputBoost = row.inputBoost;
}

void LadderCore::setResonance (float newResonance) noexcept
{
    resonance = newResonance > 0.0f ? (newResonance < maxResonance ? newResonance : maxResonance) : 0.0f;
}

void LadderCore::setCoefficients (float cutoffHz, float r) noexcept
{
    // At 1000 Hz and 44100 Hz: warped = 0.0712, g = 0.0714 and G = 0.0666. A NaN or negative
    // cutoff fails the comparison and gives 0.
    float warped = 3.14159265f * cutoffHz / sampleRate;
    warped = warped > 0.0f ? (warped < maxWarpedCutoff ? warped : maxWarpedCutoff) : 0.0f;

    g = std::tan (warped);
    G = g / (1.0f + g);
    G2 = G * G;

    // Each one-pole gives y = G·u + s/(1 + g), so the last pole is y4 = G^4·u + sum/(1 + g).
    // Solving u = x − k·y4 for u yields (x − feedback·sum)·inputScale.
    const float k = 4.0f * r;
    feedback = k / (1.0f + g);
    inputScale = 1.0f / (1.0f + k * G2 * G2);
}

float LadderCore::tick (float input) noexcept
{
    // The mode row's inputBoost raises the input with resonance: a boost of 1 at resonance 0.5
    // multiplies the input by 1.5.
    const float x = (1.0f + inputBoost * resonance) * input;
    const float sum = G2 * G * s1 + G2 * s2 + G * s3 + s4;
    // The saturator acts on the solved loop input. It has slope 1 at 0, maps 1 to 0.778 and maps 3
    // to exactly 1.
    const float u = saturate ((x - feedback * sum) * inputScale);

    const float y1 = s1 + G * (u - s1);
    // s = 2y − s is the trapezoidal state update, and the 1e-18 keeps decaying states out of the
    // denormal range.
    s1 = 2.0f * y1 - s1 + 1e-18f;
    const float y2 = s2 + G * (y1 - s2);
    s2 = 2.0f * y2 - s2 + 1e-18f;
    const float y3 = s3 + G * (y2 - s3);
    s3 = 2.0f * y3 - s3 + 1e-18f;
    const float y4 = s4 + G * (y3 - s4);
    s4 = 2.0f * y4 - s4 + 1e-18f;

    return tapIn * u + tap1 * y1 + tap2 * y2 + tap3 * y3 + tap4 * y4;
}

void LadderCore::processBlock (float* samples, const float* cutoffHz) noexcept
{
    for (int start = 0; start < blockSize; start += coefficientInterval)
    {
        // Only cutoffHz[0], [8], …, [56] are read; the values between them are ignored.
        setCoefficients (cutoffHz[start], resonance);

        for (int i = start; i < start + coefficientInterval; ++i)
            samples[i] = tick (samples[i]);
    }
}

void LadderCore::processPair (LadderCore& first, float* firstSamples,
                              LadderCore& second, float* secondSamples, const float* cutoffHz) noexcept
{
    for (int start = 0; start < blockSize; start += coefficientInterval)
    {
        first.setCoefficients (cutoffHz[start], first.resonance);
        second.setCoefficients (cutoffHz[start], second.resonance);

        for (int i = start; i < start + coefficientInterval; ++i)
        {
            firstSamples[i] = first.tick (firstSamples[i]);
            secondSamples[i] = second.tick (secondSamples[i]);
        }
    }
}

void LadderCore::copyStatesFrom (const LadderCore& other) noexcept
{
    s1 = other.s1;
    s2 = other.s2;
    s3 = other.s3;
    s4 = other.s4;
}

//==============================================================================
#if defined(__GNUC__)
/** tick() on eight cores at once: one vector lane per core, every operation
    and its order as in tick() (the build contracts nothing into fused
    multiply-adds), so each lane's results equal its core's own. */
struct LadderCore::LaneKernel
{
    typedef float Lanes __attribute__ ((vector_size (maxLanes * sizeof (float))));

    template <typename Field>
    [[gnu::always_inline]] static inline void gather (Lanes& v, LadderCore* const* cores, Field field) noexcept
    {
        for (int l = 0; l < maxLanes; ++l)
            v[l] = cores[l]->*field;
    }

    // block[i] holds sample i of every lane, so a single load gives the lane vector.
    [[gnu::always_inline]] static inline void run (LadderCore* const* cores, float (*block)[maxLanes],
                                                   const float* const* cutoffHz) noexcept
    {
        Lanes s1, s2, s3, s4, tapIn, tap1, tap2, tap3, tap4, boost {};
        gather (s1, cores, &LadderCore::s1);
        gather (s2, cores, &LadderCore::s2);
        gather (s3, cores, &LadderCore::s3);
        gather (s4, cores, &LadderCore::s4);
        gather (tapIn, cores, &LadderCore::tapIn);
        gather (tap1, cores, &LadderCore::tap1);
        gather (tap2, cores, &LadderCore::tap2);
        gather (tap3, cores, &LadderCore::tap3);
        gather (tap4, cores, &LadderCore::tap4);
        for (int l = 0; l < maxLanes; ++l)
            boost[l] = 1.0f + cores[l]->inputBoost * cores[l]->resonance;

        const Lanes two = Lanes {} + 2.0f, tiny = Lanes {} + 1e-18f, nine = Lanes {} + 9.0f, twentySeven = Lanes {} + 27.0f;

        for (int start = 0; start < blockSize; start += coefficientInterval)
        {
            for (int l = 0; l < maxLanes; ++l)
                cores[l]->setCoefficients (cutoffHz[l][start], cores[l]->resonance);
            Lanes G, G2, feedback, inputScale;
            gather (G, cores, &LadderCore::G);
            gather (G2, cores, &LadderCore::G2);
            gather (feedback, cores, &LadderCore::feedback);
            gather (inputScale, cores, &LadderCore::inputScale);
            // G2 * G mirrors tick()'s left-to-right G2 * G * s1, which keeps the lane results
            // identical.
            const Lanes G3 = G2 * G;

            for (int i = start; i < start + coefficientInterval; ++i)
            {
                Lanes input;
                // memcpy loads the row without relying on the vector type's alignment.
                __builtin_memcpy (&input, block[i], sizeof (input));
                const Lanes x = boost * input;
                const Lanes sum = G3 * s1 + G2 * s2 + G * s3 + s4;
                const Lanes v = (x - feedback * sum) * inputScale;
                const Lanes u = v * (v * v + twentySeven) / (nine * v * v + twentySeven);

                const Lanes y1 = s1 + G * (u - s1);
                s1 = two * y1 - s1 + tiny;
                const Lanes y2 = s2 + G * (y1 - s2);
                s2 = two * y2 - s2 + tiny;
                const Lanes y3 = s3 + G * (y2 - s3);
                s3 = two * y3 - s3 + tiny;
                const Lanes y4 = s4 + G * (y3 - s4);
                s4 = two * y4 - s4 + tiny;

                const Lanes out = tapIn * u + tap1 * y1 + tap2 * y2 + tap3 * y3 + tap4 * y4;
                __builtin_memcpy (block[i], &out, sizeof (out));
            }
        }

        // Only the four states live in the vector registers across the block, so only they are
        // written back.
        for (int l = 0; l < maxLanes; ++l)
        {
            cores[l]->s1 = s1[l];
            cores[l]->s2 = s2[l];
            cores[l]->s3 = s3[l];
            cores[l]->s4 = s4[l];
        }
    }

 #if TALVORA_HAS_AVX2_PATH
    // This is the same kernel, built under TALVORA_AVX2; WideVectorPath::use() picks between the
    // two builds at run time.
    TALVORA_AVX2 static void runWide (LadderCore* const* cores, float (*block)[maxLanes], const float* const* cutoffHz) noexcept
    {
        run (cores, block, cutoffHz);
    }
 #endif
    static void runNarrow (LadderCore* const* cores, float (*block)[maxLanes], const float* const* cutoffHz) noexcept
    {
        run (cores, block, cutoffHz);
    }
};
#endif

void LadderCore::processLanes (LadderCore* const* cores, float* const* samples,
                               const float* const* cutoffHz, int count) noexcept
{
    count = std::min (count, maxLanes);
    if (count <= 0)
        return;

#if defined(__GNUC__)
    // Unused lanes run a silent spare core over zeros; their output is dropped.
    LadderCore spare;
    // A zero cutoff gives g = 0 and G = 0, so the spare core's poles never move.
    static constexpr float spareCutoff[blockSize] = {};
    LadderCore* laneCores[maxLanes];
    const float* laneCutoffs[maxLanes];
    // block[i][l] is sample i of lane l. It starts zero-filled, so spare lanes read silence.
    alignas (32) float block[blockSize][maxLanes] = {};
    for (int l = 0; l < maxLanes; ++l)
    {
        const bool used = l < count;
        laneCores[l] = used ? cores[l] : &spare;
        laneCutoffs[l] = used ? cutoffHz[l] : spareCutoff;
        if (used)
            for (int i = 0; i < blockSize; ++i)
                block[i][l] = samples[l][i];
    }

 #if TALVORA_HAS_AVX2_PATH
    if (WideVectorPath::use())
        LaneKernel::runWide (laneCores, block, laneCutoffs);
    else
 #endif
        LaneKernel::runNarrow (laneCores, block, laneCutoffs);

    for (int l = 0; l < count; ++l)
        for (int i = 0; i < blockSize; ++i)
            samples[l][i] = block[i][l];
#else
    // Without vector extensions, each core runs processBlock in turn with the same per-core
    // arithmetic.
    for (int l = 0; l < count; ++l)
        cores[l]->processBlock (samples[l], cutoffHz[l]);
#endif
}
}
