/*
 * Fakes the AAX host's ACF objects: each host object is a RecordingState that appends every call
 * to its HostEnvironment's log with family, interface version, slot and arguments, then answers
 * from a per-slot hook or the environment's default answer. QueryInterface returns the same object
 * for each interface version it offers, or forwards to an object registered with alsoAnswer. The
 * environment can withhold interfaces, fail chosen classes, or make the class factory query return
 * null. It owns the objects it makes, first the host unknown with its class factory, description
 * host and host definition, and reports any whose reference count is not back to one.
 */
#include "RecordingHost.h"

#include <cinttypes>
#include <cstdio>

namespace aaxhost
{
namespace
{
// The prefix and %p keep pointers apart from numbers in the log; a null pointer prints as null.
std::string hexText (const void* pointer)
{
    if (pointer == nullptr)
        return "null";
    char text[32];
    std::snprintf (text, sizeof (text), "ptr:%p", pointer);
    return text;
}

std::string uidText (const acfUID& uid)
{
    char text[40];
    // 8-4-4-4-12 hex groups; the 36 characters plus the terminator fit in 40.
    std::snprintf (text, sizeof (text), "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                   unsigned (uid.data1), unsigned (uid.data2), unsigned (uid.data3),
                   uid.data4[0], uid.data4[1], uid.data4[2], uid.data4[3],
                   uid.data4[4], uid.data4[5], uid.data4[6], uid.data4[7]);
    return text;
}

// Returned as the RecordingState base so makeForClass can pick a family by identifier and hand
// back one type.
template <typename Family>
RecordingState* makeByClass (HostEnvironment& environment)
{
    return &environment.make<Family>();
}

/** The objects the class factory makes, by class identifier. */
RecordingState* makeForClass (HostEnvironment& environment, const acfUID& classId)
{
    // Only these classes can be made; any other identifier gives nullptr, which the class factory
    // reports as no interface.
    if (classId == acf::CLSID_HostCollection) return makeByClass<Collection> (environment);
    if (classId == acf::CLSID_EffectDescriptor) return makeByClass<EffectDescriptor> (environment);
    if (classId == acf::CLSID_ComponentDescriptor) return makeByClass<ComponentDescriptor> (environment);
    if (classId == acf::CLSID_PropertyMap) return makeByClass<PropertyMap> (environment);
    if (classId == acf::CLSID_HostServices) return makeByClass<HostServices> (environment);
    if (classId == acf::CLSID_PageTable) return makeByClass<PageTable> (environment);
    return nullptr;
}
}

// Each Argument holds the log text, a raw pointer, an integer and a double, so a hook can read
// whichever form the call passed.
Argument toArgument (int32_t value) { return { std::to_string (value), nullptr, value, double (value) }; }
Argument toArgument (uint32_t value) { return { std::to_string (value), nullptr, int64_t (value), double (value) }; }

Argument toArgument (double value)
{
    char text[40];
    std::snprintf (text, sizeof (text), "%.17g", value);
    // %.17g keeps enough digits for a double to round-trip, so equal log text means equal values;
    // the integer field truncates toward zero.
    return { text, nullptr, int64_t (value), value };
}

Argument toArgument (const char* text)
{
    // Strings appear quoted in the log, and a null string appears as null.
    return { text != nullptr ? "\"" + std::string (text) + "\"" : "null", text };
}

Argument toArgument (const acfUID& uid) { return { uidText (uid), &uid }; }

Argument toArgument (const void* pointer) { return { hexText (pointer), pointer }; }

std::string Call::describe() const
{
    // Gives text such as Controller.v2[21] name(1, 2): family, version from versionOf, slot, then
    // the arguments' texts joined by commas.
    std::string text = object + ".v" + std::to_string (version) + "[" + std::to_string (slot) + "] " + operation + "(";
    for (std::size_t i = 0; i < arguments.size(); ++i)
        text += (i > 0 ? ", " : "") + arguments[i].text;
    return text + ")";
}

RecordingState::RecordingState (HostEnvironment& owner, std::string family,
                                std::vector<std::pair<acfUID, int>> interfaceVersions, std::vector<int> firstSlotOfVersion)
    : environment (owner), familyName (std::move (family)),
      versions (std::move (interfaceVersions)), firstSlots (std::move (firstSlotOfVersion))
{
}

// Lookup order: objects registered through alsoAnswer first, then IACFUnknown and this object's
// own versions; a withheld identifier fails either way.
ACFRESULT RecordingState::query (const acfUID& iid, void** object)
{
    // A null out-pointer cannot be written, so it fails before any reference is added.
    if (object == nullptr)
        return ACF_E_NOINTERFACE;

    for (const auto& other : otherObjects)
        if (other.first == iid && ! environment.isWithheld (iid))
            return other.second->unknown()->QueryInterface (iid, object);

    bool offered = iid == acf::IID_IACFUnknown;
    for (const auto& version : versions)
        offered = offered || version.first == iid;

    if (! offered || environment.isWithheld (iid))
    {
        *object = nullptr;
        return ACF_E_NOINTERFACE;
    }
    // Every version is the same object: later versions extend earlier ones.
    *object = asUnknown();
    // Each successful query adds a reference the caller must release; unbalancedObjects counts on
    // this.
    addRef();
    return ACF_OK;
}

// Picks the last version whose first slot is at or below slot: with firstSlots {3, 19, 20}, slot
// 18 maps to 1, 19 to 2 and 25 to 3, and slots below 3 stay at 1.
int RecordingState::versionOf (int slot) const
{
    int version = 1;
    for (std::size_t i = 0; i < firstSlots.size(); ++i)
        if (slot >= firstSlots[i])
            version = int (i) + 1;
    return version;
}

int64_t RecordingState::called (int slot, const char* operation, std::vector<Argument> arguments)
{
    // Recorded before the hook runs, so calls the hook itself makes appear after this one in the
    // log.
    environment.calls.push_back ({ familyName, versionOf (slot), slot, operation, arguments });
    const auto hook = hooks.find (slot);
    // Slots without a hook all return the environment's defaultAnswer.
    return hook != hooks.end() ? hook->second (arguments) : environment.defaultAnswer;
}

// Each family: its name, interface versions and the first slot of each version.
ClassFactory::ClassFactory (HostEnvironment& owner)
    : RecordingState (owner, "ClassFactory", { { acf::IID_IACFClassFactory, 1 } }, { 3 })
{
    // Slot 3 reads the class identifier, interface identifier and out-pointer from arguments 1 to
    // 3; the out-pointer is cleared first so every failure leaves it null.
    answer (3, [this] (const std::vector<Argument>& arguments) -> int64_t
    {
        const auto& classId = *static_cast<const acfUID*> (arguments[1].pointer);
        const auto& iid = *static_cast<const acfUID*> (arguments[2].pointer);
        auto** object = static_cast<void**> (const_cast<void*> (arguments[3].pointer));
        *object = nullptr;

        // A failing class constructs no object, so no extra family member appears; a made object
        // stays owned by the environment, and the query adds the caller's reference.
        RecordingState* made = environment.classFails (classId) ? nullptr : makeForClass (environment, classId);
        if (made == nullptr)
            return ACF_E_NOINTERFACE;
        return made->unknown()->QueryInterface (iid, object);
    });
}

PluginDefinition::PluginDefinition (HostEnvironment& owner)
    : RecordingState (owner, "PluginDefinition", { { acf::IID_IACFPluginDefinition, 1 } }, { 3 }) {}

HostDefinition::HostDefinition (HostEnvironment& owner)
    : RecordingState (owner, "HostDefinition", { { acf::IID_IACFHostDefinition, 1 } }, { 3 }) {}

Collection::Collection (HostEnvironment& owner)
    : RecordingState (owner, "Collection", { { acf::IID_HostCollectionV1, 1 } }, { 3 })
{
    // The collection answers the plug-in definition handed to the host.
    alsoAnswer (acf::IID_IACFPluginDefinition, environment.make<PluginDefinition>());
}

DescriptionHost::DescriptionHost (HostEnvironment& owner)
    : RecordingState (owner, "DescriptionHost", { { acf::IID_DescriptionHostV1, 1 } }, { 3 }) {}

FeatureInfo::FeatureInfo (HostEnvironment& owner)
    : RecordingState (owner, "FeatureInfo", { { acf::IID_FeatureInfoV1, 1 } }, { 3 }) {}

EffectDescriptor::EffectDescriptor (HostEnvironment& owner)
    : RecordingState (owner, "EffectDescriptor",
                      { { acf::IID_EffectDescriptorV1, 1 }, { acf::IID_EffectDescriptorV2, 2 } }, { 3, 11 }) {}

ComponentDescriptor::ComponentDescriptor (HostEnvironment& owner)
    : RecordingState (owner, "ComponentDescriptor",
                      { { acf::IID_ComponentDescriptorV1, 1 }, { acf::IID_ComponentDescriptorV2, 2 }, { acf::IID_ComponentDescriptorV3, 3 } },
                      { 3, 19, 20 }) {}

PropertyMap::PropertyMap (HostEnvironment& owner)
    : RecordingState (owner, "PropertyMap",
                      { { acf::IID_PropertyMapV1, 1 }, { acf::IID_PropertyMapV2, 2 }, { acf::IID_PropertyMapV3, 3 } },
                      { 3, 6, 8 })
{
    // The map keeps what it is given, numbers and pointers apart.
    answer (3, [this] (const std::vector<Argument>& arguments) -> int64_t
    {
        // Slot 3 returns 1 and writes the stored number through argument 1 when the key exists, or
        // 0 when it does not; a null destination still reports presence.
        const auto found = numbers.find (uint32_t (arguments[0].integer));
        if (found == numbers.end())
            return 0;
        if (auto* value = static_cast<int32_t*> (const_cast<void*> (arguments[1].pointer)))
            *value = found->second;
        return 1;
    });
    answer (4, [this] (const std::vector<Argument>& arguments) -> int64_t
    {
        // Setting a key that is already stored overwrites its value.
        numbers[uint32_t (arguments[0].integer)] = int32_t (arguments[1].integer);
        return ACF_OK;
    });
    answer (5, [this] (const std::vector<Argument>& arguments) -> int64_t
    {
        // Removing an absent key fails with ACF_E_NOINTERFACE, so a second removal of the same key
        // shows in the result.
        return numbers.erase (uint32_t (arguments[0].integer)) == 1 ? ACF_OK : ACF_E_NOINTERFACE;
    });
    answer (8, [this] (const std::vector<Argument>& arguments) -> int64_t
    {
        // Slot 8 mirrors slot 3 but uses a separate map, so one key can hold a number and a
        // pointer at the same time.
        const auto found = pointers.find (uint32_t (arguments[0].integer));
        if (found == pointers.end())
            return 0;
        if (auto* value = static_cast<const void**> (const_cast<void*> (arguments[1].pointer)))
            *value = found->second;
        return 1;
    });
    answer (9, [this] (const std::vector<Argument>& arguments) -> int64_t
    {
        // Only the pointer value is kept; what it points to is not copied.
        pointers[uint32_t (arguments[0].integer)] = arguments[1].pointer;
        return ACF_OK;
    });
}

Controller::Controller (HostEnvironment& owner)
    : RecordingState (owner, "Controller",
                      { { acf::IID_ControllerV1, 1 }, { acf::IID_ControllerV2, 2 }, { acf::IID_ControllerV3, 3 } },
                      { 3, 20, 24 }) {}

PageTableProvider::PageTableProvider (HostEnvironment& owner)
    : RecordingState (owner, "PageTableProvider",
                      { { acf::IID_PageTableProviderV1, 1 }, { acf::IID_PageTableProviderV2, 2 } }, { 3, 5 }) {}

Transport::Transport (HostEnvironment& owner)
    : RecordingState (owner, "Transport", { { acf::IID_TransportV1, 1 }, { acf::IID_TransportV2, 2 } }, { 3, 13 }) {}

AutomationDelegate::AutomationDelegate (HostEnvironment& owner)
    : RecordingState (owner, "AutomationDelegate", { { acf::IID_AutomationDelegateV1, 1 } }, { 3 }) {}

ViewContainer::ViewContainer (HostEnvironment& owner)
    : RecordingState (owner, "ViewContainer", { { acf::IID_ViewContainerV1, 1 }, { acf::IID_ViewContainerV2, 2 } }, { 3, 10 }) {}

PageTable::PageTable (HostEnvironment& owner)
    : RecordingState (owner, "PageTable", { { acf::IID_PageTableV1, 1 }, { acf::IID_PageTableV2, 2 } }, { 3, 12 }) {}

HostServices::HostServices (HostEnvironment& owner)
    : RecordingState (owner, "HostServices",
                      { { acf::IID_HostServicesV1, 1 }, { acf::IID_HostServicesV2, 2 }, { acf::IID_HostServicesV3, 3 } },
                      { 3, 5, 6 }) {}
}

