#pragma once

#include "tools/talvora-render/RenderOptions.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <functional>
#include <mutex>

namespace talvora
{
class GlissaroAudioProcessor;
class MEngine;

/** Renders through the real processor, offline, as a host would: prepare,
    the state, host writes and editor writes, then host blocks with their MIDI. */
class OfflineRenderer
{
public:
    /** Takes each rendered stereo block in turn; false stops the render. */
    using BlockSink = std::function<bool (const juce::AudioBuffer<float>& block)>;
    using BeforePlaying = std::function<void (GlissaroAudioProcessor&)>;

    /** The largest MIDI file read: far beyond any song's, yet a size whose
        events the render still holds comfortably. */
    static constexpr size_t maxMidiFileBytes = size_t { 16 } << 20;

    /** The events to play: the MIDI file's tracks (times in seconds), the
        notes and the controller moves, sorted by time; events at a time that is no finite number are
        left out. False with error set when the file cannot be read: anything
        but a regular file (a pipe, a device), one larger than
        maxMidiFileBytes, or one that is no MIDI file. */
    static bool collectMidi (const RenderOptions& options, juce::MidiMessageSequence& sequence, juce::String& error);

    /** Renders the options block by block into sink. Returns false with error
        set (one line) when an input cannot be used: a MIDI or state file the
        readers refuse, a host write to a slot the host may not move, or a
        block the sink did not take. beforePlaying, when given, runs after
        prepare and the writes. The engine does not save the global settings
        when it shuts down here: a render leaves the user's preferences alone. */
    static bool render (const RenderOptions& options, const BlockSink& sink, juce::String& error,
                        const BeforePlaying& beforePlaying = {});

    /** The same into one stereo buffer (for short renders: it holds them whole). */
    static bool render (const RenderOptions& options, juce::AudioBuffer<float>& result, juce::String& error,
                        const BeforePlaying& beforePlaying = {});

    /** Renders the options into their output file, a 32-bit float stereo WAV
        written block by block as it renders (through a temporary file), so
        memory stays flat however long the render. */
    static bool renderToWav (const RenderOptions& options, juce::String& error);

    /** --wait-clouds: runs the full re-render a recent change has scheduled
        and the work left for the message thread (no message loop runs here),
        then waits until the render pool has nothing queued, running or asked
        for. A rendered cloud counts as done: the first block swaps it in.
        False with error set when that takes longer than timeoutMs. */
    static bool waitForClouds (MEngine& engine, juce::String& error, int timeoutMs = 600000);

    /** The engine keeps some state for the whole process: the settings each
        engine reads when it is made and writes when it is deleted, and the
        folders last used, which a preset load sets. Renders on several
        threads take turns with this lock for the steps that touch it: render
        holds it while it makes, sets up and deletes its processor, and a
        caller that loads a preset before playing holds it around the load. */
    static std::mutex& processWideStateLock();

    /** Writes a WAV of the buffer's channels (through a temporary file):
        32-bit float, or integer samples of 16 or 24 bits. */
    static bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                          juce::String& error, int bitsPerSample = 32);
};
}
