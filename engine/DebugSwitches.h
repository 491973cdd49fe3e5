#pragma once

#include <atomic>

namespace talvora
{
/** Process-wide diagnostic switches. They keep these initial values for the
    life of the process (nothing in the product changes them) and are read
    without locks by the audio, scheduler and render threads. */
struct DebugSwitches
{
    static inline bool recordVoices = false;
    static inline bool smoothing = true;
    static inline double delaySmoothing = (double) 0.999f;
    static inline bool resampleTest = true;
    static inline bool driveOversampling = true;
    static inline bool avoidReallocating = true;
    static inline int numContinuousParams = 3;
    static inline float impulseFadeIn = 0.0f;
    static inline bool lfoBidirectional = true;
    static inline float generatorParameters[3] = { 0.0f, 0.0f, 0.0f };
    static inline bool filterSaturation = false;
    static inline bool copyBuffersInChunks = true;
};
}
