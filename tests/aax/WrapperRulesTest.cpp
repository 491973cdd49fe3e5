/*
 * Checks the wrapper classes against a scripted HostEnvironment that records every call, can
 * withhold interfaces by identifier, and lets a test script the answer of a host object's slot.
 * Each test builds a fresh environment, withholds what a case needs absent before the wrapper is
 * built, drives the wrapper, and then inspects the recorded calls, the host objects created, the
 * traces and the reference balance. ManualRegistration and ControllerHost bundle the setups that
 * several tests share.
 */
#include "HostSession.h"
#include "aax/AAX_VCollection.h"
#include "aax/AAX_VComponentDescriptor.h"
#include "aax/AAX_VController.h"
#include "aax/AAX_VDescriptionHost.h"
#include "aax/AAX_VEffectDescriptor.h"
#include "aax/AAX_VPropertyMap.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using aaxhost::HostEnvironment;
using aaxhost::Argument;
using aaxtest::HostSession;

// Distinct non-null addresses that the tests only store and compare; nothing dereferences them.
const void* const pointerA = reinterpret_cast<const void*> (0xa0);
const void* const pointerB = reinterpret_cast<const void*> (0xb0);

// Counts the AddProperty calls that reached the host, which tells forwarded properties from ones
// the wrapper refused.
int addPropertyCalls (const HostEnvironment& host) { return int (host.callsTo ("AddProperty").size()); }

TEST (AaxPropertyMap, StemFormatsNeedADescriptionHostBeyondLayout12)
{
    struct Case { uint32_t property; uint32_t value; bool descriptionHost; AAX_Result answer; };
    // Each value puts its number in the upper 16 bits. On properties 51 and 52, 13 and 0xFFFE are
    // refused without a description host, while 12, 0xFFFF and 0xFF9C pass. With a description
    // host, 13 passes, and property 50 accepts 13 either way.
    const Case cases[] = {
        { 51, 13u << 16, false, -20039 },
        { 52, 0xFFFEu << 16, false, -20039 },
        { 51, 12u << 16, false, 0 },
        { 52, 0xFFFF0000u, false, 0 },
        { 51, 0xFF9C0000u, false, 0 },
        { 51, 13u << 16, true, 0 },
        { 50, 13u << 16, false, 0 },
    };
    for (const auto& c : cases)
    {
        HostEnvironment host;
        // Each case gets its own environment, so a withheld interface or a recorded call cannot
        // carry over into the next case.
        if (! c.descriptionHost)
            host.withhold (acf::IID_DescriptionHostV1);
        std::unique_ptr<AAX_VPropertyMap> map (AAX_VPropertyMap::Create (host.host().unknown()));
        EXPECT_EQ (c.answer, map->AddProperty (c.property, int32_t (c.value))) << c.property << " " << std::hex << c.value;
        // A refused property must not reach the host at all: exactly one host AddProperty on
        // success and none on refusal.
        EXPECT_EQ (c.answer == 0 ? 1 : 0, addPropertyCalls (host));
    }
}

TEST (AaxPropertyMap, ProcessProcPointersAreKeptLocallyWithoutTheThirdVersion)
{
    HostEnvironment host;
    host.withhold (acf::IID_PropertyMapV3);
    std::unique_ptr<AAX_VPropertyMap> map (AAX_VPropertyMap::Create (host.host().unknown()));

    // Without the third version, pointers are kept in the wrapper only for some properties: 36 and
    // 42 succeed, while 43 and 35 are refused with the same code.
    EXPECT_EQ (0, map->AddPointer (36, pointerA));
    EXPECT_EQ (0, map->AddPointer (42, "file.dll"));
    EXPECT_EQ (-20009, map->AddPointer (43, pointerB));
    EXPECT_EQ (-20009, map->AddPointer (35, pointerB));

    const void* found = nullptr;
    // Lookup answers 1 and fills the output for a stored property. It answers 0 for an unknown
    // property and 0 when no output is given.
    EXPECT_EQ (1, map->GetPointer (36, &found));
    EXPECT_EQ (pointerA, found);
    EXPECT_EQ (0, map->GetPointer (37, &found));
    EXPECT_EQ (0, map->GetPointer (36, nullptr));
    // No pointer was forwarded, which shows that they live only in the wrapper.
    EXPECT_TRUE (host.callsTo ("AddPointer").empty());

    // With the third version the host keeps them.
    HostEnvironment full;
    std::unique_ptr<AAX_VPropertyMap> hostMap (AAX_VPropertyMap::Create (full.host().unknown()));
    // Property 43, refused locally above, is accepted here and forwarded exactly once, and reading
    // it back returns the same pointer.
    EXPECT_EQ (0, hostMap->AddPointer (43, pointerB));
    EXPECT_EQ (1, hostMap->GetPointer (43, &found));
    EXPECT_EQ (pointerB, found);
    EXPECT_EQ (1u, full.callsTo ("AddPointer").size());
}

