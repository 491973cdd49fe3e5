#include "engine/MTalvora.h"

namespace talvora
{
void MTalvora::takeOver (const MTalvora& source, int) noexcept
{
    key = source.key;
    // A pool cloud that is not active has no delay history to hand over.
    copying.store (source.active.load());
}

void MTalvora::render (float**, const float*) noexcept {}
}
