#include "tools/talvora-factory/DriveLevel.h"

#include "engine/dsp/DriveTables.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace talvora
{
namespace
{
float outputGain (float drive)
{
    const auto& tables = DriveTables::get();
    const float magnitude = std::abs (drive);
    return 1.0f / DriveTables::read (drive >= 0.0f ? tables.clipperNormaliser : tables.rectifierNormaliser, magnitude);
}
}

std::optional<DriveLevel> DriveLevel::keep (float drive, float levelDb)
{
    const auto& tables = DriveTables::get();
    const float gain = DriveTables::read (tables.gain, std::abs (drive));
    const float wanted = gain * std::pow (10.0f, levelDb / 20.0f);
    if (wanted > DriveTables::read (tables.gain, 100.0f))
        return std::nullopt;

    // Under a gain of 1 the drive passes part of its input dry, and the level
    // would change that blend: the gain stops at 1 (or where it was, when
    // it was below), and what is left of the level goes after the drive.
    const float carried = juce::jmax (wanted, juce::jmin (gain, 1.0f));
    if (carried == gain)
        return DriveLevel { drive, levelDb };

    // The gain rises with the setting's magnitude: halve the interval.
    float low = 0.0f, high = 100.0f;
    for (int i = 0; i < 60; ++i)
    {
        const float middle = 0.5f * (low + high);
        (DriveTables::read (tables.gain, middle) < carried ? low : high) = middle;
    }
    DriveLevel kept;
    kept.drive = std::copysign (high, drive);
    kept.afterDb = 20.0f * std::log10 (outputGain (drive) / outputGain (kept.drive) * wanted / carried);
    return kept;
}
}