TEST (AaxPropertyMap, WithoutAFactoryThereIsNoMap)
{
    HostEnvironment host;
    host.withhold (acf::IID_IACFClassFactory);
    // Without the factory interface no map can be made, so the collection's NewPropertyMap also
    // yields null, and SetProperties with a null map fails.
    EXPECT_EQ (nullptr, AAX_VPropertyMap::Create (host.host().unknown()));

    AAX_VCollection collection (host.host().unknown());
    EXPECT_EQ (nullptr, collection.NewPropertyMap());
    EXPECT_EQ (-20004, collection.SetProperties (nullptr));
}

TEST (AaxComponentDescriptor, DuplicateCopiesProperties10To401)
{
    HostEnvironment host;
    AAX_VComponentDescriptor component (host.host().unknown());
    AAX_IPropertyMap* source = component.NewPropertyMap();
    // The properties just outside the copied range (9 and 402) and inside it (10, 54 and 401) each
    // store twice their number, so a copied value also shows it came from the right key.
    for (uint32_t property : { 9u, 10u, 54u, 401u, 402u })
        source->AddProperty (property, int32_t (property) * 2);
    source->AddPointer (36, pointerA);

    AAX_IPropertyMap* copy = component.DuplicatePropertyMap (source);
    ASSERT_NE (nullptr, copy);
    ASSERT_NE (source, copy);
    for (uint32_t property : { 9u, 10u, 54u, 401u, 402u })
    {
        int32_t value = 0;
        // The range is inclusive at both ends: 10 and 401 are copied, 9 and 402 are not.
        const bool copied = property >= 10 && property <= 401;
        EXPECT_EQ (copied ? 1 : 0, copy->GetProperty (property, &value)) << property;
        if (copied)
        {
            EXPECT_EQ (int32_t (property) * 2, value);
        }
    }
    // Pointer properties are duplicated along with the numbers.
    const void* pointer = nullptr;
    EXPECT_EQ (1, copy->GetPointer (36, &pointer));
    EXPECT_EQ (pointerA, pointer);
}

/** A component descriptor on a host without its third version, so process
    procedures are registered one by one; the host numbers them from 11. */
struct ManualRegistration
{
    HostSession session;
    std::unique_ptr<AAX_VComponentDescriptor> component;
    AAX_IPropertyMap* map = nullptr;
    aaxhost::ComponentDescriptor* hostComponent = nullptr;

    // The third component descriptor version is always withheld, and the third property map
    // version only on request; both are withheld before the wrapper is built.
    explicit ManualRegistration (bool thirdPropertyMap = true)
    {
        session.environment.withhold (acf::IID_ComponentDescriptorV3);
        if (! thirdPropertyMap)
            session.environment.withhold (acf::IID_PropertyMapV3);
        component = std::make_unique<AAX_VComponentDescriptor> (session.host());
        map = component->NewPropertyMap();
        // The host object behind the wrapper is the first ComponentDescriptor the environment
        // created; its slots 16 and 17 are scripted below.
        hostComponent = static_cast<aaxhost::ComponentDescriptor*> (session.environment.objectsOf ("ComponentDescriptor").front());
        // The counter is shared through a shared_ptr, so both slots draw from one sequence: the
        // first registration gets 11, the next 12, whichever slot is called.
        auto next = std::make_shared<int32_t> (11);
        auto registration = [next] (const std::vector<Argument>& arguments) -> int64_t
        {
            *static_cast<int32_t*> (const_cast<void*> (arguments.back().pointer)) = (*next)++;
            return 0;
        };
        hostComponent->answer (16, registration);
        hostComponent->answer (17, registration);
    }

    // Keeps only the text of each trace, so a case can compare against a plain vector of strings.
    std::vector<std::string> traces() const
    {
        std::vector<std::string> texts;
        for (const auto& line : session.traces())
            texts.push_back (line.text);
        return texts;
    }
};

