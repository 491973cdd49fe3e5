/*
 * Tests the packet dispatcher and parameter registry that a test effect builds on, against a
 * recorded or quiet host. The registry checks are about unique identifiers and about who owns a
 * parameter once Add answers. The dispatcher checks drive GenerateCoefficients, which walks the
 * registered packets, posts each dirty one through the host and cleans it. The host's onPost hook
 * lets a test fail a post, call back into the dispatcher, or start another thread while the walk
 * holds the dispatcher's mutex. The last test counts heap allocations during dispatch under a
 * realtime guard.
 */
#include "TestEffect.h"
#include "aax/AAX_CPacketDispatcher.h"
#include "aax/AAX_CParameterRegistry.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <tuple>

namespace
{
using aaxtest::RecordedHost;
using aaxtest::TestEffect;
using Handler = AAX_CPacketHandler<AAX_CPacketDispatcher>;

// Returns a raw owning pointer: the registry owns it once Add answers true, and the caller keeps
// it when Add answers false.
AAX_IParameter* makeFloat (const char* identifier)
{
    return new AAX_CParameter<float> (identifier, AAX_CString (identifier), 0.25f, AAX_CLinearTaperDelegate<float, 0> (0.0f, 1.0f),
                                      AAX_CNumberDisplayDelegate<float, 3, 0>(), true);
}

TEST (AaxParameterRegistry, KeepsTheFirstOfEachIdentifier)
{
    AAX_CParameterRegistry registry;
    // `first` is handed to the registry, but `duplicate` sits in a unique_ptr because its Add is
    // refused and the test must still free it.
    auto* first = makeFloat ("a");
    std::unique_ptr<AAX_IParameter> duplicate (makeFloat ("a"));

    EXPECT_TRUE (registry.Add (first));
    // Passed straight in, so the registry is left to own and free it.
    EXPECT_TRUE (registry.Add (makeFloat ("b")));
    EXPECT_FALSE (registry.Add (duplicate.get())) << "a refused parameter stays the caller's";
    EXPECT_FALSE (registry.Add (nullptr));

    // Only "a" and "b" count, because the duplicate "a" and the null were both refused.
    EXPECT_EQ (registry.Count(), 2);
    EXPECT_EQ (registry.Find ("a"), first);
    EXPECT_EQ (registry.Find (nullptr), nullptr);
    EXPECT_EQ (registry.Find ("c"), nullptr);
    // Indices follow the order of adding, so "a" is at 0 and "b" is at 1.
    EXPECT_EQ (registry.IndexOf ("b"), 1);
    EXPECT_EQ (registry.IndexOf ("c"), -1);
    EXPECT_EQ (registry.IndexOf (nullptr), -1);
    // Index 2 equals Count, so it is out of range and answers null rather than failing.
    EXPECT_EQ (registry.Parameter (2), nullptr);

    // After RemoveAll, lookups of earlier identifiers answer null.
    registry.RemoveAll();
    EXPECT_EQ (registry.Count(), 0);
    EXPECT_EQ (registry.Find ("a"), nullptr);
}

// The host is declared after the effect because it takes the effect's address. The destructor body
// calls Uninitialize while both members still exist.
struct InitializedEffect
{
    TestEffect effect;
    RecordedHost host { &effect };

