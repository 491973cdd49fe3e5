#pragma once

#include "aax/AAX_CThreadMutex.h"
#include "aax/AAX_Results.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class AAX_IController;
class AAX_IACFEffectParameters;

/** One algorithm data packet: the field it feeds and up to 8 value bytes,
    so writing a 4- or 8-byte value never allocates. */
struct AAX_CPacket
{
    explicit AAX_CPacket (int32_t field) : fieldIndex (field) {}

    int32_t fieldIndex;
    bool dirty = true;
    uint32_t size = 0;
    unsigned char data[8] = {};
};

/** Fills a packet for a parameter identifier. */
class AAX_IPacketHandler
{
public:
    AAX_IPacketHandler() = default;
    AAX_IPacketHandler (const AAX_IPacketHandler&) = default;
    AAX_IPacketHandler& operator= (const AAX_IPacketHandler&) = default;
    virtual ~AAX_IPacketHandler() = default;
    virtual AAX_IPacketHandler* Clone() const = 0;
    virtual AAX_Result Call (const char* identifier, AAX_CPacket& packet) const = 0;
};

/** A handler that calls one of the target's member generators: the one
    taking the identifier when set, else the one taking the packet only. */
template <typename Target>
class AAX_CPacketHandler final : public AAX_IPacketHandler
{
public:
    using PacketGenerator = AAX_Result (Target::*) (AAX_CPacket&);
    using IdentifierGenerator = AAX_Result (Target::*) (const char*, AAX_CPacket&);

    AAX_CPacketHandler (Target* handlerTarget, PacketGenerator generator)
        : target (handlerTarget), packetGenerator (generator) {}
    AAX_CPacketHandler (Target* handlerTarget, IdentifierGenerator generator)
        : target (handlerTarget), identifierGenerator (generator) {}

    AAX_IPacketHandler* Clone() const override { return new AAX_CPacketHandler (*this); }

    AAX_Result Call (const char* identifier, AAX_CPacket& packet) const override
    {
        if (identifierGenerator != nullptr)
            return (target->*identifierGenerator) (identifier, packet);
        if (packetGenerator != nullptr)
            return (target->*packetGenerator) (packet);
        return AAX_ERROR_NULL_OBJECT;
    }

private:
    Target* target;
    PacketGenerator packetGenerator = nullptr;
    IdentifierGenerator identifierGenerator = nullptr;
};

/** Maps parameter identifiers to algorithm data fields, marks packets dirty
    when a parameter's value changes and, when the host asks for
    coefficients, fills every dirty packet and posts it to the controller.
    Its mutex is the only lock of the AAX library. */
class AAX_CPacketDispatcher
{
public:
    AAX_CPacketDispatcher();
    AAX_CPacketDispatcher (const AAX_CPacketDispatcher&) = delete;
    AAX_CPacketDispatcher& operator= (const AAX_CPacketDispatcher&) = delete;
    ~AAX_CPacketDispatcher();

    void Initialize (AAX_IController* hostController, AAX_IACFEffectParameters* owner);

    /** Feeds the field's packet (made on first use, dirty) from the handler
        under this identifier; the handler is cloned. */
    AAX_Result RegisterPacket (const char* identifier, int32_t fieldIndex, const AAX_IPacketHandler& handler);

    /** Marks every packet registered under exactly this identifier dirty. */
    AAX_Result SetDirty (const char* identifier);

    /** Generates and posts every dirty packet once, in identifier order;
        answers the last post's result, 0 when nothing was posted. */
    AAX_Result Dispatch();

    /** The bool, float, int32 or double value of the parameter, in native
        byte order. */
    AAX_Result GenerateSingleValuePacket (const char* identifier, AAX_CPacket& packet);

    /** The lock, for callers that must hold it across several calls. */
    AAX_CThreadMutex* Mutex() const { return mutex.get(); }

private:
    struct Entry
    {
        AAX_CPacket* packet;
        std::unique_ptr<AAX_IPacketHandler> handler;
    };

    std::map<int32_t, std::unique_ptr<AAX_CPacket>> packets;
    std::multimap<std::string, Entry, std::less<>> handlers;
    AAX_IController* controller = nullptr;
    AAX_IACFEffectParameters* effectParameters = nullptr;
    std::unique_ptr<AAX_CThreadMutex> mutex;
};
