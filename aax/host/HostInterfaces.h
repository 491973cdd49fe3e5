/*
 * Declares each host interface as an abstract struct whose virtual functions follow its slot table
 * row by row, so the order of declaration is the virtual-table order the host calls through. Each
 * slot table is an X-macro of slot, answer type, name, parameters and arguments. The interface
 * table pairs each slot table with a base and an identifier from AcfIdentifiers.h, and one
 * expansion turns every pair into a struct. A later version derives from the earlier one, so its
 * first function continues after the base's last, and every struct carries an interfaceId that can
 * be passed to QueryInterface.
 */
#pragma once

#include "aax/host/AcfIdentifiers.h"

/*  Every host interface and version, each as a table of its slots in slot
    order: X (slot, answer type, name, parameters, arguments). A later version
    derives from the earlier one and continues its slot numbers. The tables
    declare the interfaces below and let tests build recording stand-ins from
    the same rows. Where the plug-in never relies on a slot's meaning the slot
    is a placeholder named after its number (see AcfBase.h).

    Argument choices the host leaves open, fixed here once:
      - field indices, meter identifiers, port and procedure numbers: int32_t
        or uint32_t as given;
      - property identifiers: uint32_t; numeric property values: int32_t;
        pointer property values: const void*;
      - process procedures travel as opaque pointers (void*); a registration
        writes its procedure identifier to an int32_t output;
      - a page-table request passes two 32-bit values (table type, page size)
        and the empty host table to fill.                                     */

#define ACF_CLASS_FACTORY_SLOTS(X) \
    X (3, ACFRESULT, CreateInstance, (IACFUnknown* outer, const acfUID& classId, const acfUID& iid, void** object), (outer, classId, iid, object))

/* AddEffect is entry 7 only because slots 3 to 6 each take one row; dropping a placeholder would
   move it to entry 6, and calls would reach a different host operation. */
#define ACF_HOST_COLLECTION_V1_SLOTS(X) \
    X (3, ACFRESULT, Slot3, (void* argument), (argument)) \
    X (4, ACFRESULT, Slot4, (void* argument), (argument)) \
    X (5, ACFRESULT, Slot5, (void* argument), (argument)) \
    X (6, ACFRESULT, Slot6, (void* argument), (argument)) \
    X (7, ACFRESULT, AddEffect, (const char* effectId, IACFUnknown* effectDescriptor), (effectId, effectDescriptor)) \
    X (8, ACFRESULT, SetManufacturerName, (const char* name), (name)) \
    X (9, ACFRESULT, AddPackageName, (const char* name), (name)) \
    X (10, ACFRESULT, SetPackageVersion, (uint32_t version), (version)) \
    X (11, ACFRESULT, SetProperties, (IACFUnknown* properties), (properties))

/* The feature is named by an acfUID passed by const reference, as AcfBase.h fixes for identifiers,
   and the answer comes back as an IACFUnknown* through the second argument. */
#define ACF_DESCRIPTION_HOST_V1_SLOTS(X) \
    X (3, ACFRESULT, AcquireFeatureProperties, (const acfUID& featureId, IACFUnknown** featureInfo), (featureId, featureInfo))

/* An empty table still declares a struct: the interface then has only the three root slots and
   carries its identifier. */
#define ACF_HOST_DEFINITION_SLOTS(X)

/* Like the host definition: the root slots and an interfaceId, nothing more. */
#define ACF_PLUGIN_DEFINITION_SLOTS(X)

/* SupportLevel writes a signed value through its pointer; AcquireProperties hands back an object
   as IACFUnknown*, the form AcfBase.h fixes for objects. */
#define ACF_FEATURE_INFO_V1_SLOTS(X) \
    X (3, ACFRESULT, SupportLevel, (int32_t* level), (level)) \
    X (4, ACFRESULT, AcquireProperties, (IACFUnknown** properties), (properties))

/* AddProcPtr takes the procedure as an opaque pointer together with its number, following the rule
   above for process procedures; the placeholders at 6 and 9 keep the eight functions at entries 3
   to 10. */
