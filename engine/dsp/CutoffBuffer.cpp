/*
 * Builds one block of filter cutoff in the note domain: start fills every value with the clamped
 * cutoff's note, the add methods sum modulation in semitones onto it, and finish smooths, converts
 * to Hz and clamps. Each block needs start first and finish last.
 */
#include "engine/dsp/CutoffBuffer.h"
#include "engine/parameters/TuningTable.h"
#include "engine/dsp/ControlMath.h"
#include "engine/dsp/VectorOps.h"

#include <cmath>

namespace talvora
{
namespace
{
/** A depth in % as a fraction, or 0 when it is negligible or not a number. */
inline float usableDepth (float percent) noexcept
{
    const float d = percent / 100.0f;
    // A NaN depth fails this comparison, so it also gives 0.
    return std::abs (d) > CutoffBuffer::minDepth ? d : 0.0f;
}
}

void CutoffBuffer::start (float cutoffHz) noexcept
{
    const float hz = ControlMath::clampOr (cutoffHz, minHz, maxHz, maxHz);
    VectorOps::fill (values, frequencyToNote (hz));
}

void CutoffBuffer::addLfo (const float* lfo, float percent) noexcept
{
    const float d = usableDepth (percent);
    if (d == 0.0f || lfo == nullptr)
        return;

    // scale * lfo + scale = scale * (lfo + 1); at 100%, lfo -1 adds 0 and lfo +1 adds 127
    // semitones.
    const float scale = 0.5f * 127.0f * d;
    VectorOps::copyScaled (work, lfo, scale);
    VectorOps::addScalar (work, scale);
    VectorOps::add (values, work);
}

void CutoffBuffer::addEnvelope (const float* block, float percent) noexcept
{
    const float d = usableDepth (percent);
    if (d == 0.0f || block == nullptr)
        return;

    VectorOps::copyScaled (work, block, 127.0f * d);
    VectorOps::add (values, work);
}

void CutoffBuffer::addScaled (float amount, float percent) noexcept
{
    const float d = usableDepth (percent);
    if (d != 0.0f && std::isfinite (amount * d))
        VectorOps::addScalar (values, amount * d);
}

void CutoffBuffer::finish (float& smoothingState, bool& restart, float coefficient) noexcept
{
    // A NaN or infinite smoother state also restarts from the first value.
    if (restart || ! std::isfinite (smoothingState))
    {
        restart = false;
        smoothingState = values[0];
    }

    VectorOps::smooth (smoothingState, values, coefficient);

    VectorOps::copyNoteToFrequency (values, values);
    // Modulation can push notes past the range, so clamp after conversion.
    VectorOps::copyClamped (values, values, minHz, maxHz);
}
}
