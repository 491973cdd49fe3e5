/*
 * Defines every host-interface wrapper as X-macros: its operation rows, the host interfaces it
 * holds, and the generators that turn rows into pure virtual interface methods and forwarding
 * overrides. AAX_WRAPPER_TABLE lists each wrapper with its interface, rows and held list, and a
 * caller passes a W macro to expand them all. Inside a wrapper, AAX_WRAPPER_BODY expands the rows.
 * Each F row becomes a method that looks up one held host interface by index and either calls it
 * or returns the row's absent value. Each L row becomes an override declaration whose body lives
 * in the wrapper's source file.
 */
#pragma once

#include "aax/AAX_HostInterfaceSet.h"
#include "aax/AAX_Results.h"

/*  The one table the host-interface wrappers are generated from.

    Each wrapper lists its operations in slot order (slot 0 is the
    destructor). Two kinds of rows:
      F (operation, answer, name, parameters, held, host call, absent)
        forwards to the held host interface number `held` (0-based, in the
        order of the wrapper's held list) with `host call` (the host slot and
        the arguments it receives), or answers `absent` when that interface
        is missing;
      L (operation, answer, name, parameters)
        an operation the wrapper does more than forward for; written by hand
        in the wrapper's source file.
    AAX_WRAPPER_TABLE lists every wrapper: W (wrapper, interface, operations,
    held host interfaces...).                                                 */

class AAX_IEffectDescriptor;
/* Forward declarations are enough because rows use these interfaces only as pointers and
   references, and a row may name an interface whose class is declared later. */
class AAX_IComponentDescriptor;
class AAX_IPropertyMap;
class AAX_IDescriptionHost;
class AAX_IFeatureInfo;
class AAX_IPageTable;

/* The collection holds a single host interface, so every forwarding row uses index 0. Rows 8 and 9
   are const and non-const overloads of DescriptionHost, each a separate virtual function; the
   parameters text carries the trailing const into the generated signature. */
#define AAX_COLLECTION_OPERATIONS(F, L) \
    L (1, AAX_IEffectDescriptor*, NewDescriptor, ()) \
    L (2, AAX_Result, AddEffect, (const char* effectId, AAX_IEffectDescriptor* descriptor)) \
    F (3, AAX_Result, SetManufacturerName, (const char* name), 0, SetManufacturerName (name), AAX_ERROR_NULL_OBJECT) \
    F (4, AAX_Result, AddPackageName, (const char* name), 0, AddPackageName (name), AAX_ERROR_NULL_OBJECT) \
    F (5, AAX_Result, SetPackageVersion, (uint32_t version), 0, SetPackageVersion (version), AAX_ERROR_NULL_OBJECT) \
    L (6, AAX_IPropertyMap*, NewPropertyMap, ()) \
    L (7, AAX_Result, SetProperties, (AAX_IPropertyMap* properties)) \
    L (8, AAX_IDescriptionHost*, DescriptionHost, ()) \
    L (9, const AAX_IDescriptionHost*, DescriptionHost, () const) \
    L (10, IACFUnknown*, HostDefinition, () const)

/* Operation5 and Operation9 forward to host slots 6 and 9, so the row number and the host slot
   need not match; take the host slot from the host interface, not from the row position.
   Operation11 is the only row here on index 1, the second descriptor version, and answers
   AAX_ERROR_UNIMPLEMENTED when that version is missing. The rows on index 0 answer
   AAX_ERROR_NULL_OBJECT instead. */
#define AAX_EFFECT_DESCRIPTOR_OPERATIONS(F, L) \
    L (1, AAX_IComponentDescriptor*, NewComponentDescriptor, ()) \
    L (2, AAX_Result, AddComponent, (AAX_IComponentDescriptor* component)) \
    F (3, AAX_Result, AddName, (const char* name), 0, AddName (name), AAX_ERROR_NULL_OBJECT) \
    F (4, AAX_Result, AddCategory, (uint32_t category), 0, AddCategory (category), AAX_ERROR_NULL_OBJECT) \
    F (5, AAX_Result, Operation5, (void* argument), 0, Slot6 (argument), AAX_ERROR_NULL_OBJECT) \
    F (6, AAX_Result, AddProcPtr, (void* procPtr, int32_t procId), 0, AddProcPtr (procPtr, procId), AAX_ERROR_NULL_OBJECT) \
    L (7, AAX_IPropertyMap*, NewPropertyMap, ()) \
    L (8, AAX_Result, SetProperties, (AAX_IPropertyMap* properties)) \
    F (9, AAX_Result, Operation9, (void* argument), 0, Slot9 (argument), AAX_ERROR_NULL_OBJECT) \
    L (10, AAX_Result, AddMeterDescription, (uint32_t meterId, const char* name, AAX_IPropertyMap* properties)) \
    F (11, AAX_Result, Operation11, (void* argument), 1, Slot11 (argument), AAX_ERROR_UNIMPLEMENTED)