#define ACF_EFFECT_DESCRIPTOR_V1_SLOTS(X) \
    X (3, ACFRESULT, AddComponent, (IACFUnknown* componentDescriptor), (componentDescriptor)) \
    X (4, ACFRESULT, AddName, (const char* name), (name)) \
    X (5, ACFRESULT, AddCategory, (uint32_t category), (category)) \
    X (6, ACFRESULT, Slot6, (void* argument), (argument)) \
    X (7, ACFRESULT, AddProcPtr, (void* procPtr, int32_t procId), (procPtr, procId)) \
    X (8, ACFRESULT, SetProperties, (IACFUnknown* properties), (properties)) \
    X (9, ACFRESULT, Slot9, (void* argument), (argument)) \
    X (10, ACFRESULT, AddMeterDescription, (uint32_t meterId, const char* name, IACFUnknown* properties), (meterId, name, properties))

/* V1 ends at entry 10 (three root slots plus eight), so V2's single function, derived after them,
   lands at entry 11. */
#define ACF_EFFECT_DESCRIPTOR_V2_SLOTS(X) \
    X (11, ACFRESULT, Slot11, (void* argument), (argument))

/* Ports, MIDI nodes and process procedures are each bound to a field index, such as those
   EffectLayout.h names. A data-in port also takes its packet size, for example the 4-byte
   bypassPacketSize. The native registration writes its procedure number to the int32_t output. */
#define ACF_COMPONENT_DESCRIPTOR_V1_SLOTS(X) \
    X (3, ACFRESULT, Slot3, (void* argument), (argument)) \
    X (4, ACFRESULT, Slot4, (void* argument), (argument)) \
    X (5, ACFRESULT, AddAudioIn, (int32_t fieldIndex), (fieldIndex)) \
    X (6, ACFRESULT, AddAudioOut, (int32_t fieldIndex), (fieldIndex)) \
    X (7, ACFRESULT, AddAudioBufferLength, (int32_t fieldIndex), (fieldIndex)) \
    X (8, ACFRESULT, Slot8, (void* argument), (argument)) \
    X (9, ACFRESULT, Slot9, (void* argument), (argument)) \
    X (10, ACFRESULT, AddSideChainIn, (int32_t fieldIndex), (fieldIndex)) \
    X (11, ACFRESULT, AddDataInPort, (int32_t fieldIndex, uint32_t packetSize), (fieldIndex, packetSize)) \
    X (12, ACFRESULT, AddAuxOutputStem, (int32_t fieldIndex, int32_t stemFormat, const char* name), (fieldIndex, stemFormat, name)) \
    X (13, ACFRESULT, AddPrivateData, (int32_t fieldIndex, int32_t dataSize, int32_t options), (fieldIndex, dataSize, options)) \
    X (14, ACFRESULT, Slot14, (void* argument), (argument)) \
    X (15, ACFRESULT, AddMIDINode, (int32_t fieldIndex, int32_t nodeType, const char* name, uint32_t channelMask), (fieldIndex, nodeType, name, channelMask)) \
    X (16, ACFRESULT, AddProcessProc_Native, (void* processProc, IACFUnknown* properties, void* instanceInitProc, void* backgroundProc, int32_t* procId), (processProc, properties, instanceInitProc, backgroundProc, procId)) \
    X (17, ACFRESULT, AddProcessProc_TI, (const void* dllFileName, const void* processProcName, IACFUnknown* properties, const void* instanceInitProcName, const void* backgroundProcName, int32_t* procId), (dllFileName, processProcName, properties, instanceInitProcName, backgroundProcName, procId)) \
    X (18, ACFRESULT, AddMeters, (int32_t fieldIndex, const uint32_t* meterIds, uint32_t meterCount), (fieldIndex, meterIds, meterCount))

/* This placeholder takes entry 19, so V3's AddProcessProc lands at entry 20. */
#define ACF_COMPONENT_DESCRIPTOR_V2_SLOTS(X) \
    X (19, ACFRESULT, Slot19, (void* argument), (argument))

/* Takes an array procIds bounded by maxCount, rather than a single output as AddProcessProc_Native
   does. */
#define ACF_COMPONENT_DESCRIPTOR_V3_SLOTS(X) \
    X (20, ACFRESULT, AddProcessProc, (IACFUnknown* properties, int32_t* procIds, int32_t maxCount), (properties, procIds, maxCount))