TEST (AaxComponentDescriptor, ManualRegistrationListsTheProcedures)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> flags;
        std::vector<uint32_t> pointers;
        int32_t maxCount;
        AAX_Result answer;
        std::vector<int32_t> identifiers;
        std::vector<std::string> traces;
    };
    // Prefix of the trace left when an enabled kind lacks one of its values; each case appends the
    // property name.
    const std::string missing = "AAX_VComponentDescriptor.cpp: ManuallyAddProcessProcs() - no value found for ";
    // Every successful list ends with a zero after the identifiers handed out. Flag 13 with room 2
    // gives 11 then 0; flags 13 and 15 with room 3 give 11, 12 and 0; no flag gives just 0. Flag
    // 14 with room 1 is refused. A missing value still registers but leaves one trace for each
    // missing name.
    const Case cases[] = {
        { "native", { 13 }, { 36, 37, 38 }, 2, 0, { 11, 0 }, {} },
        { "native, no room for the end", { 14 }, { 36 }, 1, -20046, {}, {} },
        { "native without its procedure", { 13 }, {}, 4, 0, { 11, 0 }, { missing + "AAX_eProperty_NativeProcessProc" } },
        { "second kind without names", { 15 }, { 41 }, 4, 0, { 11, 0 },
          { missing + "AAX_eProperty_TIDLLFileName", missing + "AAX_eProperty_TIProcessProc" } },
        { "both kinds", { 13, 15 }, { 36, 39, 40 }, 3, 0, { 11, 12, 0 }, {} },
        { "nothing to register", {}, {}, 1, 0, { 0 }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ManualRegistration registration;
        for (uint32_t flag : c.flags)
            registration.map->AddProperty (flag, 1);
        for (uint32_t property : c.pointers)
            registration.map->AddPointer (property, reinterpret_cast<const void*> (uintptr_t (property) << 4));

        // The array is larger than any case needs; after the call, only the prefix that matches
        // the expected length is compared.
        std::vector<int32_t> identifiers (8, -1);
        EXPECT_EQ (c.answer, registration.component->AddProcessProc (registration.map, identifiers.data(), c.maxCount));
        if (c.answer == 0)
        {
            identifiers.resize (c.identifiers.size());
            EXPECT_EQ (c.identifiers, identifiers);
        }
        EXPECT_EQ (c.traces, registration.traces());
    }
}

TEST (AaxComponentDescriptor, NativeRegistrationGetsTheMapWithoutTheBufferLength)
{
    ManualRegistration registration;
    registration.map->AddProperty (13, 1);
    registration.map->AddProperty (54, 256);
    registration.map->AddPointer (36, pointerA);
    int32_t identifiers[2] = {};
    ASSERT_EQ (0, registration.component->AddProcessProc (registration.map, identifiers, 2));

    // The native slot is called once, with the pointer stored under property 36 and a map other
    // than the caller's.
    const auto calls = registration.session.environment.callsTo ("AddProcessProc_Native");
    ASSERT_EQ (1u, calls.size());
    EXPECT_EQ (pointerA, calls[0]->arguments[0].pointer);
    const auto* given = static_cast<const IACFUnknown*> (calls[0]->arguments[1].pointer);
    EXPECT_NE (registration.map->HostInterface(), given);

    // Two host maps exist. The caller's map, at index 0, still holds 54. The duplicate handed to
    // the host, at index 1, kept flag 13 but dropped 54.
    auto maps = registration.session.environment.objectsOf ("PropertyMap");
    ASSERT_EQ (2u, maps.size());
    auto* duplicate = static_cast<aaxhost::PropertyMap*> (maps[1]);
    EXPECT_EQ (given, duplicate->unknown());
    EXPECT_EQ (0u, duplicate->numbers.count (54));
    EXPECT_EQ (1u, duplicate->numbers.count (13));
    EXPECT_EQ (1u, static_cast<aaxhost::PropertyMap*> (maps[0])->numbers.count (54));
    EXPECT_TRUE (registration.session.assertions().empty());
}

TEST (AaxComponentDescriptor, AFailedRegistrationIsAnsweredAtOnce)
{
    ManualRegistration registration;
    // Slot 16 now fails, replacing the counting answer set in the constructor.
    registration.hostComponent->answer (16, [] (const auto&) -> int64_t { return -20004; });
    registration.map->AddProperty (13, 1);
    registration.map->AddProperty (15, 1);
    int32_t identifiers[4] = { 9, 9, 9, 9 };
    EXPECT_EQ (-20004, registration.component->AddProcessProc (registration.map, identifiers, 4));
    // The failure is returned as it came, leaves the caller's array untouched, and stops before
    // the second kind is registered.
    EXPECT_EQ (9, identifiers[0]);
    EXPECT_TRUE (registration.session.environment.callsTo ("AddProcessProc_TI").empty());
}

