/*
 * Implements the reference-counting base. Each object counts its own references, and the
 * constructor and destructor move a process-wide count of live objects. The embedded innerUnknown
 * serves as the outer unknown and forwards QueryInterface, AddRef and Release to the Internal
 * methods. The last Release runs OnFinalRelease, then DeleteThis.
 */
#include "aax/CACFUnknown.h"

#include "aax/AAX_Results.h"
#include "aax/host/AcfIdentifiers.h"

std::atomic<int32_t> CACFUnknown::activeObjects { 0 };

CACFUnknown::CACFUnknown()
    : outerUnknown (&innerUnknown)
{
    activeObjects.fetch_add (1);
}

CACFUnknown::~CACFUnknown()
{
    activeObjects.fetch_sub (1);
}

ACFRESULT CACFUnknown::OnConstruct() { return ACF_OK; }

void CACFUnknown::OnFinalRelease() {}

void CACFUnknown::DeleteThis()
{
    delete this;
}

ACFRESULT CACFUnknown::InternalQueryInterface (const acfUID& iid, void** object)
{
    if (object == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;

    // A successful answer adds a reference, which the caller must later release.
    if (iid == acf::IID_IACFUnknown)
    {
        *object = &innerUnknown;
        innerUnknown.AddRef();
        return ACF_OK;
    }
    *object = nullptr;
    return ACF_E_NOINTERFACE;
}

uint32_t CACFUnknown::InternalAddRef()
{
    // fetch_add returns the old count, so adding 1 gives the new one. A first AddRef on a fresh
    // object answers 1.
    return uint32_t (referenceCount.fetch_add (1) + 1);
}

uint32_t CACFUnknown::InternalRelease()
{
    // The answer comes from this thread's own decrement: once the count is 0
    // the object may be gone, so it is never read again.
    const int32_t remaining = referenceCount.fetch_sub (1) - 1;
    // Only the thread whose decrement reaches 0 runs the final release, so the object is deleted
    // once.
    if (remaining == 0)
    {
        OnFinalRelease();
        DeleteThis();
    }
    return uint32_t (remaining);
}

int32_t CACFUnknown::GetActiveObjectCount()
{
    return activeObjects.load();
}
