#pragma once

namespace talvora
{
/** The drive's two engine values. */
struct DriveSettings
{
    bool active = false;   // "Drive Active" (ParameterId 104)
    float drive = 0.0f;    // "Drive", -100..100 (ParameterId 105)
};
}
