/*
 * Declares the per-instance parameter object that a host reaches through the
 * AAX_IACFEffectParameters interface. Host calls arrive as the overrides below, next to three
 * protected parts a subclass reaches directly: the parameter registry, the packet dispatcher that
 * queues algorithm packets, and the chunk parser. The controller, transport and
 * automation-delegate helpers are owned through unique pointers and handed out by plain accessors.
 * Reference counting and interface queries go through the CACFUnknown base. A subclass hooks in
 * through EffectInit and FillPageTable.
 */
#pragma once

#include "aax/AAX_CChunkDataParser.h"
#include "aax/AAX_CPacketDispatcher.h"
#include "aax/AAX_CParameterRegistry.h"
#include "aax/CACFUnknown.h"
#include "aax/host/EffectInterfaces.h"

#include <atomic>
#include <memory>
#include <set>
#include <string>

/* These types are only declared here while the class holds them in unique_ptr members, so the
   destructor declared below must be defined where these types are complete. */
class AAX_VController;
class AAX_VTransport;
class AAX_VAutomationDelegate;
class AAX_IPageTable;

/** The chunk identifier of the controls-state chunk: 'elck'. */
constexpr uint32_t AAX_ControlsStateChunkID = 0x656C636B;

/** The data model object a host makes for every instance of the effect: it
    keeps the parameters, sends changed values to the algorithm as packets
    and stores all parameters as the controls-state chunk. Subclasses add
    their parameters in EffectInit. Every operation a host calls catches
    whatever is thrown and answers AAX_ERROR_UNKNOWN_EXCEPTION. */
class AAX_CEffectParameters : public AAX_IACFEffectParameters, public CACFUnknown
{
public:
    AAX_CEffectParameters();
    ~AAX_CEffectParameters() override;

    /* Interface queries and reference counts go to the CACFUnknown outer object, so when
       aggregated the lookups and lifetime belong to that object; InternalQueryInterface is the
       lookup for the interfaces this object itself implements. */
    ACFRESULT QueryInterface (const acfUID& iid, void** object) override { return GetOuterUnknown()->QueryInterface (iid, object); }
    uint32_t AddRef() override { return GetOuterUnknown()->AddRef(); }
    uint32_t Release() override { return GetOuterUnknown()->Release(); }
    ACFRESULT InternalQueryInterface (const acfUID& iid, void** object) override;