namespace aaxhost
{
// The host unknown offers no versions of its own, so it answers only IACFUnknown and what
// alsoAnswer registers, and every slot logs as v1.
HostUnknown::HostUnknown (HostEnvironment& owner)
    : RecordingState (owner, "Host", {}, { 3 })
{
}

ACFRESULT HostUnknown::QueryInterface (const acfUID& iid, void** object)
{
    // When factoryAnswersNull is set, the class factory query returns success with a null object.
    if (object != nullptr && iid == acf::IID_IACFClassFactory && environment.factoryAnswersNull)
    {
        *object = nullptr;
        return ACF_OK;
    }
    return query (iid, object);
}

// The host object is built and stored directly, so it is the first entry in objects and the other
// host objects can be registered on it.
HostEnvironment::HostEnvironment()
{
    auto host = std::make_unique<HostUnknown> (*this);
    hostObject = host.get();
    objects.push_back (std::move (host));
    hostObject->alsoAnswer (acf::IID_IACFClassFactory, make<ClassFactory>());
    hostObject->alsoAnswer (acf::IID_DescriptionHostV1, make<DescriptionHost>());
    hostObject->alsoAnswer (acf::IID_IACFHostDefinition, make<HostDefinition>());
}

HostEnvironment::~HostEnvironment() = default;

// Matches by family name, so a family made several times returns every instance.
std::vector<RecordingState*> HostEnvironment::objectsOf (const std::string& family) const
{
    std::vector<RecordingState*> found;
    for (const auto& object : objects)
        if (object->family() == family)
            found.push_back (object.get());
    return found;
}

bool HostEnvironment::isWithheld (const acfUID& iid) const
{
    for (const auto& uid : withheld)
        if (uid == iid)
            return true;
    return false;
}

bool HostEnvironment::classFails (const acfUID& classId) const
{
    for (const auto& uid : failedClasses)
        if (uid == classId)
            return true;
    return false;
}

// Every object should be back at one reference, the environment's own; a count of 3 prints "holds
// 2", the references still held elsewhere.
std::vector<std::string> HostEnvironment::unbalancedObjects() const
{
    std::vector<std::string> unbalanced;
    for (const auto& object : objects)
        if (object->references() != 1)
            unbalanced.push_back (object->family() + " holds " + std::to_string (object->references() - 1));
    return unbalanced;
}

std::vector<const Call*> HostEnvironment::callsTo (const std::string& operation) const
{
    std::vector<const Call*> found;
    for (const auto& call : calls)
        if (call.operation == operation)
            found.push_back (&call);
    return found;
}
}
