#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace juce { class AudioFormatManager; class AudioFormatReader; }

namespace talvora
{
/** The audio files of the "Factory Samples" folder, read whole into memory
    once (at the engine's first prepare) and kept for the engine's life.

    Loading happens on the preparing thread before any audio renders; once
    isLoaded() answers true the list never changes again, so rendering threads
    may read it without locks. */
class FactorySamples
{
public:
    FactorySamples();
    ~FactorySamples();

    FactorySamples (const FactorySamples&) = delete;
    FactorySamples& operator= (const FactorySamples&) = delete;

    /** The longest sample kept: 60 s at 192 kHz. */
    static constexpr juce::int64 maxLength = 60 * 192000;
    /** The most channels a kept sample may have. */
    static constexpr juce::int64 maxChannels = 8;

    /** Reads every plain, visible file directly in the folder that one of the
        framework's basic audio formats can read (all channels, whole length),
        in the order of their names ignoring case. Unreadable files are
        skipped, and so are files whose header claims more audio than the
        file holds, more than maxLength samples or more than maxChannels
        channels. Does nothing after the first call, even if the folder was
        missing or empty. */
    void loadOnce (const juce::File& folder);

    bool isLoaded() const noexcept { return loaded.load (std::memory_order_acquire); }

    /** Number of samples read; 0 until loaded. */
    int size() const noexcept { return isLoaded() ? samples.size() : 0; }

    /** Sample `index` in name order, or null. */
    const juce::AudioBuffer<float>* get (int index) const noexcept;

    /** The files that loadOnce would read, in its order (for the folder as it is now). */
    juce::Array<juce::File> listAudioFiles (const juce::File& folder) const;

private:
    static bool isPlausible (const juce::AudioFormatReader& reader, juce::int64 fileBytes) noexcept;
    /** False for a WAV (RIFF or RF64) or AIFF file whose chunk headers the
        framework's readers would trust to their cost: a metadata chunk that
        claims to run past the end of the file (the reader allocates and walks
        what it claims), or a WAV format chunk that claims no channels or more
        than maxChannels (the reader builds a speaker layout of every claimed
        channel before anyone can look at the count, and past 128 of them that
        layout is undefined behaviour). */
    static bool chunksArePlausible (const juce::File& file);

    std::unique_ptr<juce::AudioFormatManager> formats;
    juce::OwnedArray<juce::AudioBuffer<float>> samples;
    std::atomic<bool> loaded { false };
};
}
