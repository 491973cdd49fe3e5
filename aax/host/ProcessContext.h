#pragma once

#include "aax/host/AcfBase.h"

#include <cstdint>

/*  What the host hands the native process procedure. Choices made here for
    the host:
      - the procedure is called with a range of instances, each a pointer to
        that instance's field array, indexed by the component's field
        numbers (aax_layout in EffectLayout.h);
      - the audio-output field points at the output channel pointers, the
        buffer-length field at a signed 32-bit sample count, the bypass
        data-in field at the 4-byte value the host last received for field 3,
        the private field at the block ResetFieldData filled, and the two
        MIDI fields at the host's MIDI nodes;
      - the controller's first-version slot 4 writes the sample rate, a
        float, through its pointer argument.                                 */

/** One MIDI message of a block: its sample offset and up to 4 bytes. */
struct AAX_CMidiPacket
{
    uint32_t mTimestamp;
    uint32_t mLength;
    unsigned char mData[4];
    AAX_CBoolean mIsImmediate;
};

/** The messages a MIDI node holds for the current block, in time order. */
struct AAX_CMidiStream
{
    uint32_t mBufferSize;
    AAX_CMidiPacket* mBuffer;
};

/** A host MIDI node: input nodes hold the block's messages, output nodes
    take messages posted one by one. */
class AAX_IMIDINode
{
public:
    virtual AAX_CMidiStream* GetNodeBuffer() = 0;
    virtual ACFRESULT PostMIDIPacket (AAX_CMidiPacket* packet) = 0;

protected:
    ~AAX_IMIDINode() = default;
};

/** The native process procedure: instancesBegin to instancesEnd are the
    instances' field arrays. */
using AAX_CProcessProc = void (*) (void* const instancesBegin[], const void* instancesEnd);

/** The creation procedures the description registers. */
class AAX_IACFEffectParameters;
class AAX_IACFEffectGUI;
using AAX_CCreateEffectParametersProc = AAX_IACFEffectParameters* (*)();
using AAX_CCreateEffectGUIProc = AAX_IACFEffectGUI* (*)();

/** The identifiers AddProcPtr registers the creation procedures under. */
enum AAX_EProcPtrID : int32_t
{
    AAX_ProcPtrID_Create_EffectParameters = 0,
    AAX_ProcPtrID_Create_EffectGUI = 1
};
