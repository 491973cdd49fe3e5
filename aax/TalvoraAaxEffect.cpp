/*
 * Bridges a JUCE AudioProcessor into AAX. Each instance owns a processor and mirrors its
 * parameters as host parameters named "0", "1" and so on, beside a master bypass. The processor is
 * made and destroyed on the shared message thread. Its listener callbacks push editor edits into
 * the host's parameters, while host updates flow back through UpdateParameterNormalizedValue, with
 * editorValues telling an echo from a new value. EffectInit registers parameters and the bypass
 * packet and prepares the processor. processInstances reaches each instance through the pointer
 * ResetFieldData writes into the processor field, and process cuts blocks into spans for
 * renderSpan. Full processor state travels as chunk index 1.
 */
#include "aax/TalvoraAaxEffect.h"

#include "aax/AAX_CBinaryDisplayDelegate.h"
#include "aax/AAX_CBinaryTaperDelegate.h"
#include "aax/AAX_CLinearTaperDelegate.h"
#include "aax/AAX_CNumberDisplayDelegate.h"
#include "aax/AAX_CParameter.h"
#include "aax/AAX_HostCallGuard.h"
#include "aax/AAX_VController.h"
#include "aax/host/EffectLayout.h"

// JUCE's helper calls the plug-in's factory (plugin/PluginEntry.cpp).
#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

namespace
{
constexpr const char* masterBypassIdentifier = "MasterBypassID";
// Bounds both the editorValues array and the slots slotOf accepts.
constexpr int numSlots = 128;
// NaN marks a slot with no pending editor edit. NaN never equals anything, so no real value can
// match it.
constexpr float noEditorValue = std::numeric_limits<float>::quiet_NaN();

/** The slot of an identifier "0" to "127" (decimal, no sign or padding), or -1. */
int slotOf (const char* identifier)
{
    // At most three characters. "127" reads as 1, 12, 127, while "128" parses to 128 and is
    // refused by the final range check. "MasterBypassID" fails the length test.
    if (identifier == nullptr || identifier[0] == 0 || std::strlen (identifier) > 3)
        return -1;
    // A leading zero is allowed only alone, so "07" is refused and each slot has exactly one
    // identifier.
    if (identifier[0] == '0' && identifier[1] != 0)
        return -1;
    int slot = 0;
    for (const char* c = identifier; *c != 0; ++c)
    {
        if (*c < '0' || *c > '9')
            return -1;
        slot = slot * 10 + (*c - '0');
    }
    return slot < numSlots ? slot : -1;
}

juce::String identifierOf (int slot)
{
    return juce::String (slot);
}

/** The normalised value the processor's parameter reads from a host's text,
    when the text holds a value: a number at its start, read as the number
    display reads it, or one of the parameter's own state names ("Off",
    "Saw"), which the parameter shows again for the value it reads. The
    processor answers any other text with a value of its own choosing, which
    a host must not take for what was typed. */
bool readValueText (const juce::AudioProcessorParameter& parameter, const AAX_IString& text, float& normalised)
{
    const auto typed = juce::String::fromUTF8 (text.Get());
    // The processor's parse is taken first. It is kept only if AAX's float reader finds a number,
    // or if showing it again gives back the typed text ignoring case and edge spaces; typing "saw"
    // for a value shown as "Saw" passes.
    const float read = parameter.getValueForText (typed);
    float number = 0.0f;
    const bool isNumber = AAX_ReadFloatText (AAX_CString (text), &number);
    if (! isNumber && ! parameter.getText (read, 1024).trim().equalsIgnoreCase (typed.trim()))
        return false;
    normalised = read;
    return true;
}

/** Every instance alive in the process, by its root unknown. Touched only
    when an instance is made or destroyed and when an editor looks for its
    instance, never by the process procedure. */
struct LiveInstances
{
    std::mutex lock;
    std::vector<std::pair<const IACFUnknown*, TalvoraAaxEffect*>> instances;

    static LiveInstances& get()
    {
        // A function-local static, built on first use, so it exists before the first instance
        // registers.
        static LiveInstances live;
        return live;
    }
};
}