    InitializedEffect() { EXPECT_EQ (effect.Initialize (host.unknown()), AAX_SUCCESS); }
    ~InitializedEffect() { effect.Uninitialize(); }
};

TEST (AaxPacketDispatcher, PostsEachDirtyPacketOnce)
{
    InitializedEffect fixture;
    auto& effect = fixture.effect;

    // Packets registered during initialization start dirty, so the first walk posts the bypass
    // packet without any SetDirty.
    EXPECT_EQ (effect.GenerateCoefficients(), AAX_SUCCESS);
    EXPECT_EQ (fixture.host.posts(), (std::vector<std::string> { "3:4:0 0 0 0" }));

    EXPECT_EQ (effect.GenerateCoefficients(), AAX_SUCCESS);
    EXPECT_EQ (fixture.host.posts().size(), 1u) << "nothing is dirty";

    // Marking an identifier that has no packet does nothing, so the next walk posts nothing.
    effect.packetDispatcher.SetDirty ("7"); // no packet under this identifier
    EXPECT_EQ (effect.GenerateCoefficients(), AAX_SUCCESS);
    EXPECT_EQ (fixture.host.posts().size(), 1u);

    // Setting the bypass marks its packet dirty, and the posted bytes change from "0 0 0 0" to "1
    // 0 0 0".
    EXPECT_EQ (effect.SetParameterNormalizedValue ("MasterBypassID", 1.0), AAX_SUCCESS); // confirmed by the host
    EXPECT_EQ (effect.GenerateCoefficients(), AAX_SUCCESS);
    EXPECT_EQ (fixture.host.posts().back(), "3:4:1 0 0 0");
}

TEST (AaxPacketDispatcher, AnswersTheLastPostAndSkipsFailedHandlers)
{
    InitializedEffect fixture;
    auto& dispatcher = fixture.effect.packetDispatcher;
    // A handler with a null generator cannot produce a packet, so its field is never posted.
    dispatcher.RegisterPacket ("8", 5, Handler (&dispatcher, Handler::PacketGenerator (nullptr)));
    dispatcher.RegisterPacket ("9", 6, Handler (&dispatcher, &AAX_CPacketDispatcher::GenerateSingleValuePacket));
    // No parameter is named "nothing", so this generator fails with AAX_ERROR_NULL_OBJECT.
    dispatcher.RegisterPacket ("nothing", 7, Handler (&dispatcher, &AAX_CPacketDispatcher::GenerateSingleValuePacket));
    // Two identifiers feeding one packet: generated and posted once per walk.
    dispatcher.RegisterPacket ("7", 6, Handler (&dispatcher, &AAX_CPacketDispatcher::GenerateSingleValuePacket));
    // Fails every post to field 3, which is the bypass field, with -20021 and lets the other posts
    // succeed.
    fixture.host.onPost = ([] (const std::vector<aaxhost::Argument>& arguments) -> int64_t
    {
        return arguments[0].integer == 3 ? -20021 : 0;
    });

    // GenerateCoefficients answers the result of the last post made. "nothing" posts nothing, so
    // the bypass is last and its failure is returned.
    EXPECT_EQ (fixture.effect.GenerateCoefficients(), -20021) << "identifier order: the bypass is posted last";
    EXPECT_EQ (fixture.host.posts(), (std::vector<std::string> { "6:4:0 0 0 0", "3:4:0 0 0 0" }))
        << "\"7\" posts field 6 first, \"9\" finds it clean; \"8\" and \"nothing\" fail and post nothing";

    // The bypass packet is not posted again even though its post failed, and re-marking the failed
    // handlers still posts nothing, so the count stays at 2.
    dispatcher.SetDirty ("8");
    dispatcher.SetDirty ("nothing");
    EXPECT_EQ (fixture.effect.GenerateCoefficients(), AAX_SUCCESS);
    EXPECT_EQ (fixture.host.posts().size(), 2u) << "failed handlers leave their packets clean";

    // Calls the generator directly to inspect the packet it fills.
    AAX_CPacket packet (0);
    EXPECT_EQ (dispatcher.GenerateSingleValuePacket ("nothing", packet), AAX_ERROR_NULL_OBJECT);
    ASSERT_EQ (dispatcher.GenerateSingleValuePacket ("7", packet), AAX_SUCCESS);
    float value = -1.0f;
    // The packet holds one 4-byte float, so it is copied out with memcpy to read the value of
    // parameter "7".
    std::memcpy (&value, packet.data, 4);
    EXPECT_EQ (packet.size, 4u);
    EXPECT_EQ (value, 0.0f);
}

TEST (AaxPacketDispatcher, TheOwnerReentersWithoutBlocking)
{
    InitializedEffect fixture;
    auto& dispatcher = fixture.effect.packetDispatcher;
    bool heldDuringPost = false;
    // Runs on the dispatching thread while the walk holds the mutex. The nested SetDirty must
    // succeed without deadlock and leave the lock held.
    fixture.host.onPost = ([&] (const std::vector<aaxhost::Argument>&) -> int64_t
    {
        EXPECT_EQ (dispatcher.SetDirty ("MasterBypassID"), AAX_SUCCESS);
        heldDuringPost = dispatcher.Mutex()->IsOwnedByCurrentThread();
        return 0;
    });

    EXPECT_EQ (fixture.effect.GenerateCoefficients(), AAX_SUCCESS);
    EXPECT_TRUE (heldDuringPost) << "the nested SetDirty must not release the lock";
    // The walk releases the mutex once it returns.
    EXPECT_FALSE (dispatcher.Mutex()->IsOwnedByCurrentThread());
}

// Only the first post starts the other thread. `started` keeps the second walk's post from
// starting another one.
TEST (AaxPacketDispatcher, AnotherThreadWaitsForTheDispatch)
{
    InitializedEffect fixture;
    auto& dispatcher = fixture.effect.packetDispatcher;
    std::atomic<bool> otherDone { false };
    bool otherDoneDuringPost = true;
    std::thread other;
    bool started = false;

    fixture.host.onPost = ([&] (const std::vector<aaxhost::Argument>&) -> int64_t
    {
        if (started)
            return 0;
        started = true;
        // The other thread blocks in SetDirty until the walk releases the mutex, so `otherDone`
        // cannot yet be true when it is read just below.
        other = std::thread ([&] { dispatcher.SetDirty ("MasterBypassID"); otherDone = true; });
        otherDoneDuringPost = otherDone.load();
        return 0;
    });

    EXPECT_EQ (fixture.effect.GenerateCoefficients(), AAX_SUCCESS);
    // The join must come after the walk, because the other thread can only finish once the lock is
    // free.
    other.join();
    EXPECT_FALSE (otherDoneDuringPost);

    // The other thread's mark came after the walk had cleaned the packet.
    EXPECT_EQ (fixture.effect.GenerateCoefficients(), AAX_SUCCESS);
    // One post for each walk: the second walk posts the bypass again because of the other thread's
    // mark.
    EXPECT_EQ (fixture.host.posts().size(), 2u);
}

/** A host controller that records posts without allocating. */
class QuietController final : public IACFControllerV1
{
public:
    // Answers only the controller interface and nulls the output for any other.
    ACFRESULT QueryInterface (const acfUID& iid, void** object) override
    {
        if (iid == acf::IID_ControllerV1)
        {
            *object = static_cast<IACFControllerV1*> (this);
            return ACF_OK;
        }
        *object = nullptr;
        return ACF_E_NOINTERFACE;
    }
    // The controller lives on the stack, so reference counts are fixed and never free it.
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }

// Expands each controller slot into an override that forwards its arguments to onCall as a tuple
// of references, with no copy or allocation.
#define QUIET_SLOT(slot, answerType, name, parameters, arguments) \
    answerType name parameters override { return onCall (slot, std::forward_as_tuple arguments); }
    // ACF_CONTROLLER_V1_SLOTS applies QUIET_SLOT to every slot, so each controller call is routed
    // to onCall.
    ACF_CONTROLLER_V1_SLOTS (QUIET_SLOT)
#undef QUIET_SLOT

