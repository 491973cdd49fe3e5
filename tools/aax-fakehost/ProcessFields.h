#pragma once

#include "aax/host/EffectLayout.h"
#include "aax/host/ProcessContext.h"

#include <cstring>
#include <vector>

namespace aaxhost
{
/** A host MIDI input node holding one block's messages. */
class MidiInput final : public AAX_IMIDINode
{
public:
    AAX_CMidiStream* GetNodeBuffer() override
    {
        stream.mBufferSize = uint32_t (packets.size());
        stream.mBuffer = packets.data();
        return &stream;
    }
    ACFRESULT PostMIDIPacket (AAX_CMidiPacket*) override { return -1; }

    std::vector<AAX_CMidiPacket> packets;

private:
    AAX_CMidiStream stream {};
};

/** The fields one instance's process procedure reads, by field number: the
    output channels, the block length, the private block ResetFieldData
    fills, the bypass value and the MIDI input (no MIDI output). Packets the
    instance posts reach their field before the next process call. */
struct ProcessFields
{
    ProcessFields()
    {
        fields[aax_layout::audioOutputField] = channels;
        fields[aax_layout::bufferLengthField] = &length;
        fields[aax_layout::processorField] = &privateBlock;
        fields[aax_layout::bypassField] = &bypass;
        fields[aax_layout::midiInputField] = static_cast<AAX_IMIDINode*> (&midiIn);
        fields[aax_layout::midiOutputField] = nullptr;
    }

    ProcessFields (const ProcessFields&) = delete;
    ProcessFields& operator= (const ProcessFields&) = delete;

    /** Keeps a copy of a posted packet (its buffer is the poster's) for the
        next process call. */
    void post (int32_t field, const void* data, uint32_t size)
    {
        const auto* bytes = static_cast<const unsigned char*> (data);
        posted.push_back ({ field, std::vector<unsigned char> (bytes, bytes + size) });
    }

    /** Runs the procedure over this one instance, after the posted packets
        have reached their fields: the bypass is the one data field, and
        takes a packet of its own size. */
    void run (AAX_CProcessProc process)
    {
        for (const auto& packet : posted)
            if (packet.field == aax_layout::bypassField && packet.bytes.size() == sizeof (bypass))
                std::memcpy (&bypass, packet.bytes.data(), sizeof (bypass));
        posted.clear();

        void* instances[] = { fields };
        process (instances, instances + 1);
    }

    float* channels[2] {};
    int32_t length = 0;
    void* privateBlock = nullptr;
    int32_t bypass = 0;
    MidiInput midiIn;
    void* fields[6] {};

private:
    struct Packet
    {
        int32_t field;
        std::vector<unsigned char> bytes;
    };
    std::vector<Packet> posted;
};
}