TalvoraAaxEffect::TalvoraAaxEffect()
{
    // Every slot starts with no pending editor edit.
    for (auto& value : editorValues)
        value.store (noEditorValue);

    // The factory runs on the message thread. Since the call waits, processor is set before the
    // next line uses it.
    messageThread.callOnMessageThread ([this]
    {
        processor = juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_AAX);
    });
    // From here on, editor edits and gestures reach the host parameters through the listener
    // callbacks below.
    processor->addListener (this);
    // Reserves space up front for the events process adds to midi in each span.
    midi.ensureSize (8192);

    auto& live = LiveInstances::get();
    const std::lock_guard<std::mutex> hold (live.lock);
    // Keyed by the outer unknown, which is what findInstance compares against.
    live.instances.emplace_back (GetOuterUnknown(), this);
}

TalvoraAaxEffect::~TalvoraAaxEffect()
{
    {
        // Removed first, so findInstance cannot hand out an instance that is being destroyed.
        auto& live = LiveInstances::get();
        const std::lock_guard<std::mutex> hold (live.lock);
        live.instances.erase (std::remove_if (live.instances.begin(), live.instances.end(),
                                              [this] (const auto& entry) { return entry.second == this; }),
                              live.instances.end());
    }
    // Stops listener callbacks before the registry and processor are torn down.
    processor->removeListener (this);
    // The parameters unregister through the delegate before it goes.
    parameterRegistry.RemoveAll();
    // Resources are released and the processor destroyed on the message thread, where it was
    // created.
    messageThread.callOnMessageThread ([this]
    {
        processor->releaseResources();
        processor.reset();
    });
}

AAX_IACFEffectParameters* TalvoraAaxEffect::create()
{
    try
    {
        // An exception from the constructor or the factory becomes a null effect for the host.
        return new TalvoraAaxEffect();
    }
    catch (...)
    {
        AAXTrace (AAX_TRACE_PRIORITY_ERROR, "TalvoraAaxEffect::create exception caught");
        return nullptr;
    }
}

TalvoraAaxEffect* TalvoraAaxEffect::findInstance (const IACFUnknown* rootUnknown)
{
    // A linear scan under the lock, with one entry per live instance.
    if (rootUnknown == nullptr)
        return nullptr;
    auto& live = LiveInstances::get();
    const std::lock_guard<std::mutex> hold (live.lock);
    for (const auto& [unknown, instance] : live.instances)
        if (unknown == rootUnknown)
            return instance;
    return nullptr;
}

juce::AudioProcessorParameter* TalvoraAaxEffect::hostParameterFor (const char* identifier) const
{
    const int slot = slotOf (identifier);
    const auto& parameters = processor->getParameters();
    // Null for bypass, malformed identifiers and slots past the processor's parameter count. The
    // getters then fall back to the base class.
    return slot >= 0 && slot < parameters.size() ? parameters[slot] : nullptr;
}

AAX_Result TalvoraAaxEffect::EffectInit()
{
    // If the registry refuses a parameter, it is deleted here. Otherwise the registry keeps it.
    auto* bypass = new AAX_CParameter<bool> (masterBypassIdentifier, AAX_CString ("Master Bypass"), false,
                                             AAX_CBinaryTaperDelegate<bool>(),
                                             AAX_CBinaryDisplayDelegate<bool> ("bypass", "on"), true);
    if (! parameterRegistry.Add (bypass))
        delete bypass;

    const auto& parameters = processor->getParameters();
    for (int slot = 0; slot < parameters.size(); ++slot)
    {
        const auto* source = parameters[slot];
        // Each host parameter uses the processor's own normalised 0..1 range with a linear taper,
        // so values pass between the two sides without conversion.
        auto* parameter = new AAX_CParameter<float> (identifierOf (slot).toRawUTF8(),
                                                     AAX_CString (source->getName (1024).toRawUTF8()),
                                                     source->getDefaultValue(),
                                                     AAX_CLinearTaperDelegate<float, 0> (0.0f, 1.0f),
                                                     AAX_CNumberDisplayDelegate<float, 3, 0>(),
                                                     source->isAutomatable());
        // The step count, default and current value all come from the processor's parameter.
        parameter->SetNumberOfSteps (uint32_t (source->getNumSteps()));
        parameter->SetNormalizedDefaultValue (source->getDefaultValue());
        // Added before the registry hands out the delegate, so the current
        // value is taken at once instead of being asked of the host.
        parameter->SetNormalizedValue (source->getValue());
        if (! parameterRegistry.Add (parameter))
            delete parameter;
    }

    // The bypass value reaches the process procedure as a single-value packet in bypassField,
    // which process reads as 1 for bypassed.
    packetDispatcher.RegisterPacket (masterBypassIdentifier, aax_layout::bypassField,
                                     AAX_CPacketHandler<AAX_CPacketDispatcher> (&packetDispatcher,
                                                                                &AAX_CPacketDispatcher::GenerateSingleValuePacket));

    float hostRate = 0.0f;
    // The host's rate is used only when a controller exists, Operation2 succeeds and the answer is
    // positive and finite. Otherwise sampleRate keeps its initial value.
    if (Controller() != nullptr && Controller()->Operation2 (&hostRate) == AAX_SUCCESS && hostRate > 0.0f
        && std::isfinite (hostRate))
        sampleRate = hostRate;

    // The rate and block size are set first, so the processor reports the values prepareToPlay
    // receives.
    messageThread.callOnMessageThread ([this]
    {
        processor->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
        processor->prepareToPlay (sampleRate, maximumBlockSize);
    });
    return AAX_SUCCESS;
}

ACFRESULT TalvoraAaxEffect::Uninitialize()
{
    return AAX_GuardHostCall ("TalvoraAaxEffect::Uninitialize", [&]
    {
        return AAX_CEffectParameters::Uninitialize();
    });
}

ACFRESULT TalvoraAaxEffect::NotificationReceived (uint32_t type, const void* data, uint32_t size)
{
    return AAX_CEffectParameters::NotificationReceived (type, data, size);
}

ACFRESULT TalvoraAaxEffect::GetParameterName (const char* identifier, AAX_IString* name) const
{
    return AAX_GuardHostCall ("TalvoraAaxEffect::GetParameterName", [&]() -> AAX_Result
    {
        // Processor parameters answer with their current name. Bypass and unknown identifiers go
        // to the base registry.
        if (auto* source = hostParameterFor (identifier); source != nullptr && name != nullptr)
        {
            name->Set (source->getName (1024).toRawUTF8());
            return AAX_SUCCESS;
        }
        return AAX_CEffectParameters::GetParameterName (identifier, name);
    });
}

ACFRESULT TalvoraAaxEffect::GetParameterNameOfLength (const char* identifier, AAX_IString* name, int32_t maxLength) const
{
    return AAX_GuardHostCall ("TalvoraAaxEffect::GetParameterNameOfLength", [&]() -> AAX_Result
    {
        if (auto* source = hostParameterFor (identifier); source != nullptr && name != nullptr)
        {
            // A negative length clamps to 0 before getName shortens the name.
            name->Set (source->getName (juce::jmax (0, int (maxLength))).toRawUTF8());
            return AAX_SUCCESS;
        }
        return AAX_CEffectParameters::GetParameterNameOfLength (identifier, name, maxLength);
    });
}

ACFRESULT TalvoraAaxEffect::GetParameterDefaultNormalizedValue (const char* identifier, double* value) const
{
    return AAX_GuardHostCall ("TalvoraAaxEffect::GetParameterDefaultNormalizedValue", [&]() -> AAX_Result
    {
        if (auto* source = hostParameterFor (identifier); source != nullptr && value != nullptr)
        {
            *value = source->getDefaultValue();
            return AAX_SUCCESS;
        }
        return AAX_CEffectParameters::GetParameterDefaultNormalizedValue (identifier, value);
    });
}

ACFRESULT TalvoraAaxEffect::GetParameterValueFromString (const char* identifier, double* value, const AAX_IString& text) const
{
    return AAX_GuardHostCall ("TalvoraAaxEffect::GetParameterValueFromString", [&]() -> AAX_Result
    {
        if (auto* source = hostParameterFor (identifier); source != nullptr && value != nullptr)
        {
            float read = 0.0f;
            // Text readValueText refuses yields an invalid-conversion error instead of the
            // processor's fallback value.
            if (! readValueText (*source, text, read))
                return AAX_ERROR_INVALID_STRING_CONVERSION;
            *value = read;
            return AAX_SUCCESS;
        }
        return AAX_CEffectParameters::GetParameterValueFromString (identifier, value, text);
    });
}

ACFRESULT TalvoraAaxEffect::GetParameterStringFromValue (const char* identifier, double value, AAX_IString* text, int32_t maxLength) const
{
    return AAX_GuardHostCall ("TalvoraAaxEffect::GetParameterStringFromValue", [&]() -> AAX_Result
    {
        if (auto* source = hostParameterFor (identifier); source != nullptr && text != nullptr)
        {
            // The host's double is narrowed to float for the processor's text.
            text->Set (source->getText (float (value), juce::jmax (0, int (maxLength))).toRawUTF8());
            return AAX_SUCCESS;
        }
        return AAX_CEffectParameters::GetParameterStringFromValue (identifier, value, text, maxLength);
    });
}

ACFRESULT TalvoraAaxEffect::GetParameterNormalizedValue (const char* identifier, double* value) const
{
    return AAX_GuardHostCall ("TalvoraAaxEffect::GetParameterNormalizedValue", [&]() -> AAX_Result
    {
        if (auto* source = hostParameterFor (identifier); source != nullptr && value != nullptr)
        {
            *value = source->getValue();
            return AAX_SUCCESS;
        }
        return AAX_CEffectParameters::GetParameterNormalizedValue (identifier, value);
    });
}

ACFRESULT TalvoraAaxEffect::SetParameterNormalizedValue (const char* identifier, double value)
{
    return AAX_GuardHostCall ("TalvoraAaxEffect::SetParameterNormalizedValue", [&]
    {
        return AAX_CEffectParameters::SetParameterNormalizedValue (identifier, value);
    });
}

ACFRESULT TalvoraAaxEffect::SetParameterNormalizedRelative (const char* identifier, double delta)
{
    return AAX_GuardHostCall ("TalvoraAaxEffect::SetParameterNormalizedRelative", [&]
    {
        return AAX_CEffectParameters::SetParameterNormalizedRelative (identifier, delta);
    });
}

ACFRESULT TalvoraAaxEffect::UpdateParameterNormalizedValue (const char* identifier, double value, int32_t source)
{
    return AAX_GuardHostCall ("TalvoraAaxEffect::UpdateParameterNormalizedValue", [&]() -> AAX_Result
    {
        // The base updates the registered parameter first. If that fails, the processor is left
        // untouched.
        const AAX_Result result = AAX_CEffectParameters::UpdateParameterNormalizedValue (identifier, value, source);
        if (result != AAX_SUCCESS)
            return result;

        if (auto* hostParameter = hostParameterFor (identifier))
        {
            // A confirmation of the processor's own edit: the engine already
            // holds that value.
            const float confirmed = float (value);
            // slotOf is at least 0 and below numSlots here, because hostParameterFor returned a
            // parameter for this identifier.
            auto& edited = editorValues[size_t (slotOf (identifier))];
            float pending = edited.load();
            // The compare-exchange consumes a pending edit once. If the editor sets 0.5 and the
            // host echoes 0.5, the slot goes back to NaN and setValue is skipped. A different
            // value, or a second echo, falls through to setValue.
            if (! std::isnan (pending) && pending == confirmed && edited.compare_exchange_strong (pending, noEditorValue))
                return AAX_SUCCESS;

            // The processor takes what the parameter kept: the value clamped
            // into 0..1, or the minimum for one that is no finite number, so
            // the controls chunk always holds the value being played.
            if (const auto* parameter = parameterRegistry.Find (identifier))
                hostParameter->setValue (float (parameter->GetNormalizedValue()));
        }
        return AAX_SUCCESS;
    });
}

ACFRESULT TalvoraAaxEffect::ResetFieldData (int32_t fieldIndex, void* data, uint32_t size) const
{
    // Only the processor field with pointer-sized data gets this instance's address, which
    // processInstances later reads back. Other fields go to the base class.
    if (fieldIndex == aax_layout::processorField && data != nullptr && size == sizeof (TalvoraAaxEffect*))
    {
        const TalvoraAaxEffect* self = this;
        std::memcpy (data, &self, sizeof (self));
        return AAX_SUCCESS;
    }
    return AAX_CEffectParameters::ResetFieldData (fieldIndex, data, size);
}

ACFRESULT TalvoraAaxEffect::GetNumberOfChunks (int32_t* count) const
{
    if (count == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    *count = 2;
    return AAX_SUCCESS;
}

ACFRESULT TalvoraAaxEffect::GetChunkIDFromIndex (int32_t index, uint32_t* chunkId) const
{
    if (index == 1 && chunkId != nullptr)
    {
        *chunkId = stateChunkID;
        return AAX_SUCCESS;
    }
    return AAX_CEffectParameters::GetChunkIDFromIndex (index, chunkId);
}

ACFRESULT TalvoraAaxEffect::GetChunkSize (uint32_t chunkId, uint32_t* size)
{
    return AAX_GuardHostCall ("TalvoraAaxEffect::GetChunkSize", [&]() -> AAX_Result
    {
        if (chunkId != stateChunkID)
            return AAX_CEffectParameters::GetChunkSize (chunkId, size);
        if (size == nullptr)
            return AAX_ERROR_NULL_ARGUMENT;

        // Serialising here rather than in GetChunk gives the host the exact size. GetChunk then
        // copies this same snapshot.
        stateChunk.reset();
        processor->getStateInformation (stateChunk);
        stateChunkReady = true;
        *size = uint32_t (stateChunk.getSize());
        return AAX_SUCCESS;
    });
}

ACFRESULT TalvoraAaxEffect::GetChunk (uint32_t chunkId, AAX_SPlugInChunk* chunk)
{
    return AAX_GuardHostCall ("TalvoraAaxEffect::GetChunk", [&]() -> AAX_Result
    {
        if (chunkId != stateChunkID)
            return AAX_CEffectParameters::GetChunk (chunkId, chunk);
        if (chunk == nullptr)
            return AAX_ERROR_NULL_ARGUMENT;
        // Without a GetChunkSize since construction or the last SetChunk, there is no snapshot to
        // send, so the call fails.
        if (! stateChunkReady)
            return AAX_ERROR_INCORRECT_CHUNK_SIZE;

        // The size and ID describe the payload copied into ChunkData.
        chunk->fSize = int32_t (stateChunk.getSize());
        chunk->fVersion = 1;
        chunk->fChunkID = stateChunkID;
        std::memset (chunk->fName, 0, sizeof (chunk->fName));
        // Copying one byte less than the field keeps the terminating zero from the memset.
        std::strncpy (chunk->fName, "Talvora State", sizeof (chunk->fName) - 1);
        if (stateChunk.getSize() > 0)
            std::memcpy (ChunkData (chunk), stateChunk.getData(), stateChunk.getSize());
        return AAX_SUCCESS;
    });
}

ACFRESULT TalvoraAaxEffect::SetChunk (uint32_t chunkId, const AAX_SPlugInChunk* chunk)
{
    return AAX_GuardHostCall ("TalvoraAaxEffect::SetChunk", [&]() -> AAX_Result
    {
        if (chunkId != stateChunkID)
            return AAX_CEffectParameters::SetChunk (chunkId, chunk);
        if (chunk == nullptr)
            return AAX_ERROR_NULL_ARGUMENT;
        // A negative size is refused before it reaches setStateInformation.
        if (chunk->fSize < 0)
            return AAX_ERROR_INCORRECT_CHUNK_SIZE;

        processor->setStateInformation (ChunkData (chunk), chunk->fSize);

        // The state kept for GetChunk predates this one: the host asks for
        // the size again before it may read the state back.
        stateChunk.reset();
        stateChunkReady = false;

        // The stream moved the processor's values; the host's copies follow,
        // so a controls-state chunk taken now matches the new state.
        const auto& parameters = processor->getParameters();
        for (int slot = 0; slot < parameters.size(); ++slot)
            if (auto* parameter = parameterRegistry.Find (identifierOf (slot).toRawUTF8()))
            {
                const double current = parameters[slot]->getValue();
                // Only values that moved by more than 0.00001 are pushed, so rounding differences
                // cause no host updates.
                if (std::abs (current - parameter->GetNormalizedValue()) > 0.00001)
                    parameter->UpdateNormalizedValue (current);
            }
        return AAX_SUCCESS;
    });
}

void TalvoraAaxEffect::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    // Indices outside 0..127 have no editorValues slot.
    if (index < 0 || index >= numSlots)
        return;
    // Stored before the registry is told, so the host's echo in UpdateParameterNormalizedValue
    // finds it.
    editorValues[size_t (index)].store (value);
    if (auto* parameter = parameterRegistry.Find (identifierOf (index).toRawUTF8()))
        parameter->SetNormalizedValue (value);
}

void TalvoraAaxEffect::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    // Gesture begin and end map to Touch and Release on the matching host parameter. Indices with
    // no registered parameter are ignored.
    if (auto* parameter = parameterRegistry.Find (identifierOf (index).toRawUTF8()))
        parameter->Touch();
}

