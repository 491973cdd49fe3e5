#pragma once

#include "engine/dsp/CutoffBuffer.h"
#include "engine/dsp/LadderCore.h"
#include "engine/dsp/ModulationBlocks.h"
#include "engine/dsp/VcfSettings.h"

namespace talvora
{
/** A voice's stereo VCF: two ladder cores (left, right) sharing one cutoff
    buffer, modulated by the LFO, Env-1, Env-2, the note's velocity and the key.

    Per block the voice calls applySettings, computeCutoff and process while
    its filter is switched on. */
class VoiceFilter
{
public:
    VoiceFilter() noexcept = default;

    /** Both cores follow the engine's sample rate. */
    void setSampleRate (float sampleRate) noexcept;

    /** A fresh note: clears both cores' poles and restarts the cutoff
        smoothing from the note's first value. */
    void startNote() noexcept;

    /** Mode ("VCF Type") and resonance ("VCF Reson" % -> 0..1.1) of both cores. */
    void applySettings (const VcfSettings& settings) noexcept;

    /** Fills the cutoff buffer for this block. velocity is the note-on
        velocity 0..127, key the MIDI key. */
    void computeCutoff (const ModulationBlocks& modulation, const VcfSettings& settings, int velocity, int key) noexcept;

    /** Filters 64 samples of channels 0 (left core) and 1 (right core) in place. */
    void process (float** channels) noexcept;

    /** process() of several voices' filters, each over its own two channels
        (channels[i] for filters[i]), with the ladders of up to four voices
        side by side; the results equal process() on each in turn. */
    static void processTogether (VoiceFilter* const* filters, float** const* channels, int count) noexcept;

    const float* getCutoff() const noexcept { return cutoff.get(); }
    const LadderCore& getCore (int channel) const noexcept { return cores[channel & 1]; }

    /** The note-domain smoother coefficient per sample. */
    static constexpr float smoothing = 0.95f;

private:
    LadderCore cores[2];
    CutoffBuffer cutoff;
    float cutoffState = 127.0f;
    bool resetSmoothing = false;
};
}
