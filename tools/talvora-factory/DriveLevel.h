#pragma once

#include <optional>

namespace talvora
{
/** A level that used to reach the drive, moved after it: the drive setting
    whose input gain carries the level instead, so the curve sees what it
    saw, and the level left for after the drive, which also undoes the
    drive's own output change between the two settings. The input gain
    carries the level down to 1 at most (below it the drive blends in its
    dry input, which a level would change): the rest goes after the drive,
    where the curve, nearly straight at that gain, keeps it within a fraction
    of a dB. With the rectifier its knee and shape follow the setting too. */
struct DriveLevel
{
    float drive = 0.0f;
    float afterDb = 0.0f;

    /** Nothing when no setting of the same sign has the gain the level needs. */
    static std::optional<DriveLevel> keep (float drive, float levelDb);
};
}
