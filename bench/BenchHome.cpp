// The benchmarks build, prepare and delete engines, and a prepared engine saves
// the program-wide settings when it goes: for the whole run they live in a
// scratch folder, so a run neither reads nor overwrites the user's own.

#include "bench/ScratchHome.h"

namespace
{
const talvora::bench::ScratchHome scratchHome;
}
