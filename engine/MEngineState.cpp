// The state stream of the whole engine: the header, the six sound sections,
// the learned MIDI controllers and the cached host values. The same bytes are
// the host's plug-in state and the content of preset files.

#include "engine/MEngine.h"
#include "engine/persistence/StateSizeLimit.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/parameters/ParameterId.h"
#include "engine/voices/VoiceManager.h"
#include "platform/RunMode.h"

#include <array>
#include <cmath>

namespace talvora
{
namespace
{
constexpr std::uint32_t presetNameSince = 22;
constexpr std::uint32_t midiAutomationSince = 14;
constexpr std::uint32_t hostValuesSince = 25;

EngineStateFields currentEngineFields (const MEngine& engine)
{
    EngineStateFields fields;
    fields.talvoraActive = engine.talvoraActive.load();
    fields.midiChannel = engine.midiChannel.load();
    fields.keyboardVisible = engine.keyboardVisible;
    fields.editorVisible = engine.editorVisible;
    fields.presetsVisible = engine.presetsVisible;
    fields.delaysVisible = engine.delaysVisible;
    fields.presetFolder = engine.presets.getFolderPath();
    fields.numVoices = engine.getNumVoices();
    return fields;
}
}

//==============================================================================
void MEngine::writeState (juce::OutputStream& out)
{
    StateStream::Writer writer (out);
    writer.writeHeader();
    writer.writeString (getPresetName());

    // A knob moved just before the save is in it.
    settleEditorWrites();
    const auto sound = getSound();
    const int model = sound.talvora.modelIndex;
    StateSections::write (writer, sound, currentEngineFields (*this), getModelName (model), models.getTimes (model));

    writer.writeString ("MidiAutomation");
    int learned = 0;
    for (const auto& slot : slots)
        learned += slot.midiController.load() >= 0 ? 1 : 0;
    writer.writeInt (learned);
    for (int i = 0; i < numSlots; ++i)
    {
        const int controller = slots[(size_t) i].midiController.load();
        if (controller >= 0)
        {
            writer.writeInt (i);
            writer.writeInt (controller);
        }
    }

    writer.writeInt (numSlots);
    for (const auto& value : hostValues)
        writer.writeFloat (value.load());

    out.flush();
}

bool MEngine::readState (juce::InputStream& in, StateReadContext& context)
{
    juce::MemoryBlock data;
    in.readIntoMemoryBlock (data, (ssize_t) maxStateBytes);
    StateStream::Reader reader (data.getData(), data.getSize());
    return readState (reader, context);
}

bool MEngine::readState (StateStream::Reader& in, StateReadContext& context)
{
    int version = 0;
    if (! in.readVersion (version))
        return false;
    context.version = (std::uint32_t) version;

    const bool hasName = context.version >= presetNameSince;
    const auto storedName = hasName ? in.readString() : juce::String();

    // The whole stream is read once before anything changes, so a refused
    // stream leaves the engine as it was. The sections are then read again,
    // into the draft inside the writers' gate (below).
    const auto sectionsStart = in;
    {
        SoundSettings scratch = getSound();
        EngineStateFields scratchFields = currentEngineFields (*this);
        StoredModelTimes scratchModel;
        StateSections::read (in, context, scratch, scratchFields, scratchModel);
    }

    // The learned controllers: a section that is there replaces them all.
    const bool hasControllers = context.version >= midiAutomationSince && StateSections::readTag (in, "MidiAutomation");
    std::array<int, numSlots> controllers;
    controllers.fill (-1);
    if (hasControllers)
    {
        const int pairs = in.readInt();
        for (int i = 0; i < pairs && in.expectMore(); ++i)
        {
            const int slot = in.readInt();
            const int controller = in.readInt();
            if (juce::isPositiveAndBelow (slot, numSlots) && juce::isPositiveAndBelow (controller, 128))
                controllers[(size_t) slot] = controller;
        }
    }

    const bool hasHostValues = context.version >= hostValuesSince;
    std::array<float, numSlots> storedHostValues {};
    if (hasHostValues)
    {
        in.readInt(); // the slot count, always 128
        for (size_t i = 0; i < storedHostValues.size(); ++i)
            storedHostValues[i] = juce::jlimit (0.0f, 1.0f, in.readFloatOr (hostValues[i].load()));
    }

    if (context.refuseCutShort && in.wasCutShort())
        return false;

    if (hasName)
        presets.setStoredName (storedName);

    EngineStateFields fields = currentEngineFields (*this);
    StoredModelTimes storedModel;
    SoundSettings next;
    {
        // A render running now started from the old sound and model rows:
        // keep the worker drained while they are replaced.
        MTalvoraPool::RenderHold hold (*pool);
        // The sections are read into the draft inside the writers' gate, so
        // whatever the stream leaves out keeps every value published before
        // (a host write meanwhile among them), and host writes that come
        // during the load wait and are applied after the read and after the
        // host-value cache is restored, which then agrees with them. The new
        // sound is published whole, and the sounding voices take its Env-1
        // records at their next block (record 1, as a new note would).
        editDraft ([&] (SoundSnapshot& draft, WriteEffects&)
        {
            if (hasHostValues)
                for (size_t i = 0; i < hostValues.size(); ++i)
                    hostValues[i].store (storedHostValues[i]);
            auto sections = sectionsStart;
            StateSections::read (sections, context, draft.sound, fields, storedModel);
            // The velocity curve follows the sensitivity read.
            draft.sound.velocity.curve.build (draft.sound.velocity.sensitivity);
            updateSyncedLfoRate (draft.sound);
            countEnvelopeChange (draft, 1);
            next = draft.sound;
        }, WaitingValues::after);
        lfoSync.store (next.lfo[0].sync);

        const int model = next.talvora.modelIndex;
        if (storedModel.present && storedModel.indexInTable)
        {
            const auto& row = models.getTimes (model);
            for (int i = 0; i < storedModel.count; ++i)
                if (! std::isfinite (storedModel.times[(size_t) i]))
                    storedModel.times[(size_t) i] = row[(size_t) i];
            models.applyStoredTimes (model, storedModel.name, storedModel.times.data(), storedModel.count);
        }
    }

    setTalvoraActive (fields.talvoraActive);
    midiChannel.store (fields.midiChannel);
    if (context.applyHostFields && ! RunMode::isStandalone())
    {
        keyboardVisible = fields.keyboardVisible;
        editorVisible = fields.editorVisible;
        presetsVisible = fields.presetsVisible;
        delaysVisible = fields.delaysVisible;
        if (fields.presetFolder.isNotEmpty())
            presets.setFolderPath (fields.presetFolder);
    }
    setNumVoices (fields.numVoices);

    if (hasControllers)
        for (size_t i = 0; i < slots.size(); ++i)
            slots[i].midiController.store (controllers[i]);

    // Every key's cloud renders again and sounding voices take the new
    // settings at their next block; the drive and the main volume take the
    // new sound's at once. The request is no host slot and the load no
    // editor gesture: a host thread's load leaves the editor's gesture state
    // alone.
    setValue (ParameterId::renderRequest, 0.0f, 0);
    soundLoaded.store (true);
    markParametersChanged();
    // The editor re-reads the new sound now: the message goes out whether or
    // not audio runs (the engine's timer, which passes on the audio side's
    // requests, runs only once the engine is prepared).
    requestChangeMessage (false);
    return true;
}

//==============================================================================
void MEngine::saveStateToMemory (juce::MemoryBlock& destination)
{
    destination.reset();
    juce::MemoryOutputStream out (destination, false);
    writeState (out);
}

MEngine::StateLoad MEngine::loadStateFromMemory (const void* data, int sizeInBytes)
{
    // Foreign data is refused before anything is stopped or waited for.
    if (! looksLikeState (data, sizeInBytes))
        return StateLoad::foreign;

    ScopedBusy scopedBusy (busy);
    voiceManager->stopVoices (0);
    waitForQueuedRenders();

    StateStream::Reader in (data, (size_t) sizeInBytes);
    in.readInt(); // the magic
    StateReadContext context;
    context.applyHostFields = true;
    if (! readState (in, context))
        return StateLoad::refused;
    return in.wasCutShort() ? StateLoad::cutShort : StateLoad::loaded;
}

void MEngine::waitForQueuedRenders()
{
    // Queued renders are for the old sound: the pool drops them (stopping a
    // running one), and the load asks for every key again.
    if (pool != nullptr)
        pool->waitForAll();
}
}
