#pragma once

#include "aax/host/HostInterfaces.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

/*  A stand-in AAX host: recording objects for every host interface and
    version, made from the same slot tables the plug-in is built against.
    Every call is logged as (interface, version, slot, operation, arguments);
    every object counts its references; any interface version can be
    withheld; the class factory can fail a class or answer its own query with
    success and a null object.                                               */
namespace aaxhost
{
/** One argument as the host received it. */
struct Argument
{
    std::string text;          // how the log shows it
    const void* pointer = nullptr;
    int64_t integer = 0;
    double real = 0.0;
};

struct Call
{
    std::string object;        // the interface family, e.g. "Transport"
    int version = 0;
    int slot = 0;
    std::string operation;
    std::vector<Argument> arguments;

    /** "Transport.v2[13] Slot13(ptr:0x10)" */
    std::string describe() const;
};

class HostEnvironment;

/** The part every recording object shares: reference count, identity,
    interface versions and the hooks that answer its slots. */
class RecordingState
{
public:
    using Hook = std::function<int64_t (const std::vector<Argument>&)>;

    RecordingState (HostEnvironment& environment, std::string family,
                    std::vector<std::pair<acfUID, int>> versions, std::vector<int> firstSlotOfVersion);
    virtual ~RecordingState() = default;

    /** The answer of slot's operation from now on (default 0 / null / false). */
    void answer (int slot, Hook hook) { hooks[slot] = std::move (hook); }

    /** Queries for iid are answered by another object. */
    void alsoAnswer (const acfUID& iid, RecordingState& other) { otherObjects.emplace_back (iid, &other); }

    int32_t references() const { return referenceCount; }
    const std::string& family() const { return familyName; }
    IACFUnknown* unknown() { return asUnknown(); }

protected:
    virtual IACFUnknown* asUnknown() = 0;

    ACFRESULT query (const acfUID& iid, void** object);
    uint32_t addRef() { return uint32_t (++referenceCount); }
    uint32_t release() { return uint32_t (--referenceCount); }
    int64_t called (int slot, const char* operation, std::vector<Argument> arguments);

    HostEnvironment& environment;

private:
    int versionOf (int slot) const;

