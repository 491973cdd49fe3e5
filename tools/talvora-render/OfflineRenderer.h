#pragma once

#include "tools/talvora-render/RenderOptions.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <functional>

namespace talvora
{
class GlissaroAudioProcessor;
class MEngine;

/** Renders through the real processor, offline, as a host would: prepare,
    host writes, then host blocks with their MIDI. */
class OfflineRenderer
{
public:
    /** Renders the options into a stereo buffer. Returns false with error set
        when an input (MIDI file, state file) cannot be used.
        beforePlaying, when given, runs after prepare and the host writes. */
    static bool render (const RenderOptions& options, juce::AudioBuffer<float>& result, juce::String& error,
                        const std::function<void (GlissaroAudioProcessor&)>& beforePlaying = {});

    /** --wait-clouds: runs the full re-render a recent change has scheduled
        and the work left for the message thread (no message loop runs here),
        then waits until the render pool has nothing queued, running or asked
        for. A rendered cloud counts as done: the first block swaps it in.
        False with error set when that takes longer than timeoutMs. */
    static bool waitForClouds (MEngine& engine, juce::String& error, int timeoutMs = 600000);

    /** Writes a 32-bit float stereo WAV (through a temporary file). */
    static bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                          juce::String& error);
};
}