/* GetProperty answers an AAX_CBoolean rather than a result code and writes the value through its
   pointer; property identifiers and numeric values use the uint32_t and int32_t fixed above. */
#define ACF_PROPERTY_MAP_V1_SLOTS(X) \
    X (3, AAX_CBoolean, GetProperty, (uint32_t propertyId, int32_t* value), (propertyId, value)) \
    X (4, ACFRESULT, AddProperty, (uint32_t propertyId, int32_t value), (propertyId, value)) \
    X (5, ACFRESULT, RemoveProperty, (uint32_t propertyId), (propertyId))

/* Two placeholders hold V3's pointer slots at entries 8 and 9; slot 7 keeps an AAX_CBoolean answer
   type even as a placeholder. */
#define ACF_PROPERTY_MAP_V2_SLOTS(X) \
    X (6, ACFRESULT, Slot6, (void* argument), (argument)) \
    X (7, AAX_CBoolean, Slot7, (void* argument), (argument))

/* Pointer-valued properties travel as const void*, as fixed above, and GetPointer answers a flag
   the same way GetProperty does. */
#define ACF_PROPERTY_MAP_V3_SLOTS(X) \
    X (8, AAX_CBoolean, GetPointer, (uint32_t propertyId, const void** value), (propertyId, value)) \
    X (9, ACFRESULT, AddPointer, (uint32_t propertyId, const void* value), (propertyId, value))

/* Of the seventeen V1 slots, 3 to 19, only PostPacket has a declared signature: a field index, a
   data pointer and a byte count. The other rows exist to keep it at entry 12 and V2 at 20. */
#define ACF_CONTROLLER_V1_SLOTS(X) \
    X (3, ACFRESULT, Slot3, (void* argument), (argument)) \
    X (4, ACFRESULT, Slot4, (void* argument), (argument)) \
    X (5, ACFRESULT, Slot5, (void* argument), (argument)) \
    X (6, ACFRESULT, Slot6, (void* argument), (argument)) \
    X (7, ACFRESULT, Slot7, (void* argument), (argument)) \
    X (8, ACFRESULT, Slot8, (void* argument), (argument)) \
    X (9, ACFRESULT, Slot9, (void* argument), (argument)) \
    X (10, ACFRESULT, Slot10, (void* argument), (argument)) \
    X (11, ACFRESULT, Slot11, (void* argument), (argument)) \
    X (12, ACFRESULT, PostPacket, (int32_t fieldIndex, const void* data, uint32_t size), (fieldIndex, data, size)) \
    X (13, ACFRESULT, Slot13, (void* argument), (argument)) \
    X (14, ACFRESULT, Slot14, (void* argument), (argument)) \
    X (15, ACFRESULT, Slot15, (void* argument), (argument)) \
    X (16, ACFRESULT, Slot16, (void* argument), (argument)) \
    X (17, ACFRESULT, Slot17, (void* argument), (argument)) \
    X (18, ACFRESULT, Slot18, (void* argument), (argument)) \
    X (19, ACFRESULT, Slot19, (void* argument), (argument))

#define ACF_CONTROLLER_V2_SLOTS(X) \
    X (20, ACFRESULT, Slot20, (void* argument, int32_t second, int32_t third), (argument, second, third)) \
    X (21, ACFRESULT, Slot21, (void* argument), (argument)) \
    X (22, ACFRESULT, Slot22, (IACFUnknown** output), (output)) \
    X (23, ACFRESULT, Slot23, (void* argument), (argument))

/* Continues at 24, after V2's last slot, 23. */
#define ACF_CONTROLLER_V3_SLOTS(X) \
    X (24, ACFRESULT, Slot24, (void* argument), (argument)) \
    X (25, ACFRESULT, Slot25, (void* argument), (argument))

/* Each provider slot takes a table type, a page size and the host's empty table, matching the
   page-table request rule above and the first two parameters of the effect's UpdatePageTable. */
#define ACF_PAGE_TABLE_PROVIDER_V1_SLOTS(X) \
    X (3, ACFRESULT, Slot3, (uint32_t tableType, int32_t pageSize, IACFUnknown* table), (tableType, pageSize, table)) \
    X (4, ACFRESULT, Slot4, (uint32_t tableType, int32_t pageSize, IACFUnknown* table), (tableType, pageSize, table))

