#pragma once

namespace talvora
{
/** Routines on single blocks of exactly 64 floats, used by every signal path.

    Any alignment is accepted and dst may equal src. Each routine picks its
    path once per call: four floats at a time when the processor has SSE2,
    otherwise the plain loop (VectorOpsKernels.h holds both). Both paths give
    identical results, except copyExp, whose vector path is a polynomial
    (relative error below 3e-7); both clamp its input to +-88.37626. With
    AVX2 (WideVectorPath) copyExp and copyNoteToFrequency take eight floats at
    a time, with the four-float path's results.

    Partly overlapping blocks (dst and src closer than 64 floats but not equal)
    are processed one element at a time, front to back, on either path. */
namespace VectorOps
{
    constexpr int blockSize = 64;

    /** Largest input magnitude of copyExp; beyond it e^x would not fit a float. */
    constexpr float expInputLimit = 88.37626f;

    /** True when the processor reports SSE2. A true answer is cached for the
        life of the process; a false one is asked again on the next call. */
    bool useSimd();

    void fill (float* dst, float value);
    void copyScaled (float* dst, const float* src, float gain);
    void addScalar (float* dst, float value);
    void add (float* dst, const float* src);
    void multiply (float* dst, const float* src);
    void scale (float* dst, float gain);
    /** dst[i] = the smaller of src[i] and limit (a NaN input gives limit). */
    void copyMin (float* dst, const float* src, float limit);
    /** dst[i] = the larger of low and (the smaller of src[i] and high); a NaN input gives high. */
    void copyClamped (float* dst, const float* src, float low, float high);
    /** dst[i] = e^src[i], with src[i] clamped to +-expInputLimit so the result stays finite. */
    void copyExp (float* dst, const float* src);
    /** dst[i] = 8.175799 * e^(src[i] * ln 2 / 12): fractional note numbers to Hz
        (equal temperament, A = 440 Hz), through copyExp. */
    void copyNoteToFrequency (float* dst, const float* src);

    /** One-pole smoothing in place: state = c * state + (1 - c) * buffer[i],
        then buffer[i] = state. A state left within 1e-20 of zero is zero. */
    void smooth (float& state, float* buffer, float coefficient);
    /** smooth on two separate blocks at once, with the same results. */
    void smoothPair (float& stateA, float* bufferA, float& stateB, float* bufferB, float coefficient);
}
}
