#pragma once

namespace talvora
{
/** The voice filter's engine values (ParameterIds 26..37). The defaults are
    the engine's initial sound. */
struct VcfSettings
{
    bool on = true;
    /** Ladder mode 0..17. */
    int type = 4;
    float cutoffHz = 22050.0f;
    float resonancePercent = 0.0f;
    /** Cutoff modulation depths in %. */
    float lfoDepth = 0.0f;
    float env1Depth = 0.0f;
    float env2Depth = 0.0f;
    float velocityDepth = 0.0f;
    float keyTracking = 0.0f;
    /** Saved with the sound; nothing reads them. */
    float storedFloat = 16.0f;
    bool storedSwitch = false;
};
}
