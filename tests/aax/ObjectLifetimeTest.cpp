/*
 * Tests CACFUnknown's reference counting through PluginObject, which forwards its IACFUnknown
 * calls to the outer unknown and records final releases and destruction in the caller's variables.
 * The first test follows one object from construction, through QueryInterface and the releases, to
 * its deletion. The second checks that ACFCanUnloadNow tracks live objects across two instances.
 */
#include "aax/ACFExports.h"
#include "aax/CACFUnknown.h"

#include <gtest/gtest.h>

namespace
{
/** A plug-in object as a host sees it: its interface first, forwarding to
    the outer unknown, the reference-counted part after it. */
class PluginObject : public IACFUnknown, public CACFUnknown
{
public:
    // The counters live in the test, so they stay readable after the final release deletes the
    // object.
    explicit PluginObject (int& finalReleases, bool& destroyed) : finals (finalReleases), gone (destroyed) {}
    ~PluginObject() override { gone = true; }

    ACFRESULT QueryInterface (const acfUID& iid, void** object) override { return GetOuterUnknown()->QueryInterface (iid, object); }
    uint32_t AddRef() override { return GetOuterUnknown()->AddRef(); }
    uint32_t Release() override { return GetOuterUnknown()->Release(); }

    void OnFinalRelease() override { ++finals; }

private:
    int& finals;
    bool& gone;
};

TEST (AaxObjects, QueryAnswersOnlyTheRootInterface)
{
    int finals = 0;
    bool destroyed = false;
    auto* object = new PluginObject (finals, destroyed);
    // A new object starts at zero references; only a successful query adds the first.
    EXPECT_EQ (0, object->GetRefCount());
    EXPECT_EQ (ACF_OK, object->OnConstruct());

    void* answer = reinterpret_cast<void*> (0x10);
    // An unknown interface id fails and sets the output pointer to null. A null output pointer
    // fails without adding a reference.
    EXPECT_EQ (int32_t (0x80000004u), object->QueryInterface (acf::IID_TransportV1, &answer));
    EXPECT_EQ (nullptr, answer);
    EXPECT_EQ (-20044, object->QueryInterface (acf::IID_IACFUnknown, nullptr));
    EXPECT_EQ (0, object->GetRefCount());

    ASSERT_EQ (ACF_OK, object->QueryInterface (acf::IID_IACFUnknown, &answer));
    EXPECT_EQ (object->GetOuterUnknown(), answer);
    EXPECT_EQ (1, object->GetRefCount());

    EXPECT_EQ (2u, static_cast<IACFUnknown*> (answer)->AddRef());
    EXPECT_EQ (1u, object->Release());
    EXPECT_EQ (0, finals);
    // The last release runs OnFinalRelease and then destroys the object.
    EXPECT_EQ (0u, static_cast<IACFUnknown*> (answer)->Release());
    EXPECT_EQ (1, finals);
    EXPECT_TRUE (destroyed);
}

TEST (AaxObjects, TheModuleUnloadsOnlyWhenEveryObjectIsGone)
{
    // The count must start at 0, so no earlier test may leave an object alive.
    EXPECT_EQ (0, ACFCanUnloadNow (nullptr));
    int finals = 0;
    bool firstGone = false, secondGone = false;
    auto* first = new PluginObject (finals, firstGone);
    auto* second = new PluginObject (finals, secondGone);
    first->AddRef();
    second->AddRef();
    // Each referenced object counts once, and the count falls by one with each release back to 0.
    EXPECT_EQ (2, ACFCanUnloadNow (nullptr));

    first->Release();
    EXPECT_EQ (1, ACFCanUnloadNow (nullptr));
    second->Release();
    EXPECT_EQ (0, ACFCanUnloadNow (nullptr));
    EXPECT_EQ (2, finals);
}
}