/* V2 repeats the same three-argument form at entries 5 and 6. */
#define ACF_PAGE_TABLE_PROVIDER_V2_SLOTS(X) \
    X (5, ACFRESULT, Slot5, (uint32_t tableType, int32_t pageSize, IACFUnknown* table), (tableType, pageSize, table)) \
    X (6, ACFRESULT, Slot6, (uint32_t tableType, int32_t pageSize, IACFUnknown* table), (tableType, pageSize, table))

/* All ten transport slots, 3 to 12, are placeholders; they are still spelled out so that V2 starts
   at entry 13. */
#define ACF_TRANSPORT_V1_SLOTS(X) \
    X (3, ACFRESULT, Slot3, (void* argument), (argument)) \
    X (4, ACFRESULT, Slot4, (void* argument), (argument)) \
    X (5, ACFRESULT, Slot5, (void* argument), (argument)) \
    X (6, ACFRESULT, Slot6, (void* argument), (argument)) \
    X (7, ACFRESULT, Slot7, (void* argument), (argument)) \
    X (8, ACFRESULT, Slot8, (void* argument), (argument)) \
    X (9, ACFRESULT, Slot9, (void* argument), (argument)) \
    X (10, ACFRESULT, Slot10, (void* argument), (argument)) \
    X (11, ACFRESULT, Slot11, (void* argument), (argument)) \
    X (12, ACFRESULT, Slot12, (void* argument), (argument))

/* Four more placeholders, at entries 13 to 16. */
#define ACF_TRANSPORT_V2_SLOTS(X) \
    X (13, ACFRESULT, Slot13, (void* argument), (argument)) \
    X (14, ACFRESULT, Slot14, (void* argument), (argument)) \
    X (15, ACFRESULT, Slot15, (void* argument), (argument)) \
    X (16, ACFRESULT, Slot16, (void* argument), (argument))

/* Parameters are named by NUL-terminated texts, like the const char* identifiers of the
   effect-parameters interface, and values are normalized doubles. Slot 9 keeps a real
   one-identifier parameter list although its meaning is left open. */
#define ACF_AUTOMATION_DELEGATE_V1_SLOTS(X) \
    X (3, ACFRESULT, RegisterParameter, (const char* parameterId), (parameterId)) \
    X (4, ACFRESULT, UnregisterParameter, (const char* parameterId), (parameterId)) \
    X (5, ACFRESULT, RequestValue, (const char* parameterId, double normalizedValue), (parameterId, normalizedValue)) \
    X (6, ACFRESULT, ReportValue, (const char* parameterId, double normalizedValue), (parameterId, normalizedValue)) \
    X (7, ACFRESULT, RequestTouch, (const char* parameterId), (parameterId)) \
    X (8, ACFRESULT, RequestRelease, (const char* parameterId), (parameterId)) \
    X (9, ACFRESULT, Slot9, (const char* parameterId), (parameterId))

/* GetType, GetPtr and Slot6 take no arguments and answer a value directly, per the rule in
   AcfBase.h; GetPtr's answer is the window the GUI's CreateViewContainer places the editor on. */
#define ACF_VIEW_CONTAINER_V1_SLOTS(X) \
    X (3, int32_t, GetType, (), ()) \
    X (4, void*, GetPtr, (), ()) \
    X (5, ACFRESULT, Slot5, (void* argument), (argument)) \
    X (6, uint32_t, Slot6, (), ()) \
    X (7, ACFRESULT, Slot7, (void* argument), (argument)) \
    X (8, ACFRESULT, Slot8, (void* argument), (argument)) \
    X (9, ACFRESULT, Slot9, (void* argument), (argument))

/* Three more placeholders, at entries 10 to 12. */
#define ACF_VIEW_CONTAINER_V2_SLOTS(X) \
    X (10, ACFRESULT, Slot10, (void* argument), (argument)) \
    X (11, ACFRESULT, Slot11, (void* argument), (argument)) \
    X (12, ACFRESULT, Slot12, (void* argument), (argument))

/* Nine placeholders at entries 3 to 11: no page-table operation's meaning is relied on, and the
   rows exist so that V2 starts at 12. */
