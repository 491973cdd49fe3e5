/*
 * Turns one table of interface and class identifiers into named constexpr acfUID constants in
 * namespace acf, so each identifier's text appears once and is parsed at compile time by
 * acfUID::fromText. The table is an X-macro, so another expansion can build a different list from
 * the same rows; ACF_DEFINE_IDENTIFIER below is the expansion that defines the constants.
 * HostInterfaces.h names these constants when it attaches an identifier to each host interface.
 */
#pragma once

#include "aax/host/AcfBase.h"

/*  Every interface and class identifier that crosses the AAX boundary, in one
    table: X (name, text). Versions of one host interface are numbered V1, V2,
    V3 in the order the plug-in queries them.                                  */
#define ACF_IDENTIFIER_TABLE(X) \
    X (IID_IACFUnknown,                        "00000000-0000-0000-C000-000000000046") \
    X (IID_IACFClassFactory,                   "382B6A96-7FD0-11D6-BCFE-00306542A024") \
    X (IID_IACFPluginDefinition,               "00EEF015-7FD0-11D6-8485-00306542A024") \
    X (IID_IACFHostDefinition,                 "E51741F1-7FCF-11D6-AAC3-00306542A024") \
    X (CLSID_HostCollection,                   "89882C2D-77BC-42EF-707B-7981B7BD0CCA") \
    X (IID_HostCollectionV1,                   "96D42C2D-EBBC-41DF-B1AB-9991A2EE0CCA") \
    X (IID_DescriptionHostV1,                  "E5BC71DF-4C1F-4CC4-814A-5A7DD0E70EF5") \
    X (CLSID_HostServices,                     "88882C2D-EBBC-42EF-C0AB-8981B0BD0CCA") \
    X (IID_HostServicesV1,                     "96D42C2D-EBBC-41EF-B0AB-9991A0ED0CCA") \
    X (IID_HostServicesV2,                     "A207EE9E-B442-11E4-A71E-12E3F512A338") \
    X (IID_HostServicesV3,                     "12BEA399-9A4F-4353-8098-3916FA71898D") \
    X (CLSID_EffectDescriptor,                 "89872C2D-75BC-423F-401B-F9A1BAAD0CCA") \
    X (IID_EffectDescriptorV1,                 "96D42C2D-EBBC-41EF-D1CB-499442E40FDA") \
    X (IID_EffectDescriptorV2,                 "41ECCC52-416B-4072-84BD-40B05210A74C") \
    X (CLSID_ComponentDescriptor,              "94872C3D-95BC-413D-D0DB-D9B12AAD0CCA") \
    X (IID_ComponentDescriptorV1,              "96E42C2D-E2BC-51EF-61C7-48994AEB0CDA") \
    X (IID_ComponentDescriptorV2,              "1895259E-AAA9-4F0F-A985-149837B76F89") \
    X (IID_ComponentDescriptorV3,              "979CFCD4-2BCB-43AE-9CD0-2D0ECD2ADCD5") \
    X (CLSID_PropertyMap,                      "A587AD3D-D53C-4ADC-D0DD-D9D12DDDDCDA") \
    X (IID_PropertyMapV1,                      "96EE2C2D-EECC-5EFF-E2D7-E849E3E2EEEE") \
    X (IID_PropertyMapV2,                      "7177DF80-7C9C-11E2-B92A-0800200C9A66") \
    X (IID_PropertyMapV3,                      "6D4AB208-D34B-4368-B4F1-58BC243F45C9") \
    X (IID_FeatureInfoV1,                      "24545609-A7C4-44D4-ABB8-CF13EA9D0BDF") \
    X (IID_ControllerV1,                       "9D5E3E3D-52DC-5EFB-2018-DE1DE2E63F4E") \
    X (IID_ControllerV2,                       "4C59AA0E-D7C0-4205-8B6C-32468D42D202") \
    X (IID_ControllerV3,                       "DD6F168C-DA86-44F8-B864-D6CD221926E7") \
    X (IID_PageTableProviderV1,                "2E9D35FB-BACC-4B2C-B5D7-C6E851F569BD") \
    X (IID_PageTableProviderV2,                "06C6B83E-9D87-4938-8A38-F8E45B10A24A") \
    X (CLSID_PageTable,                        "DBC22879-A24E-4AC6-9721-938B72D8E81B") \
    X (IID_PageTableV1,                        "33C9E5BE-1CE3-4085-91A7-09D6F8EE4B64") \
    X (IID_PageTableV2,                        "D0F25D1B-9C5B-4D2E-8F1F-45BC934732F7") \
    X (IID_TransportV1,                        "5CEE4EF4-6337-4359-B63B-FE58DC36543A") \
    X (IID_TransportV2,                        "203CBD9F-982C-4FE6-A827-07480257AEC3") \
    X (IID_AutomationDelegateV1,               "9D5E3D3D-42DC-5EFA-2217-EEE2E8E53E2E") \
    X (IID_ViewContainerV1,                    "22DA0BBC-D550-4D5E-8CC6-734483B8837F") \
    X (IID_ViewContainerV2,                    "9143A0BE-7A79-4D02-AE25-AADBA76A50B2") \
    X (IID_EffectParametersV1,                 "964E333D-334C-533F-C2C7-3834C3C23E3E") \
    X (IID_EffectParametersV2,                 "F1F47D06-308F-4CC5-9C7C-50A83F8AB813") \
    X (IID_EffectParametersV3,                 "D2540E9D-9163-42BB-A6FD-81E10EA32498") \
    X (IID_EffectParametersV4,                 "2E485536-31A3-4697-9C16-E59BF6B28A41") \
    X (IID_EffectGUIV1,                        "964E323D-424C-5E1A-2227-282423222E1E")

namespace acf
{
/* Each text must be exactly 36 characters, because fromText takes a reference to a 37-element char
   array, so a text of any other length does not compile. Declaring the constants inline constexpr
   gives every file that includes this header one shared object per name, so a reference to a
   constant, such as the interfaceId member in HostInterfaces.h, names that same variable
   everywhere. */
#define ACF_DEFINE_IDENTIFIER(name, text) inline constexpr acfUID name = acfUID::fromText (text);
/* Expands the table once; the #undef after it frees the helper name for other expansions. For
   example, the row IID_IACFUnknown becomes acf::IID_IACFUnknown, the identifier the GUI's
   Initialize passes to QueryInterface to reach an object's root. */
ACF_IDENTIFIER_TABLE (ACF_DEFINE_IDENTIFIER)
#undef ACF_DEFINE_IDENTIFIER
}
