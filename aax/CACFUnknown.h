#pragma once

#include "aax/host/AcfBase.h"

#include <atomic>

/** The reference-counted base of every object the plug-in hands to a host.
    A derived object puts its host-facing interface first and forwards that
    interface's QueryInterface, AddRef and Release to GetOuterUnknown(). */
class CACFUnknown
{
public:
    CACFUnknown();
    CACFUnknown (const CACFUnknown&) = delete;
    CACFUnknown& operator= (const CACFUnknown&) = delete;
    virtual ~CACFUnknown();

    virtual ACFRESULT OnConstruct();
    virtual void OnFinalRelease();
    virtual void DeleteThis();

    /** Answers the root interface only; derived objects add their own
        identifiers and fall back on this. A null output answers -20044. */
    virtual ACFRESULT InternalQueryInterface (const acfUID& iid, void** object);
    virtual uint32_t InternalAddRef();
    virtual uint32_t InternalRelease();

    IACFUnknown* GetOuterUnknown() const { return outerUnknown; }
    int32_t GetRefCount() const { return referenceCount.load(); }

    /** Objects built on this base that are alive in the process. */
    static int32_t GetActiveObjectCount();

private:
    /** The object's own unknown: forwards to the owner's Internal operations. */
    class PrivateUnknown final : public IACFUnknown
    {
    public:
        explicit PrivateUnknown (CACFUnknown& ownerObject) : owner (ownerObject) {}
        ACFRESULT QueryInterface (const acfUID& iid, void** object) override { return owner.InternalQueryInterface (iid, object); }
        uint32_t AddRef() override { return owner.InternalAddRef(); }
        uint32_t Release() override { return owner.InternalRelease(); }

    private:
        CACFUnknown& owner;
    };

    std::atomic<int32_t> referenceCount { 0 };
    IACFUnknown* outerUnknown;
    PrivateUnknown innerUnknown { *this };

    static std::atomic<int32_t> activeObjects;
};