#define ACF_PAGE_TABLE_V1_SLOTS(X) \
    X (3, ACFRESULT, Slot3, (void* argument), (argument)) \
    X (4, ACFRESULT, Slot4, (void* argument), (argument)) \
    X (5, ACFRESULT, Slot5, (void* argument), (argument)) \
    X (6, ACFRESULT, Slot6, (void* argument), (argument)) \
    X (7, ACFRESULT, Slot7, (void* argument), (argument)) \
    X (8, ACFRESULT, Slot8, (void* argument), (argument)) \
    X (9, ACFRESULT, Slot9, (void* argument), (argument)) \
    X (10, ACFRESULT, Slot10, (void* argument), (argument)) \
    X (11, ACFRESULT, Slot11, (void* argument), (argument))

/* Eight placeholders continue at entries 12 to 19. */
#define ACF_PAGE_TABLE_V2_SLOTS(X) \
    X (12, ACFRESULT, Slot12, (void* argument), (argument)) \
    X (13, ACFRESULT, Slot13, (void* argument), (argument)) \
    X (14, ACFRESULT, Slot14, (void* argument), (argument)) \
    X (15, ACFRESULT, Slot15, (void* argument), (argument)) \
    X (16, ACFRESULT, Slot16, (void* argument), (argument)) \
    X (17, ACFRESULT, Slot17, (void* argument), (argument)) \
    X (18, ACFRESULT, Slot18, (void* argument), (argument)) \
    X (19, ACFRESULT, Slot19, (void* argument), (argument))

/* One placeholder at 3 puts Trace at entry 4; it takes a signed priority and a message text. */
#define ACF_HOST_SERVICES_V1_SLOTS(X) \
    X (3, ACFRESULT, Slot3, (void* argument), (argument)) \
    X (4, ACFRESULT, Trace, (int32_t priority, const char* message), (priority, message))

/* A single placeholder at entry 5, so V3's ReportAssertion falls at entry 6. */
#define ACF_HOST_SERVICES_V2_SLOTS(X) \
    X (5, ACFRESULT, Slot5, (void* argument), (argument))

/* Takes the file, line and condition texts of an assertion, plus flags, each passed separately. */
#define ACF_HOST_SERVICES_V3_SLOTS(X) \
    X (6, ACFRESULT, ReportAssertion, (const char* file, int32_t line, const char* condition, int32_t flags), (file, line, condition, flags))

