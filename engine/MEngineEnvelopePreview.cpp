/*
 * Draws small previews of the two sound envelopes, one value per block, with the shape stretched
 * or squeezed to fill the requested number of blocks. Each preview runs on its own preview
 * envelope (previewEnv1 or previewEnv2), which it resets or reloads first. The first sample of
 * every rendered block becomes one output value.
 */
#include "engine/MEngine.h"

namespace talvora
{
void MEngine::renderEnvelopePreview (float* dst, int numBlocks, int record)
{
    // Only records 0 and 1 exist in env1 and previewEnv1.
    if (dst == nullptr || numBlocks <= 0 || record < 0 || record > 1)
        return;

    auto settings = getSound().env1[(size_t) record];
    const double rate = getSampleRate();
    // Sustain takes no time in the preview, so only attack, decay and release set the span.
    const int spanSamples = (int) ((settings.attackMs + settings.decayMs + settings.releaseMs) * rate / 1000.0);
    // With no time to stretch the shape keeps its own (instant) times.
    const float scale = spanSamples > 0 ? (float) (numBlocks * fixedBlockSize) / (float) spanSamples : 1.0f;
    // For example, times of 10, 20 and 70 ms at 48000 Hz give 4800 samples. A preview of 2400
    // samples gives a scale of 0.5, so the times become 5, 10 and 35 ms.
    settings.attackMs *= scale;
    settings.decayMs *= scale;
    settings.releaseMs *= scale;
    settings.sampleRate = (float) rate;

    auto& envelope = previewEnv1[(size_t) record];
    envelope.reset();
    envelope.setSettings (settings);
    envelope.startStage (AdsrEnvelope::attack, false);

    float values[fixedBlockSize];
    for (int i = 0; i < numBlocks; ++i)
    {
        envelope.render (values);
        dst[i] = values[0];
        // Releasing as soon as sustain is reached goes straight into the release stage.
        if (envelope.getStage() == AdsrEnvelope::sustain)
            envelope.release();
    }
}

void MEngine::renderTalvoraEnvelopePreview (float* dst, int numBlocks)
{
    if (dst == nullptr || numBlocks <= 0)
        return;

    auto settings = getSound().env2;
    const double rate = getSampleRate();
    int totalSamples = 0;
    for (auto& stage : settings.stages)
        totalSamples += (int) (rate * stage.timeMs / 1000.0);
    // With every stage at zero length, nothing is written and dst keeps its old contents.
    if (totalSamples <= 0)
        return;

    const float scale = (float) (numBlocks * fixedBlockSize) / (float) totalSamples;
    for (auto& stage : settings.stages)
        stage.timeMs *= scale;

    previewEnv2.setContext (this);
    previewEnv2.copyFrom (settings, 0);
    // Clearing the early delay lets the preview start at once.
    previewEnv2.clearEarlyDelay();

    float values[fixedBlockSize];
    for (int i = 0; i < numBlocks; ++i)
    {
        previewEnv2.render (values);
        dst[i] = values[0];
    }
}
}
