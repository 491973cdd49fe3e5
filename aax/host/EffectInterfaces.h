#pragma once

#include <cstdint>

#include "aax/host/AcfBase.h"

/*  The interfaces a host calls on the plug-in's own objects, and the chunk
    record it hands over for stored state. Like the host interfaces these are
    abstract classes without a virtual destructor, so slot k is entry k of the
    object's virtual table. Choices made here for the host:
      - parameter identifiers are NUL-terminated texts (const char*);
      - texts come back through the plug-in's AAX_IString;
      - chunk identifiers are 32-bit values ('elck' = 0x656C636B);
      - slots whose arguments the plug-in never reads take one opaque
        pointer, except HostExtension42, which takes four and writes a
        signed 32-bit value through the fourth.                               */

class AAX_IString;
class AAX_IParameter;

/** A view size in pixels. */
struct AAX_Point
{
    float vert;
    float horz;
};

/** The chunk record: header in native byte order, then the data. */
struct AAX_SPlugInChunkHeader
{
    int32_t fSize;          // data size in bytes
    int32_t fVersion;
    int32_t fReserved[3];   // the host's; the plug-in neither reads nor writes them
    uint32_t fChunkID;
    char fName[32];
};

struct AAX_SPlugInChunk : AAX_SPlugInChunkHeader
{
    char fData[1];          // fSize bytes follow the header
};

static_assert (sizeof (AAX_SPlugInChunkHeader) == 56, "the data starts at byte 56");

/** The chunk data's address inside a record. */
inline unsigned char* ChunkData (AAX_SPlugInChunk* chunk)
{
    return reinterpret_cast<unsigned char*> (chunk) + sizeof (AAX_SPlugInChunkHeader);
}

inline const unsigned char* ChunkData (const AAX_SPlugInChunk* chunk)
{
    return reinterpret_cast<const unsigned char*> (chunk) + sizeof (AAX_SPlugInChunkHeader);
}

