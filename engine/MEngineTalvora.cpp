#include "engine/MEngine.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/voices/VoiceManager.h"

namespace talvora
{
// The engine's side of the delay clouds: switching them on and off, resets,
// the key range, the playable cloud of a key and the play-recency order the
// render pool follows.

void MEngine::setTalvoraActive (bool on)
{
    // Reconfigurations take turns, so the switch is read and changed by one
    // of them at a time.
    ScopedTurn turn (busy);
    if (on == talvoraActive.load())
        return;

    ScopedBusy scopedBusy (busy);
    talvoraActive.store (on);
    // The pool waits for its renders before any cloud changes.
    pool->setActive (on);
    voiceManager->setTalvoraActive (on);
    resetClouds();
}

void MEngine::resetTalvoras()
{
    sendChangeMessage();
    ScopedTurn turn (busy);
    // Switched-off clouds sound nowhere, so the audio goes on: only the
    // renders are redone, and switching the clouds on resets them all.
    if (! talvoraActive.load())
    {
        pool->resetAll (false);
        return;
    }

    ScopedBusy scopedBusy (busy);
    resetClouds();
}

void MEngine::resetClouds()
{
    // Queued and running renders leave the worker (and finished ones not yet
    // swapped in are discarded) before any cloud is reset.
    pool->resetAll();
    // The voices' rings follow what the clouds now need.
    voiceManager->updateCloudStores();
}

void MEngine::changeNumberOfKeys (int n)
{
    ScopedBusy scopedBusy (busy);
    // No voice may go on copying from a cloud that is about to be deleted.
    voiceManager->stopVoices (0);
    setNumberOfKeys (n);
    pool->createTalvoras();
    pool->resetAll();
    pool->requestRenderAll();
}

MTalvora* MEngine::getTalvora (int key) noexcept
{
    return pool != nullptr ? pool->getPlayable (key) : nullptr;
}

void MEngine::getKeysByRecency (std::array<int, 128>& keys) const noexcept
{
    // Insertion sort by descending rank: stable, in place, no allocation, so
    // the audio and parameter threads may ask for the order.
    std::array<int, 128> rank;
    for (size_t k = 0; k < 128; ++k)
        rank[k] = voiceManager->recency[k].load();

    for (int i = 0; i < 128; ++i)
    {
        int j = i;
        while (j > 0 && rank[(size_t) keys[(size_t) j - 1]] < rank[(size_t) i])
        {
            keys[(size_t) j] = keys[(size_t) j - 1];
            --j;
        }
        keys[(size_t) j] = i;
    }
}

void MEngine::getKeysByRecency (std::vector<int>& keys) const
{
    std::array<int, 128> order;
    getKeysByRecency (order);
    keys.assign (order.begin(), order.end());
}
}
