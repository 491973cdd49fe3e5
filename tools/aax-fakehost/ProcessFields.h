#pragma once

#include "aax/host/EffectLayout.h"
#include "aax/host/ProcessContext.h"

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
    fills, the bypass value and the MIDI input (no MIDI output). */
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

    /** Runs the procedure over this one instance. */
    void run (AAX_CProcessProc process)
    {
        void* instances[] = { fields };
        process (instances, instances + 1);
    }

    float* channels[2] {};
    int32_t length = 0;
    void* privateBlock = nullptr;
    int32_t bypass = 0;
    MidiInput midiIn;
    void* fields[6] {};
};
}