/** The effect-parameters interface, slots 3 to 50 after the root three. */
class AAX_IACFEffectParameters : public IACFUnknown
{
public:
    virtual ACFRESULT Initialize (IACFUnknown* controller) = 0;
    virtual ACFRESULT Uninitialize() = 0;
    virtual ACFRESULT NotificationReceived (uint32_t type, const void* data, uint32_t size) = 0;
    virtual ACFRESULT GetNumberOfParameters (int32_t* count) const = 0;
    virtual ACFRESULT GetMasterBypassParameter (AAX_IString* identifier) const = 0;
    virtual ACFRESULT GetParameterIsAutomatable (const char* identifier, AAX_CBoolean* automatable) const = 0;
    virtual ACFRESULT GetParameterNumberOfSteps (const char* identifier, int32_t* steps) const = 0;
    virtual ACFRESULT GetParameterName (const char* identifier, AAX_IString* name) const = 0;
    virtual ACFRESULT GetParameterNameOfLength (const char* identifier, AAX_IString* name, int32_t maxLength) const = 0;
    virtual ACFRESULT GetParameterDefaultNormalizedValue (const char* identifier, double* value) const = 0;
    virtual ACFRESULT SetParameterDefaultNormalizedValue (const char* identifier, double value) = 0;
    virtual ACFRESULT GetParameterType (const char* identifier, int32_t* type) const = 0;
    virtual ACFRESULT GetParameterOrientation (const char* identifier, int32_t* orientation) const = 0;
    virtual ACFRESULT GetParameter (const char* identifier, AAX_IParameter** parameter) = 0;
    virtual ACFRESULT GetParameterIndex (const char* identifier, int32_t* index) const = 0;
    virtual ACFRESULT GetParameterIDFromIndex (int32_t index, AAX_IString* identifier) const = 0;
    virtual ACFRESULT GetParameterValueInfo (const char* identifier, int32_t selector, int32_t* value) const = 0;
    virtual ACFRESULT GetParameterValueFromString (const char* identifier, double* value, const AAX_IString& text) const = 0;
    virtual ACFRESULT GetParameterStringFromValue (const char* identifier, double value, AAX_IString* text, int32_t maxLength) const = 0;
    virtual ACFRESULT GetParameterValueString (const char* identifier, AAX_IString* text, int32_t maxLength) const = 0;
    virtual ACFRESULT GetParameterNormalizedValue (const char* identifier, double* value) const = 0;
    virtual ACFRESULT SetParameterNormalizedValue (const char* identifier, double value) = 0;
    virtual ACFRESULT SetParameterNormalizedRelative (const char* identifier, double delta) = 0;
    virtual ACFRESULT TouchParameter (const char* identifier) = 0;
    virtual ACFRESULT ReleaseParameter (const char* identifier) = 0;
    virtual ACFRESULT UpdateParameterTouch (const char* identifier, AAX_CBoolean touched) = 0;
    virtual ACFRESULT UpdateParameterNormalizedValue (const char* identifier, double value, int32_t source) = 0;
    virtual ACFRESULT UpdateParameterNormalizedRelative (const char* identifier, double delta) = 0;
    virtual ACFRESULT GenerateCoefficients() = 0;
    virtual ACFRESULT ResetFieldData (int32_t fieldIndex, void* data, uint32_t size) const = 0;
    virtual ACFRESULT GetNumberOfChunks (int32_t* count) const = 0;
    virtual ACFRESULT GetChunkIDFromIndex (int32_t index, uint32_t* chunkId) const = 0;
    virtual ACFRESULT GetChunkSize (uint32_t chunkId, uint32_t* size) = 0;
    virtual ACFRESULT GetChunk (uint32_t chunkId, AAX_SPlugInChunk* chunk) = 0;
    virtual ACFRESULT SetChunk (uint32_t chunkId, const AAX_SPlugInChunk* chunk) = 0;
    virtual ACFRESULT CompareActiveChunk (const AAX_SPlugInChunk* chunk, AAX_CBoolean* isEqual) = 0;
    virtual ACFRESULT GetNumberOfChanges (int32_t* changes) const = 0;
    virtual ACFRESULT HostExtension40 (void* argument) = 0;
    virtual ACFRESULT HostExtension41 (void* argument) = 0;
    virtual ACFRESULT HostExtension42 (void* first, void* second, void* third, int32_t* output) = 0;
    virtual ACFRESULT HostExtension43 (void* argument) = 0;
    virtual ACFRESULT HostExtension44 (void* argument) = 0;
    virtual ACFRESULT HostExtension45 (void* argument) = 0;
    virtual ACFRESULT HostExtension46 (void* argument) = 0;
    virtual ACFRESULT HostExtension47 (void* argument) = 0;
    virtual ACFRESULT HostExtension48 (void* argument) = 0;
    virtual ACFRESULT HostExtension49 (void* argument) = 0;
    virtual ACFRESULT UpdatePageTable (uint32_t tableType, int32_t pageSize, IACFUnknown* host, IACFUnknown* pageTable) const = 0;

protected:
    ~AAX_IACFEffectParameters() = default;
};

/** The GUI interface, slots 3 to 16 after the root three. */
class AAX_IACFEffectGUI : public IACFUnknown
{
public:
    virtual ACFRESULT Initialize (IACFUnknown* host) = 0;
    virtual ACFRESULT Uninitialize() = 0;
    virtual ACFRESULT NotificationReceived (uint32_t type, const void* data, uint32_t size) = 0;
    virtual ACFRESULT SetViewContainer (IACFUnknown* viewContainer) = 0;
    virtual ACFRESULT GetViewSize (AAX_Point* size) const = 0;
    virtual ACFRESULT GuiHook8 (void* argument) = 0;
    virtual ACFRESULT GuiHook9 (void* argument) = 0;
    virtual ACFRESULT ParameterUpdated (const char* identifier) = 0;
    virtual ACFRESULT GuiHook11 (void* argument) = 0;
    virtual ACFRESULT SetControlHighlightInfo (const char* identifier, AAX_CBoolean highlighted, int32_t colour) = 0;

protected:
    ~AAX_IACFEffectGUI() = default;
};