    std::string familyName;
    std::vector<std::pair<acfUID, int>> versions;
    std::vector<int> firstSlots;
    std::map<int, Hook> hooks;
    std::vector<std::pair<acfUID, RecordingState*>> otherObjects;
    int32_t referenceCount = 1; // the environment's own reference
};

Argument toArgument (int32_t value);
Argument toArgument (uint32_t value);
Argument toArgument (double value);
Argument toArgument (const char* text);
Argument toArgument (const acfUID& uid);
Argument toArgument (const void* pointer);

template <typename Answer>
Answer fromHook (int64_t value)
{
    if constexpr (std::is_pointer_v<Answer>)
        return reinterpret_cast<Answer> (intptr_t (value));
    else
        return Answer (value);
}

template <typename Tuple>
std::vector<Argument> toArguments (const Tuple& values)
{
    return std::apply ([] (const auto&... value) { return std::vector<Argument> { toArgument (value)... }; }, values);
}

#define AAXHOST_RECORD_SLOT(slot, answerType, name, parameters, arguments) \
    answerType name parameters override                                    \
    {                                                                      \
        return fromHook<answerType> (called (slot, #name, toArguments (std::forward_as_tuple arguments))); \
    }

#define AAXHOST_SLOT_TABLES_1(top, t1) t1 (AAXHOST_RECORD_SLOT)
#define AAXHOST_SLOT_TABLES_2(top, t1, t2) t1 (AAXHOST_RECORD_SLOT) t2 (AAXHOST_RECORD_SLOT)
#define AAXHOST_SLOT_TABLES_3(top, t1, t2, t3) t1 (AAXHOST_RECORD_SLOT) t2 (AAXHOST_RECORD_SLOT) t3 (AAXHOST_RECORD_SLOT)

/*  The recording object of each interface family: X (class, top interface,
    count of versions, slot tables...). */
#define AAXHOST_FAMILY_TABLE(X) \
    X (ClassFactory, IACFClassFactory, 1, ACF_CLASS_FACTORY_SLOTS) \
    X (PluginDefinition, IACFPluginDefinition, 1, ACF_PLUGIN_DEFINITION_SLOTS) \
    X (HostDefinition, IACFHostDefinition, 1, ACF_HOST_DEFINITION_SLOTS) \
    X (Collection, IACFHostCollectionV1, 1, ACF_HOST_COLLECTION_V1_SLOTS) \
    X (DescriptionHost, IACFDescriptionHostV1, 1, ACF_DESCRIPTION_HOST_V1_SLOTS) \
    X (FeatureInfo, IACFFeatureInfoV1, 1, ACF_FEATURE_INFO_V1_SLOTS) \
    X (EffectDescriptor, IACFEffectDescriptorV2, 2, ACF_EFFECT_DESCRIPTOR_V1_SLOTS, ACF_EFFECT_DESCRIPTOR_V2_SLOTS) \
    X (ComponentDescriptor, IACFComponentDescriptorV3, 3, ACF_COMPONENT_DESCRIPTOR_V1_SLOTS, ACF_COMPONENT_DESCRIPTOR_V2_SLOTS, ACF_COMPONENT_DESCRIPTOR_V3_SLOTS) \
    X (Controller, IACFControllerV3, 3, ACF_CONTROLLER_V1_SLOTS, ACF_CONTROLLER_V2_SLOTS, ACF_CONTROLLER_V3_SLOTS) \
    X (PageTableProvider, IACFPageTableProviderV2, 2, ACF_PAGE_TABLE_PROVIDER_V1_SLOTS, ACF_PAGE_TABLE_PROVIDER_V2_SLOTS) \
    X (Transport, IACFTransportV2, 2, ACF_TRANSPORT_V1_SLOTS, ACF_TRANSPORT_V2_SLOTS) \
    X (AutomationDelegate, IACFAutomationDelegateV1, 1, ACF_AUTOMATION_DELEGATE_V1_SLOTS) \
    X (ViewContainer, IACFViewContainerV2, 2, ACF_VIEW_CONTAINER_V1_SLOTS, ACF_VIEW_CONTAINER_V2_SLOTS) \
    X (PageTable, IACFPageTableV2, 2, ACF_PAGE_TABLE_V1_SLOTS, ACF_PAGE_TABLE_V2_SLOTS) \
    X (HostServices, IACFHostServicesV3, 3, ACF_HOST_SERVICES_V1_SLOTS, ACF_HOST_SERVICES_V2_SLOTS, ACF_HOST_SERVICES_V3_SLOTS)

#define AAXHOST_DECLARE_FAMILY(className, top, versionCount, ...)                              \
    class className final : public top, public RecordingState                                  \
    {                                                                                          \
    public:                                                                                    \
        explicit className (HostEnvironment& environment);                                     \
        ACFRESULT QueryInterface (const acfUID& iid, void** object) override { return query (iid, object); } \
        uint32_t AddRef() override { return addRef(); }                                        \
        uint32_t Release() override { return release(); }                                     \
        AAXHOST_SLOT_TABLES_##versionCount (top, __VA_ARGS__)                                  \
                                                                                               \
    protected:                                                                                 \
        IACFUnknown* asUnknown() override { return this; }                                     \
    };
AAXHOST_FAMILY_TABLE (AAXHOST_DECLARE_FAMILY)

/** A property map keeps its numbers and pointers, so reads see writes. */
class PropertyMap final : public IACFPropertyMapV3, public RecordingState
{
public:
    explicit PropertyMap (HostEnvironment& environment);
    ACFRESULT QueryInterface (const acfUID& iid, void** object) override { return query (iid, object); }
    uint32_t AddRef() override { return addRef(); }
    uint32_t Release() override { return release(); }
    AAXHOST_SLOT_TABLES_3 (IACFPropertyMapV3, ACF_PROPERTY_MAP_V1_SLOTS, ACF_PROPERTY_MAP_V2_SLOTS, ACF_PROPERTY_MAP_V3_SLOTS)

    std::map<uint32_t, int32_t> numbers;
    std::map<uint32_t, const void*> pointers;

protected:
    IACFUnknown* asUnknown() override { return this; }
};
#undef AAXHOST_DECLARE_FAMILY

/** The host's own unknown: answers the class factory, the description host
    and the host definition (each can be withheld). */
class HostUnknown final : public IACFUnknown, public RecordingState
{
public:
    explicit HostUnknown (HostEnvironment& environment);
    ACFRESULT QueryInterface (const acfUID& iid, void** object) override;
    uint32_t AddRef() override { return addRef(); }
    uint32_t Release() override { return release(); }

protected:
    IACFUnknown* asUnknown() override { return this; }
};

/** Owns every host object, the call log and the host's choices. */
class HostEnvironment
{
public:
    HostEnvironment();
    ~HostEnvironment();

    /** The unknown handed to ACFStartup and ACFRegisterPlugin. */
    HostUnknown& host() { return *hostObject; }

    /** A new object of a family, owned by the environment (one reference of
        its own); versions up to all of them, minus the withheld ones. */
    template <typename Family>
    Family& make()
    {
        auto object = std::make_unique<Family> (*this);
        Family& made = *object;
        objects.push_back (std::move (object));
        return made;
    }

    /** Objects of one family, oldest first. */
    std::vector<RecordingState*> objectsOf (const std::string& family) const;

    void withhold (const acfUID& iid) { withheld.push_back (iid); }
    bool isWithheld (const acfUID& iid) const;

    /** The class factory fails to make this class. */
    void failClass (const acfUID& classId) { failedClasses.push_back (classId); }
    bool classFails (const acfUID& classId) const;

    /** The host's query for the class factory answers success with null. */
    bool factoryAnswersNull = false;

    /** What a slot without a hook of its own answers. */
    int64_t defaultAnswer = 0;

    /** Every call any host object received, in order. */
    std::vector<Call> calls;

    /** Objects still holding references beyond the environment's own. */
    std::vector<std::string> unbalancedObjects() const;

    /** Calls to operation (any family), in order. */
    std::vector<const Call*> callsTo (const std::string& operation) const;

private:
    std::vector<std::unique_ptr<RecordingState>> objects;
    HostUnknown* hostObject = nullptr;
    std::vector<acfUID> withheld;
    std::vector<acfUID> failedClasses;
};
}