TEST (AaxComponentDescriptor, TheThirdVersionRegistersEverythingItself)
{
    HostEnvironment host;
    AAX_VComponentDescriptor component (host.host().unknown());
    AAX_IPropertyMap* map = component.NewPropertyMap();
    int32_t identifiers[2] = {};
    EXPECT_EQ (0, component.AddProcessProc (map, identifiers, 2));
    const auto calls = host.callsTo ("AddProcessProc");
    ASSERT_EQ (1u, calls.size());
    // With the third version, the whole map goes to a single host call: its host interface comes
    // first, and the room for identifiers is the third argument.
    EXPECT_EQ (map->HostInterface(), calls[0]->arguments[0].pointer);
    EXPECT_EQ ("2", calls[0]->arguments[2].text);

    HostEnvironment bare;
    bare.withhold (acf::IID_ComponentDescriptorV1);
    AAX_VComponentDescriptor missing (bare.host().unknown());
    // Without even the first version, the call fails before the null map matters.
    EXPECT_EQ (-20004, missing.AddProcessProc (nullptr, identifiers, 2));
}

/** A controller whose host object also answers the class factory and the
    page-table providers. */
struct ControllerHost
{
    HostEnvironment host;
    // Both host objects are made by the environment, so its call log and reference balance cover
    // them.
    aaxhost::Controller& controller = host.make<aaxhost::Controller>();
    aaxhost::PageTableProvider& provider = host.make<aaxhost::PageTableProvider>();

    explicit ControllerHost (bool withProviders)
    {
        // The controller also answers the factory identifier with the environment's ClassFactory
        // object, so the wrapper can create instances through it.
        controller.alsoAnswer (acf::IID_IACFClassFactory, *host.objectsOf ("ClassFactory").front());
        if (withProviders)
        {
            controller.alsoAnswer (acf::IID_PageTableProviderV1, provider);
            controller.alsoAnswer (acf::IID_PageTableProviderV2, provider);
        }
    }
};

TEST (AaxController, PageTablesComeFromTheProviders)
{
    using Request = AAX_IPageTable* (AAX_VController::*) (uint32_t, int32_t);
    struct Case { Request request; int providerSlot; };
    // Each of the four requests must reach its own provider slot, 3 to 6 in order.
    const Case cases[] = { { &AAX_VController::PageTableRequest1, 3 }, { &AAX_VController::PageTableRequest2, 4 },
                           { &AAX_VController::PageTableRequest3, 5 }, { &AAX_VController::PageTableRequest4, 6 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.providerSlot);
        for (const bool providerSucceeds : { true, false })
        {
            ControllerHost host (true);
            // The provider's slot for this request succeeds or fails, and a table is returned only
            // on success.
            host.provider.answer (c.providerSlot, [providerSucceeds] (const auto&) -> int64_t { return providerSucceeds ? 0 : -1; });
            {
                AAX_VController controller (host.controller.unknown());
                std::unique_ptr<AAX_IPageTable> table ((controller.*c.request) (7, 16));
                EXPECT_EQ (providerSucceeds, table != nullptr);

                // Exactly one instance is created in either outcome, with fixed identifiers in
                // arguments 1 and 2.
                const auto created = host.host.callsTo ("CreateInstance");
                ASSERT_EQ (1u, created.size());
                EXPECT_EQ ("DBC22879-A24E-4AC6-9721-938B72D8E81B", created[0]->arguments[1].text);
                EXPECT_EQ ("D0F25D1B-9C5B-4D2E-8F1F-45BC934732F7", created[0]->arguments[2].text);
                // The host log holds only the creation and then the provider call, which gets the
                // two request numbers in order and a non-null output.
                ASSERT_EQ (2u, host.host.calls.size());
                EXPECT_EQ (c.providerSlot, host.host.calls[1].slot);
                EXPECT_EQ ("7", host.host.calls[1].arguments[0].text);
                EXPECT_EQ ("16", host.host.calls[1].arguments[1].text);
                EXPECT_NE (nullptr, host.host.calls[1].arguments[2].pointer);
            }
            // Leaving the inner scope destroys the table and the wrapper, and every reference
            // taken must be released whether the provider succeeded or not.
            EXPECT_TRUE (host.host.unbalancedObjects().empty());
        }
    }

    // Without the provider interfaces, requests return null and nothing is recorded, not even an
    // instance creation.
    ControllerHost bare (false);
    AAX_VController controller (bare.controller.unknown());
    EXPECT_EQ (nullptr, controller.PageTableRequest1 (0, 0));
    EXPECT_EQ (nullptr, controller.PageTableRequest4 (0, 0));
    EXPECT_TRUE (bare.host.calls.empty());
}

