/*
 * Creates one cloud for each key 0 to 127 up front and hands them to the audio thread by key.
 * Render requests are only counted in two atomic counters, and the other scheduling calls do
 * nothing.
 */
#include "engine/MTalvoraPool.h"
#include "engine/GlobalSettings.h"
#include "engine/MTalvora.h"

namespace talvora
{
MTalvoraPool::MTalvoraPool (MEngine& e) : engine (e)
{
    (void) engine;
    for (int key = 0; key < 128; ++key)
        clouds[(size_t) key] = std::make_unique<MTalvora> (engine, key);
}

MTalvora* MTalvoraPool::getPlayable (int key) noexcept
{
    // Null while swapping or outside the global key range; the 0 to 127 check also guards the
    // array when that range is set wider.
    if (swapping.load() || key < GlobalSettings::lowestKey.load() || key > GlobalSettings::highestKey.load()
        || key < 0 || key > 127)
        return nullptr;
    return clouds[(size_t) key].get();
}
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
