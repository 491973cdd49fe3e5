#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace talvora
{
/** How a render's level moves over time: RMS over 20 ms windows every 5 ms,
    both channels together, in dBFS (-120 for silence). */
class LevelEnvelope
{
public:
    static constexpr double windowSeconds = 0.02, hopSeconds = 0.005;

    LevelEnvelope() = default;
    LevelEnvelope (const juce::AudioBuffer<float>& audio, double sampleRate);

    /** The loudest window. */
    float loudestDb() const;
    /** The loudest window that starts between the two times; -120 when none does. */
    float loudestDb (double fromSeconds, double toSeconds) const;

    /** The deepest swing the level makes around its own course within any
        second between the two times: each second's windows, floored 60 dB
        under the loudest, less the straight line that fits them best (a
        steady decay is a straight line in dB), from the highest to the
        lowest. A tremolo reads its depth, a decay or a swell nearly 0. */
    float periodicSwingDb (double fromSeconds, double toSeconds) const;

    /** How far this envelope rises over `still` (the same note played
        without what changed it) from the moment `still` is loudest on, both
        floored 60 dB under that loudest: a lift the change adds once the note
        has struck, such as a decayed note swelling back. */
    float liftOverDb (const LevelEnvelope& still) const;

private:
    std::vector<float> levels;
};
}
