/*
 * Queries host objects for interfaces; both functions answer null or false on a failed query, so
 * callers need check only the result.
 */
#include "aax/AAX_HostInterfaceSet.h"

bool queryHostObject (IACFUnknown* unknown, const acfUID& iid, void** object)
{
    *object = nullptr;
    if (unknown == nullptr || unknown->QueryInterface (iid, object) != ACF_OK)
    {
        *object = nullptr;
        return false;
    }
    return true;
}

IACFClassFactory* acquireClassFactory (IACFUnknown* unknown)
{
    void* object = nullptr;
    if (! queryHostObject (unknown, IACFClassFactory::interfaceId, &object))
        return nullptr;
    // The thrown integer is no std::exception, so during registration only the catch-all handler
    // catches it.
    if (object == nullptr)
        throw int32_t (ACF_E_NULL_FACTORY_OBJECT);
    return static_cast<IACFClassFactory*> (object);
}
