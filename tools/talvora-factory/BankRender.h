#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <vector>

namespace talvora
{
class MEngine;

/** How the bank is auditioned, the same for the contact sheet, the bank
    check and the benchmark: each take plays a preset fresh from its load, as
    a player hears it once the engine has settled after the load, at 48 kHz
    for 5 s. */
struct BankRender
{
    static constexpr double sampleRate = 48000.0;
    static constexpr double lengthSeconds = 5.0;
    /** A note is held 3 s, the chord 4 s: long enough for the slowest swell,
        with the release shown after it. */
    static constexpr double noteHoldSeconds = 3.0, chordHoldSeconds = 4.0;
    /** How long the engine runs on silence between the settle and the keys,
        as a player's engine runs on after a load: the master volume's ramp
        to the preset's own ends in it (24 blocks of 512). */
    static constexpr double leadInSeconds = 0.256;
    /** The keys the bank is judged on: C1, C3, C5 (the ends and the middle of
        the default keys). */
    static constexpr int lowKey = 36, middleKey = 60, highKey = 84;

    /** One way of playing a preset. */
    struct Take
    {
        std::vector<int> keys;
        int velocity = 100;
        double holdSeconds = noteHoldSeconds;
        /** The mod wheel moves from 0 to 127 over the hold. */
        bool wheelSweep = false;
        /** Where the mod wheel (CC1) is held from before the load settles,
            as a player sets it before playing; -1: the wheel is not touched. */
        int wheel = -1;
        /** When not empty, the keys are struck once at each of these
            velocities in turn in the same session, a touch every touchSeconds,
            each held holdSeconds; `velocity` is then unused. */
        std::vector<int> touches;
    };

    /** The mod wheel's positions the bank is played at. */
    static constexpr int wheelAtRest = 0, wheelAtHalf = 64, wheelAtFull = 127;
    /** The ruled chord: C2 G2 C3 E3 G3 C4. */
    static constexpr int chordKeys[] = { 48, 55, 60, 64, 67, 72 };

    /** The touches of a velocity sweep: a new one every touchSeconds, each held touchHoldSeconds. */
    static constexpr double touchSeconds = 1.5, touchHoldSeconds = 1.0;

    static Take note (int key, int velocity);
    /** C3 struck at velocity 1, 9, 17 ... 121 and 127, one touch after another. */
    static Take velocitySweep();
    /** The chord at velocity 127, held 4 s, the wheel held at `wheel`. */
    static Take chord (int wheel);
    /** A key at velocity 127 with the mod wheel swept up over the hold. */
    static Take sweep (int key);

    /** Peak and RMS of a render, in dBFS (-120 for silence). */
    struct Levels
    {
        float peakDb = -120.0f, rmsDb = -120.0f;
        bool finite = true;
        static Levels of (const juce::AudioBuffer<float>& audio);
    };

    /** Renders a take of a preset through the real processor: the preset is
        loaded as the header's menu loads it, the wheel set (when the take
        holds it), the engine settles (settle), then the keys sound together. The engine reads its factory content
        from the current content root (ScopedContentRoot). The engine then
        runs on silence for leadInSeconds, which the render leaves out. The
        render is lengthSeconds long, or as long as the take's touches. Several renders may
        run at once on different threads. False with error set when the preset
        is refused or the engine does not settle. */
    static bool render (const juce::File& preset, const Take& take, juce::AudioBuffer<float>& audio,
                        juce::String& error);

    /** What a player's engine has done after a load before the first note is
        played: the work left for the message thread, then the re-render of
        every key the load asked for, which also brings each key's Env-2 and
        LFO settings up to date, clouds on or off. The keys count as the most
        recently played, so they render first, and the call returns once they
        are done; the other keys are left to the background. False with error
        set when they do not finish. */
    static bool settle (MEngine& engine, const std::vector<int>& keys, juce::String& error);

    /** Every ".tlv" in the factory presets folder and its sub-folders, the
        root's first, then folder by folder, each in the order of the list the
        header shows. */
    static juce::Array<juce::File> listPresets (const juce::File& factoryPresetsFolder);
};
}