/*  The interfaces: X (interface, base, slot table, identifier). */
#define ACF_HOST_INTERFACE_TABLE(X) \
    X (IACFClassFactory, IACFUnknown, ACF_CLASS_FACTORY_SLOTS, IID_IACFClassFactory) \
    X (IACFPluginDefinition, IACFUnknown, ACF_PLUGIN_DEFINITION_SLOTS, IID_IACFPluginDefinition) \
    X (IACFHostDefinition, IACFUnknown, ACF_HOST_DEFINITION_SLOTS, IID_IACFHostDefinition) \
    X (IACFHostCollectionV1, IACFUnknown, ACF_HOST_COLLECTION_V1_SLOTS, IID_HostCollectionV1) \
    X (IACFDescriptionHostV1, IACFUnknown, ACF_DESCRIPTION_HOST_V1_SLOTS, IID_DescriptionHostV1) \
    X (IACFFeatureInfoV1, IACFUnknown, ACF_FEATURE_INFO_V1_SLOTS, IID_FeatureInfoV1) \
    X (IACFEffectDescriptorV1, IACFUnknown, ACF_EFFECT_DESCRIPTOR_V1_SLOTS, IID_EffectDescriptorV1) \
    X (IACFEffectDescriptorV2, IACFEffectDescriptorV1, ACF_EFFECT_DESCRIPTOR_V2_SLOTS, IID_EffectDescriptorV2) \
    X (IACFComponentDescriptorV1, IACFUnknown, ACF_COMPONENT_DESCRIPTOR_V1_SLOTS, IID_ComponentDescriptorV1) \
    X (IACFComponentDescriptorV2, IACFComponentDescriptorV1, ACF_COMPONENT_DESCRIPTOR_V2_SLOTS, IID_ComponentDescriptorV2) \
    X (IACFComponentDescriptorV3, IACFComponentDescriptorV2, ACF_COMPONENT_DESCRIPTOR_V3_SLOTS, IID_ComponentDescriptorV3) \
    X (IACFPropertyMapV1, IACFUnknown, ACF_PROPERTY_MAP_V1_SLOTS, IID_PropertyMapV1) \
    X (IACFPropertyMapV2, IACFPropertyMapV1, ACF_PROPERTY_MAP_V2_SLOTS, IID_PropertyMapV2) \
    X (IACFPropertyMapV3, IACFPropertyMapV2, ACF_PROPERTY_MAP_V3_SLOTS, IID_PropertyMapV3) \
    X (IACFControllerV1, IACFUnknown, ACF_CONTROLLER_V1_SLOTS, IID_ControllerV1) \
    X (IACFControllerV2, IACFControllerV1, ACF_CONTROLLER_V2_SLOTS, IID_ControllerV2) \
    X (IACFControllerV3, IACFControllerV2, ACF_CONTROLLER_V3_SLOTS, IID_ControllerV3) \
    X (IACFPageTableProviderV1, IACFUnknown, ACF_PAGE_TABLE_PROVIDER_V1_SLOTS, IID_PageTableProviderV1) \
    X (IACFPageTableProviderV2, IACFPageTableProviderV1, ACF_PAGE_TABLE_PROVIDER_V2_SLOTS, IID_PageTableProviderV2) \
    X (IACFTransportV1, IACFUnknown, ACF_TRANSPORT_V1_SLOTS, IID_TransportV1) \
    X (IACFTransportV2, IACFTransportV1, ACF_TRANSPORT_V2_SLOTS, IID_TransportV2) \
    X (IACFAutomationDelegateV1, IACFUnknown, ACF_AUTOMATION_DELEGATE_V1_SLOTS, IID_AutomationDelegateV1) \
    X (IACFViewContainerV1, IACFUnknown, ACF_VIEW_CONTAINER_V1_SLOTS, IID_ViewContainerV1) \
    X (IACFViewContainerV2, IACFViewContainerV1, ACF_VIEW_CONTAINER_V2_SLOTS, IID_ViewContainerV2) \
    X (IACFPageTableV1, IACFUnknown, ACF_PAGE_TABLE_V1_SLOTS, IID_PageTableV1) \
    X (IACFPageTableV2, IACFPageTableV1, ACF_PAGE_TABLE_V2_SLOTS, IID_PageTableV2) \
    X (IACFHostServicesV1, IACFUnknown, ACF_HOST_SERVICES_V1_SLOTS, IID_HostServicesV1) \
    X (IACFHostServicesV2, IACFHostServicesV1, ACF_HOST_SERVICES_V2_SLOTS, IID_HostServicesV2) \
    X (IACFHostServicesV3, IACFHostServicesV2, ACF_HOST_SERVICES_V3_SLOTS, IID_HostServicesV3)

/* Each row becomes one pure virtual function. The slot column is not used here, so a function's
   virtual-table position comes only from where its row sits, and the numbers must be kept in step
   with the rows by hand. */
#define ACF_DECLARE_HOST_SLOT(slot, answer, name, parameters, arguments) virtual answer name parameters = 0;
/* The destructor is protected and non-virtual, as in IACFUnknown, so no code can delete a host
   object through these types; lifetime goes through AddRef and Release. interfaceId is a reference
   to the acf constant, so it names that same object. */
#define ACF_DECLARE_HOST_INTERFACE(interface, base, slots, identifier) \
    struct interface : base                                                 \
    {                                                                       \
        static constexpr const acfUID& interfaceId = acf::identifier;       \
        slots (ACF_DECLARE_HOST_SLOT)                                       \
    protected:                                                              \
        ~interface() = default;                                             \
    };
/* Declares every interface in table order. A derived version must come after its base in the
   table, because its struct names the base, and the #undefs let another expansion define the
   helper macros afresh. */
ACF_HOST_INTERFACE_TABLE (ACF_DECLARE_HOST_INTERFACE)
#undef ACF_DECLARE_HOST_INTERFACE
#undef ACF_DECLARE_HOST_SLOT