/* Host slots here are not in row order: Operation1 goes to Slot3, Operation15 to Slot4, Operation5
   and Operation6 to Slot8 and Slot9, and Operation12 to Slot14. Operation11 uses the second
   version (index 1) and is the only forward here answering AAX_ERROR_UNIMPLEMENTED. No forwarding
   row here uses index 2, the third version. */
#define AAX_COMPONENT_DESCRIPTOR_OPERATIONS(F, L) \
    F (1, AAX_Result, Operation1, (void* argument), 0, Slot3 (argument), AAX_ERROR_NULL_OBJECT) \
    F (2, AAX_Result, AddAudioIn, (int32_t fieldIndex), 0, AddAudioIn (fieldIndex), AAX_ERROR_NULL_OBJECT) \
    F (3, AAX_Result, AddAudioOut, (int32_t fieldIndex), 0, AddAudioOut (fieldIndex), AAX_ERROR_NULL_OBJECT) \
    F (4, AAX_Result, AddAudioBufferLength, (int32_t fieldIndex), 0, AddAudioBufferLength (fieldIndex), AAX_ERROR_NULL_OBJECT) \
    F (5, AAX_Result, Operation5, (void* argument), 0, Slot8 (argument), AAX_ERROR_NULL_OBJECT) \
    F (6, AAX_Result, Operation6, (void* argument), 0, Slot9 (argument), AAX_ERROR_NULL_OBJECT) \
    F (7, AAX_Result, AddSideChainIn, (int32_t fieldIndex), 0, AddSideChainIn (fieldIndex), AAX_ERROR_NULL_OBJECT) \
    F (8, AAX_Result, AddDataInPort, (int32_t fieldIndex, uint32_t packetSize), 0, AddDataInPort (fieldIndex, packetSize), AAX_ERROR_NULL_OBJECT) \
    F (9, AAX_Result, AddAuxOutputStem, (int32_t fieldIndex, int32_t stemFormat, const char* name), 0, AddAuxOutputStem (fieldIndex, stemFormat, name), AAX_ERROR_NULL_OBJECT) \
    F (10, AAX_Result, AddPrivateData, (int32_t fieldIndex, int32_t dataSize, int32_t options), 0, AddPrivateData (fieldIndex, dataSize, options), AAX_ERROR_NULL_OBJECT) \
    F (11, AAX_Result, Operation11, (void* argument), 1, Slot19 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (12, AAX_Result, Operation12, (void* argument), 0, Slot14 (argument), AAX_ERROR_NULL_OBJECT) \
    F (13, AAX_Result, AddMeters, (int32_t fieldIndex, const uint32_t* meterIds, uint32_t meterCount), 0, AddMeters (fieldIndex, meterIds, meterCount), AAX_ERROR_NULL_OBJECT) \
    F (14, AAX_Result, AddMIDINode, (int32_t fieldIndex, int32_t nodeType, const char* name, uint32_t channelMask), 0, AddMIDINode (fieldIndex, nodeType, name, channelMask), AAX_ERROR_NULL_OBJECT) \
    F (15, AAX_Result, Operation15, (void* argument), 0, Slot4 (argument), AAX_ERROR_NULL_OBJECT) \
    L (16, AAX_IPropertyMap*, NewPropertyMap, ()) \
    L (17, AAX_IPropertyMap*, DuplicatePropertyMap, (AAX_IPropertyMap* properties)) \
    L (18, AAX_Result, AddProcessProc_Native, (void* processProc, AAX_IPropertyMap* properties, void* instanceInitProc, void* backgroundProc, int32_t* procId)) \
    L (19, AAX_Result, AddProcessProc_TI, (const void* dllFileName, const void* processProcName, AAX_IPropertyMap* properties, const void* instanceInitProcName, const void* backgroundProcName, int32_t* procId)) \
    L (20, AAX_Result, AddProcessProc, (AAX_IPropertyMap* properties, int32_t* procIds, int32_t maxCount))

/* GetProperty and Operation8 answer AAX_CBoolean, so their absent value is 0 rather than an error
   code. GetPointer and both AddPointer overloads are hand-written because they fall back to a
   local pointer store when the third version (index 2) is missing. HostInterface is hand-written
   to pick the newest held version. */
#define AAX_PROPERTY_MAP_OPERATIONS(F, L) \
    F (1, AAX_CBoolean, GetProperty, (uint32_t propertyId, int32_t* value), 0, GetProperty (propertyId, value), 0) \
    L (2, AAX_CBoolean, GetPointer, (uint32_t propertyId, const void** value)) \
    L (3, AAX_Result, AddProperty, (uint32_t propertyId, int32_t value)) \
    L (4, AAX_Result, AddPointer, (uint32_t propertyId, const void* value)) \
    L (5, AAX_Result, AddPointer, (uint32_t propertyId, const char* value)) \
    F (6, AAX_Result, RemoveProperty, (uint32_t propertyId), 0, RemoveProperty (propertyId), AAX_ERROR_NULL_OBJECT) \
    F (7, AAX_Result, Operation7, (void* argument), 1, Slot6 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (8, AAX_CBoolean, Operation8, (void* argument), 1, Slot7 (argument), 0) \
    L (9, IACFUnknown*, HostInterface, () const)

/* The only operation is hand-written, since it must wrap the host's answer in a new feature-info
   object rather than return it directly. */
#define AAX_DESCRIPTION_HOST_OPERATIONS(F, L) \
    L (1, AAX_IFeatureInfo*, QueryFeature, (const acfUID& featureId) const)

/* FeatureSupport forwards to a host call with a different name, SupportLevel: a row's name and its
   host call are independent. */
#define AAX_FEATURE_INFO_OPERATIONS(F, L) \
    F (1, AAX_Result, FeatureSupport, (int32_t* level), 0, SupportLevel (level), AAX_ERROR_NULL_OBJECT) \
    L (2, AAX_IPropertyMap*, FeatureProperties, () const) \
    L (3, const acfUID&, FeatureId, () const)

/* Rows 1 to 9 forward to slot row+2 on the first version, e.g. Operation4 to Slot6, but the
   pattern breaks later: Operation16 to 18 go to Slot18, Slot16 and Slot17. Operation11 and
   Operation12 both reach Slot20 of the second version, and Operation11 fills the two extra
   arguments with 0, so Operation11(p) equals Operation12(p, 0, 0). Rows on index 1 and 2 answer
   AAX_ERROR_UNIMPLEMENTED when that version is missing. */
#define AAX_CONTROLLER_OPERATIONS(F, L) \
    F (1, AAX_Result, Operation1, (void* argument), 0, Slot3 (argument), AAX_ERROR_NULL_OBJECT) \
    F (2, AAX_Result, Operation2, (void* argument), 0, Slot4 (argument), AAX_ERROR_NULL_OBJECT) \
    F (3, AAX_Result, Operation3, (void* argument), 0, Slot5 (argument), AAX_ERROR_NULL_OBJECT) \
    F (4, AAX_Result, Operation4, (void* argument), 0, Slot6 (argument), AAX_ERROR_NULL_OBJECT) \
    F (5, AAX_Result, Operation5, (void* argument), 0, Slot7 (argument), AAX_ERROR_NULL_OBJECT) \
    F (6, AAX_Result, Operation6, (void* argument), 0, Slot8 (argument), AAX_ERROR_NULL_OBJECT) \
    F (7, AAX_Result, Operation7, (void* argument), 0, Slot9 (argument), AAX_ERROR_NULL_OBJECT) \
    F (8, AAX_Result, Operation8, (void* argument), 0, Slot10 (argument), AAX_ERROR_NULL_OBJECT) \
    F (9, AAX_Result, Operation9, (void* argument), 0, Slot11 (argument), AAX_ERROR_NULL_OBJECT) \
    F (10, AAX_Result, PostPacket, (int32_t fieldIndex, const void* data, uint32_t size), 0, PostPacket (fieldIndex, data, size), AAX_ERROR_NULL_OBJECT) \
    F (11, AAX_Result, Operation11, (void* argument), 1, Slot20 (argument, 0, 0), AAX_ERROR_UNIMPLEMENTED) \
    F (12, AAX_Result, Operation12, (void* argument, int32_t second, int32_t third), 1, Slot20 (argument, second, third), AAX_ERROR_UNIMPLEMENTED) \
    F (13, AAX_Result, Operation13, (void* argument), 0, Slot13 (argument), AAX_ERROR_NULL_OBJECT) \
    F (14, AAX_Result, Operation14, (void* argument), 0, Slot14 (argument), AAX_ERROR_NULL_OBJECT) \
    F (15, AAX_Result, Operation15, (void* argument), 0, Slot15 (argument), AAX_ERROR_NULL_OBJECT) \
    F (16, AAX_Result, Operation16, (void* argument), 0, Slot18 (argument), AAX_ERROR_NULL_OBJECT) \
    F (17, AAX_Result, Operation17, (void* argument), 0, Slot16 (argument), AAX_ERROR_NULL_OBJECT) \
    F (18, AAX_Result, Operation18, (void* argument), 0, Slot17 (argument), AAX_ERROR_NULL_OBJECT) \
    F (19, AAX_Result, Operation19, (void* argument), 0, Slot19 (argument), AAX_ERROR_NULL_OBJECT) \
    F (20, AAX_Result, Operation20, (void* argument), 1, Slot21 (argument), AAX_ERROR_UNIMPLEMENTED) \
    L (21, AAX_Result, Operation21, (IACFUnknown** output)) \
    F (22, AAX_Result, Operation22, (void* argument), 1, Slot23 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (23, AAX_Result, Operation23, (void* argument), 2, Slot24 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (24, AAX_Result, Operation24, (void* argument), 2, Slot25 (argument), AAX_ERROR_UNIMPLEMENTED) \
    L (25, AAX_IPageTable*, PageTableRequest1, (uint32_t tableType, int32_t pageSize)) \
    L (26, AAX_IPageTable*, PageTableRequest2, (uint32_t tableType, int32_t pageSize)) \
    L (27, AAX_IPageTable*, PageTableRequest3, (uint32_t tableType, int32_t pageSize)) \
    L (28, AAX_IPageTable*, PageTableRequest4, (uint32_t tableType, int32_t pageSize))

/* Each row forwards to slot row+2, e.g. Operation10 to Slot12. Rows 1 to 10 use the first version
   and rows 11 to 14 the second, so a host with only the first version answers
   AAX_ERROR_UNIMPLEMENTED for the last four. */
#define AAX_TRANSPORT_OPERATIONS(F, L) \
    F (1, AAX_Result, Operation1, (void* argument), 0, Slot3 (argument), AAX_ERROR_NULL_OBJECT) \
    F (2, AAX_Result, Operation2, (void* argument), 0, Slot4 (argument), AAX_ERROR_NULL_OBJECT) \
    F (3, AAX_Result, Operation3, (void* argument), 0, Slot5 (argument), AAX_ERROR_NULL_OBJECT) \
    F (4, AAX_Result, Operation4, (void* argument), 0, Slot6 (argument), AAX_ERROR_NULL_OBJECT) \
    F (5, AAX_Result, Operation5, (void* argument), 0, Slot7 (argument), AAX_ERROR_NULL_OBJECT) \
    F (6, AAX_Result, Operation6, (void* argument), 0, Slot8 (argument), AAX_ERROR_NULL_OBJECT) \
    F (7, AAX_Result, Operation7, (void* argument), 0, Slot9 (argument), AAX_ERROR_NULL_OBJECT) \
    F (8, AAX_Result, Operation8, (void* argument), 0, Slot10 (argument), AAX_ERROR_NULL_OBJECT) \
    F (9, AAX_Result, Operation9, (void* argument), 0, Slot11 (argument), AAX_ERROR_NULL_OBJECT) \
    F (10, AAX_Result, Operation10, (void* argument), 0, Slot12 (argument), AAX_ERROR_NULL_OBJECT) \
    F (11, AAX_Result, Operation11, (void* argument), 1, Slot13 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (12, AAX_Result, Operation12, (void* argument), 1, Slot14 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (13, AAX_Result, Operation13, (void* argument), 1, Slot15 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (14, AAX_Result, Operation14, (void* argument), 1, Slot16 (argument), AAX_ERROR_UNIMPLEMENTED)

/* One held interface serves every row; Operation7 forwards to host slot 9. */
#define AAX_AUTOMATION_DELEGATE_OPERATIONS(F, L) \
    F (1, AAX_Result, RegisterParameter, (const char* parameterId), 0, RegisterParameter (parameterId), AAX_ERROR_NULL_OBJECT) \
    F (2, AAX_Result, UnregisterParameter, (const char* parameterId), 0, UnregisterParameter (parameterId), AAX_ERROR_NULL_OBJECT) \
    F (3, AAX_Result, RequestValue, (const char* parameterId, double normalizedValue), 0, RequestValue (parameterId, normalizedValue), AAX_ERROR_NULL_OBJECT) \
    F (4, AAX_Result, ReportValue, (const char* parameterId, double normalizedValue), 0, ReportValue (parameterId, normalizedValue), AAX_ERROR_NULL_OBJECT) \
    F (5, AAX_Result, RequestTouch, (const char* parameterId), 0, RequestTouch (parameterId), AAX_ERROR_NULL_OBJECT) \
    F (6, AAX_Result, RequestRelease, (const char* parameterId), 0, RequestRelease (parameterId), AAX_ERROR_NULL_OBJECT) \
    F (7, AAX_Result, Operation7, (const char* parameterId), 0, Slot9 (parameterId), AAX_ERROR_NULL_OBJECT)

/* Absent values follow each row's answer type: 0 for GetType and Operation4, nullptr for GetPtr.
   Unlike most lists, the AAX_Result rows here answer AAX_ERROR_UNIMPLEMENTED even on index 0. */
#define AAX_VIEW_CONTAINER_OPERATIONS(F, L) \
    F (1, int32_t, GetType, (), 0, GetType (), 0) \
    F (2, void*, GetPtr, (), 0, GetPtr (), nullptr) \
    F (3, AAX_Result, Operation3, (void* argument), 0, Slot5 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (4, uint32_t, Operation4, (), 0, Slot6 (), 0) \
    F (5, AAX_Result, Operation5, (void* argument), 0, Slot7 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (6, AAX_Result, Operation6, (void* argument), 0, Slot8 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (7, AAX_Result, Operation7, (void* argument), 0, Slot9 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (8, AAX_Result, Operation8, (void* argument), 1, Slot10 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (9, AAX_Result, Operation9, (void* argument), 1, Slot11 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (10, AAX_Result, Operation10, (void* argument), 1, Slot12 (argument), AAX_ERROR_UNIMPLEMENTED)

/* Each row forwards to slot row+2, with rows 1 to 9 on the first page-table version and rows 10 to
   17 on the second. Every absent value is AAX_ERROR_UNIMPLEMENTED, whichever version is missing. */
#define AAX_PAGE_TABLE_OPERATIONS(F, L) \
    F (1, AAX_Result, Operation1, (void* argument), 0, Slot3 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (2, AAX_Result, Operation2, (void* argument), 0, Slot4 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (3, AAX_Result, Operation3, (void* argument), 0, Slot5 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (4, AAX_Result, Operation4, (void* argument), 0, Slot6 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (5, AAX_Result, Operation5, (void* argument), 0, Slot7 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (6, AAX_Result, Operation6, (void* argument), 0, Slot8 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (7, AAX_Result, Operation7, (void* argument), 0, Slot9 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (8, AAX_Result, Operation8, (void* argument), 0, Slot10 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (9, AAX_Result, Operation9, (void* argument), 0, Slot11 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (10, AAX_Result, Operation10, (void* argument), 1, Slot12 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (11, AAX_Result, Operation11, (void* argument), 1, Slot13 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (12, AAX_Result, Operation12, (void* argument), 1, Slot14 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (13, AAX_Result, Operation13, (void* argument), 1, Slot15 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (14, AAX_Result, Operation14, (void* argument), 1, Slot16 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (15, AAX_Result, Operation15, (void* argument), 1, Slot17 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (16, AAX_Result, Operation16, (void* argument), 1, Slot18 (argument), AAX_ERROR_UNIMPLEMENTED) \
    F (17, AAX_Result, Operation17, (void* argument), 1, Slot19 (argument), AAX_ERROR_UNIMPLEMENTED)

/* Each row uses a different version: Trace needs the first (index 0), ForwardToServicesV2 the
   second and ReportAssertion the third, so a host offering only the first version still traces.
   When their version is missing, ReportAssertion answers AAX_ERROR_NULL_OBJECT and
   ForwardToServicesV2 answers AAX_ERROR_UNIMPLEMENTED. */
#define AAX_HOST_SERVICES_OPERATIONS(F, L) \
    F (1, AAX_Result, ReportAssertion, (const char* file, int32_t line, const char* condition, int32_t flags), 2, ReportAssertion (file, line, condition, flags), AAX_ERROR_NULL_OBJECT) \
    F (2, AAX_Result, Trace, (int32_t priority, const char* message), 0, Trace (priority, message), AAX_ERROR_NULL_OBJECT) \
    F (3, AAX_Result, ForwardToServicesV2, (void* argument), 1, Slot5 (argument), AAX_ERROR_UNIMPLEMENTED)

/*  The host interfaces each wrapper holds, in its order. */
#define AAX_COLLECTION_HELD IACFHostCollectionV1
/* Index 0 is the first name in a list and 1 the second. Every held<N> in the wrappers and every F
   row's index refers to this order, so inserting a name shifts the meaning of all later indices. */
#define AAX_EFFECT_DESCRIPTOR_HELD IACFEffectDescriptorV1, IACFEffectDescriptorV2
#define AAX_COMPONENT_DESCRIPTOR_HELD IACFComponentDescriptorV1, IACFComponentDescriptorV2, IACFComponentDescriptorV3
/* Index 3 is not a property-map version but the description host, found by takeDescriptionHost or
   the wrapping constructor and checked before stem-format properties are added. */
#define AAX_PROPERTY_MAP_HELD IACFPropertyMapV1, IACFPropertyMapV2, IACFPropertyMapV3, IACFDescriptionHostV1
#define AAX_DESCRIPTION_HOST_HELD IACFDescriptionHostV1, IACFHostDefinition
#define AAX_FEATURE_INFO_HELD IACFFeatureInfoV1
/* Indices 3 and 4 are the page-table providers and 5 is the class factory. requestPageTable reads
   them as held<3>, held<4> and held<5>, and no forwarding row uses them. */
#define AAX_CONTROLLER_HELD IACFControllerV1, IACFControllerV2, IACFControllerV3, IACFPageTableProviderV1, IACFPageTableProviderV2, IACFClassFactory
#define AAX_TRANSPORT_HELD IACFTransportV1, IACFTransportV2
#define AAX_AUTOMATION_DELEGATE_HELD IACFAutomationDelegateV1
#define AAX_VIEW_CONTAINER_HELD IACFViewContainerV1, IACFViewContainerV2
#define AAX_PAGE_TABLE_HELD IACFPageTableV1, IACFPageTableV2
#define AAX_HOST_SERVICES_HELD IACFHostServicesV1, IACFHostServicesV2, IACFHostServicesV3

/* The held list expands into several comma-separated arguments, so every W macro passed here must
   take them as a variadic tail, as AAX_DECLARE_WRAPPER_INTERFACE does with its trailing ...; a
   fixed four-parameter W would fail on any wrapper holding more than one interface. */
#define AAX_WRAPPER_TABLE(W) \
    W (AAX_VCollection, AAX_ICollection, AAX_COLLECTION_OPERATIONS, AAX_COLLECTION_HELD) \
    W (AAX_VEffectDescriptor, AAX_IEffectDescriptor, AAX_EFFECT_DESCRIPTOR_OPERATIONS, AAX_EFFECT_DESCRIPTOR_HELD) \
    W (AAX_VComponentDescriptor, AAX_IComponentDescriptor, AAX_COMPONENT_DESCRIPTOR_OPERATIONS, AAX_COMPONENT_DESCRIPTOR_HELD) \
    W (AAX_VPropertyMap, AAX_IPropertyMap, AAX_PROPERTY_MAP_OPERATIONS, AAX_PROPERTY_MAP_HELD) \
    W (AAX_VDescriptionHost, AAX_IDescriptionHost, AAX_DESCRIPTION_HOST_OPERATIONS, AAX_DESCRIPTION_HOST_HELD) \
    W (AAX_VFeatureInfo, AAX_IFeatureInfo, AAX_FEATURE_INFO_OPERATIONS, AAX_FEATURE_INFO_HELD) \
    W (AAX_VController, AAX_IController, AAX_CONTROLLER_OPERATIONS, AAX_CONTROLLER_HELD) \
    W (AAX_VTransport, AAX_ITransport, AAX_TRANSPORT_OPERATIONS, AAX_TRANSPORT_HELD) \
    W (AAX_VAutomationDelegate, AAX_IAutomationDelegate, AAX_AUTOMATION_DELEGATE_OPERATIONS, AAX_AUTOMATION_DELEGATE_HELD) \
    W (AAX_VViewContainer, AAX_IViewContainer, AAX_VIEW_CONTAINER_OPERATIONS, AAX_VIEW_CONTAINER_HELD) \
    W (AAX_VPageTable, AAX_IPageTable, AAX_PAGE_TABLE_OPERATIONS, AAX_PAGE_TABLE_HELD) \
    W (AAX_VHostServices, AAX_IHostServices, AAX_HOST_SERVICES_OPERATIONS, AAX_HOST_SERVICES_HELD)

/*  Generators for the interfaces and the wrappers' forwarding operations. */
#define AAX_DECLARE_FORWARDED_OPERATION(operation, answer, name, parameters, heldIndex, hostCall, absent) \
    virtual answer name parameters = 0;
/* Both declaration generators produce pure virtual functions, so the interface's vtable order is
   the row order. No generator here reads the operation numbers, and moving a row changes the
   layout even if its number stays. */
#define AAX_DECLARE_LOCAL_OPERATION(operation, answer, name, parameters) \
    virtual answer name parameters = 0;
/* hostCall is pasted after host->, so it must be a call using the row's own parameter names, e.g.
   Slot20 (argument, 0, 0). Both the host's result and the absent value are cast to the answer
   type, which is how 0 becomes AAX_CBoolean and nullptr becomes void*. */
#define AAX_FORWARD_OPERATION(operation, answer, name, parameters, heldIndex, hostCall, absent) \
    answer name parameters override                                                    \
    {                                                                                  \
        auto* host = this->interfaces.template held<heldIndex>();                      \
        return host != nullptr ? static_cast<answer> (host->hostCall)                  \
                               : static_cast<answer> (absent);                         \
    }
/* Only the declaration is generated, so a wrapper whose list gains an L row must define that
   method in its source file or the program will not link. AAX_WRAPPER_BODY, below, declares
   interfaces itself and ends in public:. Fields written before it in a wrapper therefore stay
   private and outlive interfaces, while members after it are public. */
#define AAX_OVERRIDE_LOCAL_OPERATION(operation, answer, name, parameters) \
    answer name parameters override;

/** Declares the plug-in-side interface of a wrapper from its table. */
#define AAX_DECLARE_WRAPPER_INTERFACE(wrapper, interface, operations, ...)   \
    class interface                                                          \
    {                                                                        \
    public:                                                                  \
        virtual ~interface() = default;                                      \
        operations (AAX_DECLARE_FORWARDED_OPERATION, AAX_DECLARE_LOCAL_OPERATION) \
    };

/** The wrapper's held host interfaces and its forwarding operations; the
    wrapper's own class body goes on after this. */
#define AAX_WRAPPER_BODY(operations, ...)                                    \
public:                                                                      \
    using HostInterfaces = AAX_HostInterfaceSet<__VA_ARGS__>;                \
    operations (AAX_FORWARD_OPERATION, AAX_OVERRIDE_LOCAL_OPERATION)         \
    /** The held host interfaces, for tests and the library's own checks. */ \
    const HostInterfaces& Interfaces() const { return interfaces; }          \
                                                                             \
private:                                                                     \
    HostInterfaces interfaces;                                               \
                                                                             \
public:
