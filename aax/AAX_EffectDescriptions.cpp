/*
 * Builds the plug-in's single effect description for the host. GetEffectDescriptions checks the
 * collection, makes one effect descriptor with a component and a property map, then calls the
 * descriptor methods in array order, with describeComponent filling the component before it is
 * attached. Each step's result is gathered in an array and the first non-success code is returned.
 * Every call is made while the array is built, so a failing step does not stop the later ones;
 * only the returned code shows the failure.
 */
#include "aax/AAX_EffectDescriptions.h"

#include "aax/TalvoraAaxEffect.h"
#include "aax/TalvoraAaxGUI.h"
#include "aax/host/EffectLayout.h"
#include "aax/host/ProcessContext.h"
#include "plugin/PluginIdentity.h"

#include <string>

namespace
{
using namespace aax_layout;
using Identity = talvora::PluginIdentity;

AAX_Result describeComponent (AAX_IComponentDescriptor& component)
{
    int32_t processProcId = 0;
    // The string lives until the function returns, so the c_str pointer handed to AddMIDINode
    // stays valid for that call.
    const std::string midiOutputName = std::string (Identity::productName) + " Out";
    // Braced initialisers are evaluated left to right, so the calls run in the written order; the
    // private data field is one pointer wide.
    const AAX_Result results[] = {
        component.AddAudioOut (audioOutputField),
        component.AddAudioBufferLength (bufferLengthField),
        component.AddPrivateData (processorField, int32_t (sizeof (void*)), 0),
        component.AddDataInPort (bypassField, bypassPacketSize),
        component.AddMIDINode (midiInputField, midiNodeInput, Identity::productName, allMidiChannels),
        component.AddMIDINode (midiOutputField, midiNodeOutput, midiOutputName.c_str(), allMidiChannels),
        component.AddProcessProc_Native (reinterpret_cast<void*> (&TalvoraAaxEffect::processInstances), nullptr,
                                         nullptr, nullptr, &processProcId),
    };
    for (const AAX_Result result : results)
        if (result != AAX_SUCCESS)
            return result;
    return AAX_SUCCESS;
}
}

AAX_Result GetEffectDescriptions (AAX_ICollection* collection)
{
    if (collection == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    AAX_IEffectDescriptor* effect = collection->NewDescriptor();
    // A null effect leaves both pointers null, so the single check below also covers a failed
    // NewDescriptor.
    AAX_IComponentDescriptor* component = effect != nullptr ? effect->NewComponentDescriptor() : nullptr;
    AAX_IPropertyMap* properties = effect != nullptr ? effect->NewPropertyMap() : nullptr;
    if (component == nullptr || properties == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    // A synthesizer: no audio input, a stereo output.
    const AAX_Result results[] = {
        effect->AddName (Identity::productName),
        effect->AddProcPtr (reinterpret_cast<void*> (&TalvoraAaxEffect::create), AAX_ProcPtrID_Create_EffectParameters),
        effect->AddProcPtr (reinterpret_cast<void*> (&TalvoraAaxGUI::create), AAX_ProcPtrID_Create_EffectGUI),
        properties->AddProperty (inputStemFormatProperty, noStem),
        properties->AddProperty (outputStemFormatProperty, stereoStem),
        effect->SetProperties (properties),
        describeComponent (*component),
        effect->AddComponent (component),
        collection->AddEffect (Identity::aaxIdentifier, effect),
        collection->SetManufacturerName (Identity::manufacturerName),
        collection->AddPackageName (Identity::productName),
    };
    for (const AAX_Result result : results)
        if (result != AAX_SUCCESS)
            return result;
    return AAX_SUCCESS;
}
