#pragma once

#include "aax/host/HostInterfaces.h"

#include <cstddef>
#include <tuple>

/** Queries a host object (possibly null) for an interface; false when it
    does not offer it. What it answers carries one reference. */
bool queryHostObject (IACFUnknown* unknown, const acfUID& iid, void** object);

/** The interface, or null when the object is null or does not offer it. */
template <typename Interface>
Interface* queryHostInterface (IACFUnknown* unknown)
{
    void* object = nullptr;
    return queryHostObject (unknown, Interface::interfaceId, &object) ? static_cast<Interface*> (object) : nullptr;
}

/** Queries the host's class factory: null when the query fails; a query that
    succeeds with a null factory raises the integer exception 0x80000005. */
IACFClassFactory* acquireClassFactory (IACFUnknown* unknown);

/** The host interfaces one wrapper holds, in the wrapper's order. Each is
    null when the host does not offer it; destruction releases them last
    first. */
template <typename... Held>
class AAX_HostInterfaceSet
{
public:
    AAX_HostInterfaceSet() = default;

    /** Queries every interface from unknown (all stay null for a null one). */
    explicit AAX_HostInterfaceSet (IACFUnknown* unknown)
    {
        queryAll (unknown, std::index_sequence_for<Held...>{});
    }

    AAX_HostInterfaceSet (const AAX_HostInterfaceSet&) = delete;
    AAX_HostInterfaceSet& operator= (const AAX_HostInterfaceSet&) = delete;

    ~AAX_HostInterfaceSet()
    {
        releaseAll (std::index_sequence_for<Held...>{});
    }

    template <std::size_t index>
    auto* held() const { return std::get<index> (interfaces); }

    /** Takes over an interface (with its reference) the caller acquired. */
    template <std::size_t index, typename Interface>
    void adopt (Interface* interface) { std::get<index> (interfaces) = interface; }

    /** Creates the interface through a host class factory. */
    template <std::size_t index>
    void createFrom (IACFClassFactory* factory, const acfUID& classId)
    {
        using Interface = std::tuple_element_t<index, std::tuple<Held...>>;
        void* object = nullptr;
        if (factory == nullptr || factory->CreateInstance (nullptr, classId, Interface::interfaceId, &object) != ACF_OK)
            object = nullptr;
        std::get<index> (interfaces) = static_cast<Interface*> (object);
    }

    /** Creates the interfaces at the indices through the class factory of
        unknown (all stay null without one). */
    template <std::size_t... indices>
    void createThroughFactoryOf (IACFUnknown* unknown, const acfUID& classId)
    {
        if (IACFClassFactory* factory = acquireClassFactory (unknown))
        {
            (createFrom<indices> (factory, classId), ...);
            factory->Release();
        }
    }

    template <std::size_t index>
    void queryFrom (IACFUnknown* source)
    {
        using Interface = std::tuple_element_t<index, std::tuple<Held...>>;
        std::get<index> (interfaces) = queryHostInterface<Interface> (source);
    }

private:
    template <std::size_t... indices>
    void queryAll (IACFUnknown* unknown, std::index_sequence<indices...>)
    {
        (queryFrom<indices> (unknown), ...);
    }

    template <std::size_t... indices>
    void releaseAll (std::index_sequence<indices...>)
    {
        constexpr std::size_t count = sizeof...(Held);
        (releaseOne<count - 1 - indices>(), ...);
    }

    template <std::size_t index>
    void releaseOne()
    {
        if (auto* interface = std::get<index> (interfaces))
        {
            std::get<index> (interfaces) = nullptr;
            interface->Release();
        }
    }

    std::tuple<Held*...> interfaces {};
};

/** One reference to a host object, added at construction and released at
    destruction. */
class AAX_HostReference
{
public:
    explicit AAX_HostReference (IACFUnknown* unknown) : object (unknown)
    {
        if (object != nullptr)
            object->AddRef();
    }

    AAX_HostReference (const AAX_HostReference&) = delete;
    AAX_HostReference& operator= (const AAX_HostReference&) = delete;

    ~AAX_HostReference()
    {
        if (object != nullptr)
            object->Release();
    }

    IACFUnknown* get() const { return object; }

private:
    IACFUnknown* object;
};