void TalvoraAaxEffect::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (auto* parameter = parameterRegistry.Find (identifierOf (index).toRawUTF8()))
        parameter->Release();
}

void TalvoraAaxEffect::processInstances (void* const instancesBegin[], const void* instancesEnd)
{
    // instancesEnd is one past the last entry. Each entry points at an array of field pointers.
    for (auto* const* instance = instancesBegin; instance < instancesEnd; ++instance)
    {
        auto* const* fields = static_cast<void* const*> (*instance);
        if (fields == nullptr)
            continue;
        // The processor field points at the TalvoraAaxEffect* written by ResetFieldData. Both the
        // field and the pointer it holds are checked for null.
        auto* const* privateBlock = static_cast<TalvoraAaxEffect* const*> (fields[aax_layout::processorField]);
        if (privateBlock != nullptr && *privateBlock != nullptr)
            (*privateBlock)->process (fields);
    }
}

void TalvoraAaxEffect::process (void* const* fields)
{
    auto* const* outputs = static_cast<float* const*> (fields[aax_layout::audioOutputField]);
    const auto* length = static_cast<const int32_t*> (fields[aax_layout::bufferLengthField]);
    const auto* bypass = static_cast<const int32_t*> (fields[aax_layout::bypassField]);
    auto* midiIn = static_cast<AAX_IMIDINode*> (fields[aax_layout::midiInputField]);
    auto* midiOut = static_cast<AAX_IMIDINode*> (fields[aax_layout::midiOutputField]);
    // Missing buffers or a non-positive length skip the whole block.
    if (outputs == nullptr || length == nullptr || *length <= 0)
        return;

    const int numSamples = *length;
    // Only the value 1 counts as bypassed. A missing bypass field means playing.
    const bool bypassed = bypass != nullptr && *bypass == 1;
    const AAX_CMidiStream* stream = midiIn != nullptr ? midiIn->GetNodeBuffer() : nullptr;
    uint32_t nextMessage = 0;

    // Blocks longer than the prepared size are played in prepared-size
    // spans, each with the messages that fall inside it.
    for (int start = 0; start < numSamples; start += maximumBlockSize)
    {
        const int spanLength = juce::jmin (maximumBlockSize, numSamples - start);
        midi.clear();
        // Messages are taken in order while their timestamp falls before this span's end.
        // nextMessage carries over, so each message is used in one span only.
        while (stream != nullptr && nextMessage < stream->mBufferSize
               && int64_t (stream->mBuffer[nextMessage].mTimestamp) < int64_t (start + spanLength))
        {
            const auto& packet = stream->mBuffer[nextMessage++];
            // Timestamps become offsets clamped into the span. With 512-sample spans, a message at
            // 700 lands at offset 188 of the second span.
            const int offset = juce::jlimit (0, spanLength - 1, int (packet.mTimestamp) - start);
            if (packet.mLength > 0)
                midi.addEvent (packet.mData, int (juce::jmin (packet.mLength, 4u)), offset);
        }

        renderSpan (outputs, start, spanLength, bypassed);

        // midi now holds whatever processBlock left in it. Each event is posted with its offset
        // shifted back to the full block, provided the processor produces MIDI.
        if (midiOut != nullptr && processor->producesMidi())
            for (const auto metadata : midi)
            {
                AAX_CMidiPacket packet {};
                packet.mTimestamp = uint32_t (start + metadata.samplePosition);
                packet.mLength = uint32_t (juce::jmin (metadata.numBytes, 4));
                std::memcpy (packet.mData, metadata.data, packet.mLength);
                midiOut->PostMIDIPacket (&packet);
            }
    }
}

void TalvoraAaxEffect::renderSpan (float* const* outputs, int start, int numSamples, bool bypassed)
{
    // Two output channels are used. The span is viewed in place by offsetting each channel
    // pointer, so no samples are copied.
    float* channels[2] = { outputs[0] + start, outputs[1] + start };
    outputView.setDataToReferTo (channels, 2, numSamples);
    // In bypass, the processor gets the same buffer and MIDI through processBlockBypassed and
    // decides the bypassed output itself.
    if (bypassed)
        processor->processBlockBypassed (outputView, midi);
    else
        processor->processBlock (outputView, midi);
}
