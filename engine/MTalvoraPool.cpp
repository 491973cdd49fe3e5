#include "engine/MTalvoraPool.h"

namespace talvora
{
MTalvoraPool::MTalvoraPool (MEngine& e) : engine (e) { (void) engine; }
MTalvoraPool::~MTalvoraPool() = default;

void MTalvoraPool::setSampleRate (double) {}

void MTalvoraPool::requestRender (bool continuous) noexcept
{
    if (continuous)
        continuousRequests.fetch_add (1);
    else
        fullRequests.fetch_add (1);
}

void MTalvoraPool::requestRenderAll() noexcept { fullRequests.fetch_add (1); }

void MTalvoraPool::resetAll() {}

void MTalvoraPool::stop() {}
}