TEST (AaxDescriptionHost, FeaturesBelongToTheCaller)
{
    HostEnvironment host;
    auto* description = static_cast<aaxhost::DescriptionHost*> (host.objectsOf ("DescriptionHost").front());
    auto wrapper = std::make_unique<AAX_VDescriptionHost> (host.host().unknown());

    // Rejected, or answered without an object: no feature.
    EXPECT_EQ (nullptr, wrapper->QueryFeature (acf::IID_TransportV1));
    description->answer (3, [] (const auto&) -> int64_t { return -1; });
    EXPECT_EQ (nullptr, wrapper->QueryFeature (acf::IID_TransportV1));

    auto& info = host.make<aaxhost::FeatureInfo>();
    auto& properties = host.make<aaxhost::PropertyMap>();
    properties.numbers[20] = 5;
    // Slot 3 writes the FeatureInfo through its second argument and adds a reference for the
    // caller, as an out parameter must.
    description->answer (3, [&info] (const std::vector<Argument>& arguments) -> int64_t
    {
        auto** output = static_cast<IACFUnknown**> (const_cast<void*> (arguments[1].pointer));
        *output = info.unknown();
        info.unknown()->AddRef();
        return 0;
    });
    // The feature's slot 4 hands out the property map the same way, through its first argument.
    info.answer (4, [&properties] (const std::vector<Argument>& arguments) -> int64_t
    {
        auto** output = static_cast<IACFUnknown**> (const_cast<void*> (arguments[0].pointer));
        *output = properties.unknown();
        properties.unknown()->AddRef();
        return 0;
    });
    {
        // The test owns both the feature and its map through unique_ptr; destroying them must
        // release what they hold on the host.
        std::unique_ptr<AAX_IFeatureInfo> feature (wrapper->QueryFeature (acf::IID_TransportV2));
        ASSERT_NE (nullptr, feature);
        EXPECT_EQ (acf::IID_TransportV2, feature->FeatureId());
        std::unique_ptr<AAX_IPropertyMap> map (feature->FeatureProperties());
        ASSERT_NE (nullptr, map);
        int32_t value = 0;
        EXPECT_EQ (1, map->GetProperty (20, &value));
        EXPECT_EQ (5, value);
    }
    wrapper.reset();
    // Once the wrapper is gone too, no host object may keep an unbalanced reference.
    EXPECT_EQ (std::vector<std::string> {}, host.unbalancedObjects());

    host.withhold (acf::IID_DescriptionHostV1);
    EXPECT_EQ (nullptr, AAX_VDescriptionHost (host.host().unknown()).QueryFeature (acf::IID_TransportV1));
}

TEST (AaxCollection, OwnsWhatItMakes)
{
    HostEnvironment host;
    {
        AAX_VCollection collection (host.host().unknown());
        AAX_IEffectDescriptor* first = collection.NewDescriptor();
        AAX_IEffectDescriptor* second = collection.NewDescriptor();
        EXPECT_NE (first, second);
        EXPECT_NE (nullptr, first->NewComponentDescriptor());
        EXPECT_NE (nullptr, first->NewPropertyMap());
        EXPECT_NE (nullptr, collection.NewPropertyMap());
        EXPECT_EQ (2u, host.objectsOf ("EffectDescriptor").size());
        EXPECT_NE (nullptr, collection.DescriptionHost());
        EXPECT_NE (nullptr, collection.HostDefinition());
        // AddEffect fails here, and the objects made above are still held while the collection
        // lives.
        EXPECT_EQ (-20004, collection.AddEffect ("com.Mirsk.Talvora", first));
        EXPECT_FALSE (host.unbalancedObjects().empty());
    }
    // Destroying the collection releases everything that it and its descriptors made.
    EXPECT_EQ (std::vector<std::string> {}, host.unbalancedObjects());

    host.withhold (acf::IID_DescriptionHostV1);
    host.withhold (acf::IID_IACFHostDefinition);
    AAX_VCollection bare (host.host().unknown());
    EXPECT_EQ (nullptr, bare.DescriptionHost());
    // Both the non-const and the const DescriptionHost give null once the interface is withheld.
    EXPECT_EQ (nullptr, static_cast<const AAX_VCollection&> (bare).DescriptionHost());
    EXPECT_EQ (nullptr, bare.HostDefinition());
}
}