    int posts = 0;
    int32_t lastValue = -1;

private:
    // Records calls to the slot numbered 12. Every call answers ACF_OK.
    template <typename Arguments>
    ACFRESULT onCall (int slot, const Arguments& arguments)
    {
        // Only slots taking three arguments can be the post, so other tuples skip the check at
        // compile time.
        if constexpr (std::tuple_size_v<Arguments> == 3)
            if (slot == 12)
            {
                ++posts;
                // Copies the first four posted bytes, taken from the second argument, into
                // lastValue without assuming alignment.
                std::memcpy (&lastValue, std::get<1> (arguments), sizeof (lastValue));
            }
        return ACF_OK;
    }
};

// The bypass is set to 1 before the guard, so the first walk posts value 1 and the re-marked
// second walk posts it again, for 2 posts.
TEST (AaxPacketDispatcher, DispatchAllocatesNothing)
{
    QuietController controller;
    TestEffect effect;
    ASSERT_EQ (effect.Initialize (&controller), AAX_SUCCESS);
    effect.UpdateParameterNormalizedValue ("MasterBypassID", 1.0, 0);

    int allocations = -1;
    {
        // The guard counts heap allocations made within its scope.
        talvora::test::RealtimeGuard guard;
        effect.GenerateCoefficients();
        effect.packetDispatcher.SetDirty ("MasterBypassID");
        effect.GenerateCoefficients();
        // Read inside the scope, before the guard is destroyed.
        allocations = guard.getAllocations();
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (controller.posts, 2);
    EXPECT_EQ (controller.lastValue, 1);
    effect.Uninitialize();
}
}
