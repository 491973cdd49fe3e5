#pragma once

#include <juce_core/juce_core.h>
#include <atomic>

namespace talvora
{
/** Program-wide preferences, shared by every engine (every plug-in instance)
    in the process. The message thread writes them; the audio and render
    threads read them without locks, hence the atomics. */
struct GlobalSettings
{
    static inline std::atomic<bool> fullAutomation { true };
    static inline std::atomic<float> portamentoCurve { 100.0f };
    static inline std::atomic<float> pitchbendDepth { 1.0f };
    static inline std::atomic<bool> pitchbendResamples { true };
    static inline std::atomic<bool> animateKeys { false };
    static inline std::atomic<bool> showTooltips { true };
    static inline std::atomic<int> maxVoices { 8 };
    static inline std::atomic<int> numberOfKeys { 49 };
    static inline std::atomic<int> lowestKey { 36 };
    static inline std::atomic<int> highestKey { 84 };
    /** Message thread only. */
    static inline juce::File userPresetsPath;
    /** The engine renders its test tone instead of the synthesizer. Never saved. */
    static inline std::atomic<bool> testTone { false };
    /** When false no engine writes the settings file, neither at shut-down nor
        to replace a corrupt one: tools that run the engine leave the user's
        preferences alone. Never saved. */
    static inline std::atomic<bool> saveSettingsFile { true };
};
}
