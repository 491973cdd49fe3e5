/*
 * Stub behaviour of one key's delay cloud: the pool job marks itself rendered at once, render and
 * block processing add nothing, and takeOver copies only the key and whether the source was
 * active.
 */
#include "engine/MTalvora.h"
#include "engine/MEngine.h"

namespace talvora
{
MTalvora::MTalvora (MEngine& e, int k)
    : juce::ThreadPoolJob ("Talvora Job"), engine (e), key (k)
{
    // A snapshot of the engine's flag taken once here; later changes to it do not reach this
    // cloud.
    active.store (engine.talvoraActive.load());
}

MTalvora::~MTalvora() = default;

juce::ThreadPoolJob::JobStatus MTalvora::runJob()
{
    jobState.store (rendered);
    return jobHasFinished;
}

void MTalvora::reset() {}

bool MTalvora::anyBlocksMissing() const noexcept { return false; }

void MTalvora::takeOver (const MTalvora& source, int) noexcept
{
    key = source.key;
    // A pool cloud that is not active has no delay history to hand over.
    copying.store (source.active.load());
}

void MTalvora::render (float**, const float*) noexcept {}

void MTalvora::processFixedBlock (float**, int, int) {}
}