    ACFRESULT Initialize (IACFUnknown* controller) override;
    ACFRESULT Uninitialize() override;
    ACFRESULT NotificationReceived (uint32_t type, const void* data, uint32_t size) override;
    ACFRESULT GetNumberOfParameters (int32_t* count) const override;
    ACFRESULT GetMasterBypassParameter (AAX_IString* identifier) const override;
    ACFRESULT GetParameterIsAutomatable (const char* identifier, AAX_CBoolean* automatable) const override;
    ACFRESULT GetParameterNumberOfSteps (const char* identifier, int32_t* steps) const override;
    ACFRESULT GetParameterName (const char* identifier, AAX_IString* name) const override;
    ACFRESULT GetParameterNameOfLength (const char* identifier, AAX_IString* name, int32_t maxLength) const override;
    ACFRESULT GetParameterDefaultNormalizedValue (const char* identifier, double* value) const override;
    ACFRESULT SetParameterDefaultNormalizedValue (const char* identifier, double value) override;
    ACFRESULT GetParameterType (const char* identifier, int32_t* type) const override;
    ACFRESULT GetParameterOrientation (const char* identifier, int32_t* orientation) const override;
    ACFRESULT GetParameter (const char* identifier, AAX_IParameter** parameter) override;
    ACFRESULT GetParameterIndex (const char* identifier, int32_t* index) const override;
    ACFRESULT GetParameterIDFromIndex (int32_t index, AAX_IString* identifier) const override;
    ACFRESULT GetParameterValueInfo (const char* identifier, int32_t selector, int32_t* value) const override;
    ACFRESULT GetParameterValueFromString (const char* identifier, double* value, const AAX_IString& text) const override;
    ACFRESULT GetParameterStringFromValue (const char* identifier, double value, AAX_IString* text, int32_t maxLength) const override;
    ACFRESULT GetParameterValueString (const char* identifier, AAX_IString* text, int32_t maxLength) const override;
    ACFRESULT GetParameterNormalizedValue (const char* identifier, double* value) const override;
    ACFRESULT SetParameterNormalizedValue (const char* identifier, double value) override;
    ACFRESULT SetParameterNormalizedRelative (const char* identifier, double delta) override;
    ACFRESULT TouchParameter (const char* identifier) override;
    ACFRESULT ReleaseParameter (const char* identifier) override;
    ACFRESULT UpdateParameterTouch (const char* identifier, AAX_CBoolean touched) override;
    ACFRESULT UpdateParameterNormalizedValue (const char* identifier, double value, int32_t source) override;
    ACFRESULT UpdateParameterNormalizedRelative (const char* identifier, double delta) override;
    ACFRESULT GenerateCoefficients() override;
    ACFRESULT ResetFieldData (int32_t fieldIndex, void* data, uint32_t size) const override;
    ACFRESULT GetNumberOfChunks (int32_t* count) const override;
    ACFRESULT GetChunkIDFromIndex (int32_t index, uint32_t* chunkId) const override;
    ACFRESULT GetChunkSize (uint32_t chunkId, uint32_t* size) override;
    ACFRESULT GetChunk (uint32_t chunkId, AAX_SPlugInChunk* chunk) override;
    ACFRESULT SetChunk (uint32_t chunkId, const AAX_SPlugInChunk* chunk) override;
    ACFRESULT CompareActiveChunk (const AAX_SPlugInChunk* chunk, AAX_CBoolean* isEqual) override;
    ACFRESULT GetNumberOfChanges (int32_t* changes) const override;
    /* Each numbered extension hook except 42 gives a fixed answer: 40, 43, 44, 46 and 47 report
       success, while 41, 45, 48 and 49 report unimplemented. */
    ACFRESULT HostExtension40 (void*) override { return AAX_SUCCESS; }
    ACFRESULT HostExtension41 (void*) override { return AAX_ERROR_UNIMPLEMENTED; }
    ACFRESULT HostExtension42 (void* first, void* second, void* third, int32_t* output) override;
    ACFRESULT HostExtension43 (void*) override { return AAX_SUCCESS; }
    ACFRESULT HostExtension44 (void*) override { return AAX_SUCCESS; }
    ACFRESULT HostExtension45 (void*) override { return AAX_ERROR_UNIMPLEMENTED; }
    ACFRESULT HostExtension46 (void*) override { return AAX_SUCCESS; }
    ACFRESULT HostExtension47 (void*) override { return AAX_SUCCESS; }
    ACFRESULT HostExtension48 (void*) override { return AAX_ERROR_UNIMPLEMENTED; }
    ACFRESULT HostExtension49 (void*) override { return AAX_ERROR_UNIMPLEMENTED; }
    ACFRESULT UpdatePageTable (uint32_t tableType, int32_t pageSize, IACFUnknown* host, IACFUnknown* pageTable) const override;

    /** Fills a host page table; the base has none. */
    virtual AAX_Result FillPageTable (uint32_t tableType, int32_t pageSize, AAX_IPageTable* pageTable) const;

    /** The subclass's initialisation hook: adds the parameters. */
    virtual AAX_Result EffectInit();

    /* These are non-owning views of the owned helpers: they are null until set and dangle once
       this object is destroyed, so callers must neither keep nor delete them. */
    AAX_VController* Controller() const { return controller.get(); }
    AAX_VTransport* Transport() const { return transport.get(); }
    AAX_VAutomationDelegate* AutomationDelegate() const { return automationDelegate.get(); }

protected:
    /* These are protected so a subclass's EffectInit can add parameters and packets directly;
       because of the declaration order, destruction removes the chunk parser first, then the
       dispatcher, then the registry. */
    AAX_CParameterRegistry parameterRegistry;
    /* Its GenerateSingleValuePacket reads values back through the AAX_IACFEffectParameters passed
       to its Initialize. */
    AAX_CPacketDispatcher packetDispatcher;
    AAX_CChunkDataParser chunkParser;

private:
    void buildChunkEntries();
    bool comparesEqual (AAX_IParameter& parameter);
    bool isChunked (const AAX_IParameter& parameter) const;

    /* It is atomic, so it can be bumped and read without taking the dispatcher's mutex, and it
       starts at zero for each instance. */
    std::atomic<uint32_t> changeCount { 0 };
    int32_t cachedChunkSize = 0;
    int32_t numberOfChunkedParameters = 0;
    /* The transparent std::less<> lets lookups use a const char* or string_view without building a
       std::string. */
    std::set<std::string, std::less<>> excludedIdentifiers;
    std::unique_ptr<AAX_VController> controller;
    std::unique_ptr<AAX_VTransport> transport;
    std::unique_ptr<AAX_VAutomationDelegate> automationDelegate;
};
