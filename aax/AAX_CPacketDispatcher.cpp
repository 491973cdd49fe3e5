/*
 * Implements the path from parameter to packet: RegisterPacket ties an identifier to a field's
 * packet and a cloned handler, and SetDirty flags the packets of a changed identifier. Dispatch
 * then runs the handlers of flagged packets and posts the bytes to the controller given to
 * Initialize. GenerateSingleValuePacket is a ready handler body that copies one parameter's value
 * into the packet.
 */
#include "aax/AAX_CPacketDispatcher.h"

#include "aax/AAX_IParameter.h"
#include "aax/AAX_Interfaces.h"
#include "aax/host/EffectInterfaces.h"

#include <cstring>
#include <new>
#include <string_view>

AAX_CPacketDispatcher::AAX_CPacketDispatcher()
    : mutex (new (std::nothrow) AAX_CThreadMutex())
{
}

// The mutex is the last member, so it would be destroyed first; clearing both maps under the lock
// before resetting it removes handlers and packets while the lock still exists.
AAX_CPacketDispatcher::~AAX_CPacketDispatcher()
{
    {
        AAX_CThreadMutex::Scope lock (mutex.get());
        handlers.clear();
        packets.clear();
    }
    mutex.reset();
}

void AAX_CPacketDispatcher::Initialize (AAX_IController* hostController, AAX_IACFEffectParameters* owner)
{
    controller = hostController;
    effectParameters = owner;
}

AAX_Result AAX_CPacketDispatcher::RegisterPacket (const char* identifier, int32_t fieldIndex,
                                                  const AAX_IPacketHandler& handler)
{
    AAX_CThreadMutex::Scope lock (mutex.get());

    auto& packet = packets[fieldIndex];
    if (packet == nullptr)
        packet = std::make_unique<AAX_CPacket> (fieldIndex);

    // Duplicate identifiers are kept, and a null identifier is filed under the empty string; the
    // stored packet pointer stays valid because map nodes never move.
    handlers.emplace (identifier != nullptr ? identifier : "",
                      Entry { packet.get(), std::unique_ptr<AAX_IPacketHandler> (handler.Clone()) });
    return AAX_SUCCESS;
}

AAX_Result AAX_CPacketDispatcher::SetDirty (const char* identifier)
{
    AAX_CThreadMutex::Scope lock (mutex.get());

    if (identifier == nullptr)
        return AAX_SUCCESS;

    const auto range = handlers.equal_range (std::string_view (identifier));
    for (auto entry = range.first; entry != range.second; ++entry)
        entry->second.packet->dirty = true;

    return AAX_SUCCESS;
}

AAX_Result AAX_CPacketDispatcher::Dispatch()
{
    AAX_CThreadMutex::Scope lock (mutex.get());

    AAX_Result result = AAX_SUCCESS;
    // Two identifiers on one field share a packet: with "a" and "b" on field 3, the handler for
    // "a" posts it and clears dirty, so "b" is skipped.
    for (auto& [identifier, entry] : handlers)
    {
        auto& packet = *entry.packet;
        if (! packet.dirty)
            continue;

        // A packet whose handler fails is not posted but is still marked clean.
        if (entry.handler->Call (identifier.c_str(), packet) == AAX_SUCCESS && controller != nullptr)
            result = controller->PostPacket (packet.fieldIndex, packet.data, packet.size);

        packet.dirty = false;
    }
    return result;
}

AAX_Result AAX_CPacketDispatcher::GenerateSingleValuePacket (const char* identifier, AAX_CPacket& packet)
{
    AAX_IParameter* parameter = nullptr;
    if (effectParameters == nullptr
        || effectParameters->GetParameter (identifier, &parameter) != AAX_SUCCESS
        || parameter == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    auto store = [&packet] (const auto& value)
    {
        static_assert (sizeof (value) <= sizeof (packet.data));
        packet.size = uint32_t (sizeof (value));
        std::memcpy (packet.data, &value, sizeof (value));
    };

    bool boolValue = false;
    float floatValue = 0.0f;
    int32_t intValue = 0;
    double doubleValue = 0.0;

    // Bool is tried first and sent as a 4-byte int32 of 1 or 0, while a double fills all 8 bytes.
    if (parameter->GetValueAsBool (&boolValue))
        store (int32_t (boolValue ? 1 : 0));
    else if (parameter->GetValueAsFloat (&floatValue))
        store (floatValue);
    else if (parameter->GetValueAsInt32 (&intValue))
        store (intValue);
    else if (parameter->GetValueAsDouble (&doubleValue))
        store (doubleValue);
    else
        return AAX_ERROR_NULL_OBJECT;

    return AAX_SUCCESS;
}
