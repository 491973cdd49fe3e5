/*
 * Drives a plug-in through a full host session using procedure pointers that the plug-in
 * registered with the recording host. RegisteredProcedures::find reads the create and process
 * pointers back out of the environment's logged AddProcPtr and AddProcessProc_Native calls, and
 * runSession uses them. runSession collects MIDI and creates instance A, which may load a state
 * file, edits a parameter, toggles bypass and renders to a WAV and again bypassed. It then reads
 * two chunks from A, loads them into a second instance B, checks the chunk comparisons, renders B
 * and reports how far it differs from A. Both instances live in an inner scope, so their
 * destructors release the effect before printCalls checks that references balance.
 */
#include "SessionRunner.h"

#include "ProcessFields.h"

#include "aax/AAX_IString.h"
#include "aax/host/EffectInterfaces.h"
#include "aax/host/EffectLayout.h"
#include "aax/host/ProcessContext.h"
#include "engine/persistence/StateSizeLimit.h"
#include "platform/PlainFile.h"
#include "tools/talvora-render/OfflineRenderer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace aaxhost
{
namespace
{
constexpr uint32_t controlsChunkId = 0x656C636B; // 'elck'
constexpr uint32_t stateChunkId = 0x6A756365;    // 'juce'

/** The host's own text object. */
class HostString final : public AAX_IString
{
public:
    uint32_t Length() const override { return uint32_t (text.size()); }
    // MaxLength is fixed at 1024 whatever the content, and Set does not truncate to it.
    uint32_t MaxLength() const override { return 1024; }
    const char* Get() const override { return text.c_str(); }
    // A null argument becomes empty text, so Get never returns null.
    void Set (const char* newText) override { text = newText != nullptr ? newText : ""; }
    AAX_IString& AssignText (const char* newText) override { Set (newText); return *this; }
    AAX_IString& AssignString (const AAX_IString& other) override { Set (other.Get()); return *this; }

private:
    std::string text;
};

using Chunk = std::vector<unsigned char>;

// Reinterprets the start of the buffer as a chunk header; every Chunk built here is at least one
// header long, and the buffer must not be resized while the pointer is in use.
AAX_SPlugInChunk* record (Chunk& chunk) { return reinterpret_cast<AAX_SPlugInChunk*> (chunk.data()); }

std::string chunkName (uint32_t id)
{
    // Takes the id's bytes most significant first, so 0x41424344 gives "ABCD"; a zero byte inside
    // the id ends the name early.
    const char text[] = { char (id >> 24), char (id >> 16), char (id >> 8), char (id), 0 };
    return text;
}

/** One instance as the host runs it: its controller and delegate (which
    confirms every value request at once), the effect and its fields. */
class Instance
{
public:
    // The hooks are installed before the effect is created, because Initialize may already reach
    // the controller's slots.
    Instance (HostEnvironment& environment, const RegisteredProcedures& procedures, double rate, const char* name)
        : label (name),
          controller (environment.make<Controller>()),
          delegate (environment.make<AutomationDelegate>()),
          process (reinterpret_cast<AAX_CProcessProc> (const_cast<void*> (procedures.process)))
    {
        // Queries to the controller for the delegate's IID return this delegate, so an effect
        // asking its controller for automation gets the object hooked below.
        controller.alsoAnswer (acf::IID_AutomationDelegateV1, delegate);
        // Slot 4 writes the session rate as a float through the pointer in its first argument and
        // reports success.
        controller.answer (4, [rate] (const std::vector<Argument>& arguments) -> int64_t
        {
            *static_cast<float*> (const_cast<void*> (arguments[0].pointer)) = float (rate);
            return 0;
        });
        // Slot 12 takes a field index, a byte pointer and a count; it logs the bytes in decimal,
        // so three bytes {1, 2, 255} print as "1 2 255", and then hands them to io.post.
        controller.answer (12, [this] (const std::vector<Argument>& arguments) -> int64_t
        {
            const auto* bytes = static_cast<const unsigned char*> (arguments[1].pointer);
            std::string text;
            for (int64_t i = 0; i < arguments[2].integer; ++i)
                text += (i > 0 ? " " : "") + std::to_string (bytes[i]);
            std::printf ("%s post: field %s, %s bytes: %s\n", label, arguments[0].text.c_str(), arguments[2].text.c_str(), text.c_str());
            io.post (int32_t (arguments[0].integer), bytes, uint32_t (arguments[2].integer));
            return 0;
        });
        // Slot 5 passes the identifier and value straight back to the effect, so every value
        // request is applied at once; it relies on effect being set before the plug-in calls it.
        delegate.answer (5, [this] (const std::vector<Argument>& arguments) -> int64_t
        {
            return effect->UpdateParameterNormalizedValue (static_cast<const char*> (arguments[0].pointer), arguments[1].real, 0);
        });

        // The create procedure takes no arguments; a null result leaves initialized false, so
        // ready() fails and the destructor does nothing.
        effect = reinterpret_cast<AAX_CCreateEffectParametersProc> (const_cast<void*> (procedures.createEffect))();
        if (effect == nullptr)
            return;
        // This is the host's reference, balanced by the Release in the destructor.
        effect->AddRef();
        // Both steps must return 0, and the && skips ResetFieldData when Initialize fails.
        initialized = effect->Initialize (controller.unknown()) == 0
                      && effect->ResetFieldData (aax_layout::processorField, &io.privateBlock, sizeof (io.privateBlock)) == 0;
        std::printf ("%s initialize: %s\n", label, initialized ? "ok" : "failed");
    }

    ~Instance()
    {
        // Uninitialize and Release still run when Initialize failed, and the count that Release
        // returns is printed.
        if (effect == nullptr)
            return;
        std::printf ("%s uninitialize: %d\n", label, int (effect->Uninitialize()));
        std::printf ("%s release: %u\n", label, unsigned (effect->Release()));
    }

    bool ready() const { return effect != nullptr && initialized; }

    /** Plays the sequence for length samples in host blocks into audio. */
    void play (const juce::MidiMessageSequence& sequence, juce::int64 total, int blockSize, double rate,
               juce::AudioBuffer<float>& audio)
    {
        // Two channels, sized to the whole render; total must fit in an int.
        audio.setSize (2, int (total));
        audio.clear();
        int nextEvent = 0;
        for (juce::int64 position = 0; position < total;)
        {
            // Each block is blockSize samples or the remainder, so a total of 1000 with blocks of
            // 256 plays 256, 256, 256 and then 232.
            const int n = int (std::min<juce::int64> (blockSize, total - position));
            io.midiIn.packets.clear();
            // Events are consumed in order, so the sequence must be sorted by time; an event at or
            // past the block's end waits for a later block.
            while (nextEvent < sequence.getNumEvents())
            {
                const auto& message = sequence.getEventPointer (nextEvent)->message;
                const double at = std::round (message.getTimeStamp() * rate);
                if (at >= double (position + n))
                    break;
                // nextEvent advances before the size check, so a skipped message is not examined
                // again.
                ++nextEvent;
                if (message.getRawDataSize() > 4)
                    continue; // system exclusive messages do not travel as packets
                AAX_CMidiPacket packet {};
                // The timestamp is relative to the block and clamped at zero; an event at sample
                // 300 in the block starting at 256 gets 44.
                packet.mTimestamp = uint32_t (std::max (0.0, at - double (position)));
                packet.mLength = uint32_t (message.getRawDataSize());
                std::memcpy (packet.mData, message.getRawData(), packet.mLength);
                io.midiIn.packets.push_back (packet);
            }
            // The plug-in writes directly into audio at the current block's offset.
            io.channels[0] = audio.getWritePointer (0, int (position));
            io.channels[1] = audio.getWritePointer (1, int (position));
            io.length = n;
            // Coefficients are regenerated before every block runs.
            effect->GenerateCoefficients();
            io.run (process);
            position += n;
        }
    }

    // If GetChunkSize fails, size stays 0 and only a zeroed header is allocated; neither result
    // code is checked here, only printed.
    Chunk chunk (uint32_t id)
    {
        uint32_t size = 0;
        const auto sizeResult = effect->GetChunkSize (id, &size);
        Chunk bytes (sizeof (AAX_SPlugInChunkHeader) + size, 0);
        // The header's size is set from the reported size before GetChunk fills the data after it.
        record (bytes)->fSize = int32_t (size);
        // A host's record names the chunk it holds: compared later, it is
        // taken for that chunk and no other.
        record (bytes)->fChunkID = id;
        const auto result = effect->GetChunk (id, record (bytes));
        std::printf ("%s chunk '%s': size %d, get %d, %u bytes\n", label, chunkName (id).c_str(), int (sizeResult),
                     int (result), unsigned (size));
        return bytes;
    }

    const char* label;
    Controller& controller;
    AutomationDelegate& delegate;
    AAX_IACFEffectParameters* effect = nullptr;

private:
    AAX_CProcessProc process;
    bool initialized = false;
    ProcessFields io;
};

// The effect may write up to 32 characters; if it writes nothing, the result is empty.
std::string text (AAX_IACFEffectParameters& effect, const char* identifier, double value)
{
    HostString result;
    effect.GetParameterStringFromValue (identifier, value, &result, 32);
    return result.Get();
}

/** Level of the largest difference from sample from on, in dBFS. */
double differenceDb (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from)
{
    // Takes the largest absolute difference over both channels from sample from up to the shorter
    // buffer. A peak of 0.001 gives -60 dB, and identical audio gives -999.
    float largest = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = from; i < std::min (a.getNumSamples(), b.getNumSamples()); ++i)
            largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return largest > 0.0f ? 20.0 * std::log10 (double (largest)) : -999.0;
}

bool writeFile (const std::string& path, const Chunk& chunk)
{
    return juce::File (path).replaceWithData (chunk.data(), chunk.size());
}
}

RegisteredProcedures RegisteredProcedures::find (const HostEnvironment& environment)
{
    RegisteredProcedures found;
    // A later registration overwrites an earlier one, IDs other than the two compared are ignored,
    // and any procedure never registered stays at its default.
    for (const auto* call : environment.callsTo ("AddProcPtr"))
    {
        if (call->arguments[1].integer == AAX_ProcPtrID_Create_EffectParameters)
            found.createEffect = call->arguments[0].pointer;
        else if (call->arguments[1].integer == AAX_ProcPtrID_Create_EffectGUI)
            found.createGui = call->arguments[0].pointer;
    }
    for (const auto* call : environment.callsTo ("AddProcessProc_Native"))
        found.process = call->arguments[0].pointer;
    return found;
}

bool runSession (const RegisteredProcedures& procedures, const SessionOptions& options)
{
    talvora::RenderOptions render;
    render.midiFile = juce::File (options.midiFile);
    render.sampleRate = options.sampleRate;
    render.blockSize = options.blockSize;
    juce::MidiMessageSequence sequence;
    juce::String error;
    // A MIDI failure stops the session before any instance exists.
    if (! talvora::OfflineRenderer::collectMidi (render, sequence, error))
    {
        std::printf ("session: %s\n", error.toRawUTF8());
        return false;
    }
    const auto total = talvora::getRenderLength (render);
    bool ok = true;

    // The environment outlives the inner scope, so the instances release their effects before
    // references are counted.
    HostEnvironment environment;
    {
        Instance a (environment, procedures, options.sampleRate, "A");
        // Returning here skips printCalls, so the call log is not printed.
        if (! a.ready())
            return false;

        int32_t count = 0;
        a.effect->GetNumberOfParameters (&count);
        int32_t steps = 0;
        a.effect->GetParameterNumberOfSteps ("13", &steps);
        std::printf ("A parameters: %d\nA steps of 13: %d\n", int (count), int (steps));

        if (! options.stateFile.empty())
        {
            const auto read = talvora::readPlainFile (juce::File (options.stateFile), talvora::maxStateBytes);
            if (! read.has_value())
            {
                std::printf ("session: cannot read %s\n", options.stateFile.c_str());
                return false;
            }
            const auto& data = *read;
            // The preset is laid out like the records that chunk() builds: a header followed by
            // the file's bytes.
            Chunk preset (sizeof (AAX_SPlugInChunkHeader) + data.getSize(), 0);
            record (preset)->fSize = int32_t (data.getSize());
            record (preset)->fChunkID = stateChunkId;
            if (data.getSize() > 0) // an empty file's block has no data to copy
                std::memcpy (ChunkData (record (preset)), data.getData(), data.getSize());
            const auto result = a.effect->SetChunk (stateChunkId, record (preset));
            std::printf ("A set state: %d\n", int (result));
            ok = ok && result == 0;
        }

        // Coefficients before any change, a host edit, then the bypass.
        a.effect->GenerateCoefficients();
        // The log size is noted here so that only the calls caused by this one edit are printed.
        const size_t before = environment.calls.size();
        a.effect->SetParameterNormalizedValue ("0", 0.5);
        for (size_t i = before; i < environment.calls.size(); ++i)
            std::printf ("A edit call: %s\n", environment.calls[i].operation.c_str());
        double value = 0.0;
        a.effect->GetParameterNormalizedValue ("0", &value);
        HostString name;
        a.effect->GetParameterName ("0", &name);
        std::printf ("A parameter 0 \"%s\": %.6f \"%s\"\n", name.Get(), value, text (*a.effect, "0", value).c_str());
        // Bypass goes on and then off, with coefficients generated after each change.
        a.effect->UpdateParameterNormalizedValue ("MasterBypassID", 1.0, 0);
        a.effect->GenerateCoefficients();
        a.effect->UpdateParameterNormalizedValue ("MasterBypassID", 0.0, 0);
        a.effect->GenerateCoefficients();

        juce::AudioBuffer<float> audioA;
        a.play (sequence, total, options.blockSize, options.sampleRate, audioA);
        if (! talvora::OfflineRenderer::writeWav (juce::File (options.outFile), audioA, options.sampleRate, error))
        {
            std::printf ("session: %s\n", error.toRawUTF8());
            ok = false;
        }

        // The same notes again with the master bypass on, switched as a
        // host's bypass button does: what the instrument plays then.
        a.effect->SetParameterNormalizedValue ("MasterBypassID", 1.0);
        juce::AudioBuffer<float> bypassed;
        a.play (sequence, total, options.blockSize, options.sampleRate, bypassed);
        // Bypass is cleared before the chunks are read, so they record it as off.
        a.effect->SetParameterNormalizedValue ("MasterBypassID", 0.0);
        std::printf ("A bypassed peak: %.9g\n", double (bypassed.getMagnitude (0, bypassed.getNumSamples())));

        auto state = a.chunk (stateChunkId);
        auto controls = a.chunk (controlsChunkId);
        uint32_t magic = 0;
        // The first four data bytes are read only when they exist; otherwise magic stays 0.
        if (state.size() >= sizeof (AAX_SPlugInChunkHeader) + 4)
            std::memcpy (&magic, ChunkData (record (state)), 4);
        std::printf ("A state magic: 0x%08x\n", unsigned (magic));
        if (! options.chunkDirectory.empty())
        {
            juce::File (options.chunkDirectory).createDirectory();
            // writeFile comes before && ok, so both files are written even after an earlier
            // failure.
            ok = writeFile (options.chunkDirectory + "/juce.chunk", state) && ok;
            ok = writeFile (options.chunkDirectory + "/elck.chunk", controls) && ok;
        }

        // B shares the environment, so its calls join the same log and reference check.
        Instance b (environment, procedures, options.sampleRate, "B");
        if (! b.ready())
            return false;
        const auto setState = b.effect->SetChunk (stateChunkId, record (state));
        const auto setControls = b.effect->SetChunk (controlsChunkId, record (controls));
        AAX_CBoolean equal = 0;
        // Only the controls chunk is compared; equal is printed, but only the result code counts
        // toward ok.
        const auto compared = b.effect->CompareActiveChunk (record (controls), &equal);
        std::printf ("B set state: %d\nB set controls: %d\nB compare: %d equal %d\n", int (setState),
                     int (setControls), int (compared), int (equal));
        ok = ok && setState == 0 && setControls == 0 && compared == 0;

        // A change moves B away from the stored controls; restoring them
        // brings it back.
        b.effect->SetParameterNormalizedValue ("0", 0.25);
        // After the change, equal is printed but not required to be false.
        const auto comparedChanged = b.effect->CompareActiveChunk (record (controls), &equal);
        std::printf ("B compare after a change: %d equal %d\n", int (comparedChanged), int (equal));
        const auto restored = b.effect->SetChunk (controlsChunkId, record (controls));
        const auto comparedRestored = b.effect->CompareActiveChunk (record (controls), &equal);
        std::printf ("B restore controls: %d\nB compare after the restore: %d equal %d\n", int (restored),
                     int (comparedRestored), int (equal));
        ok = ok && comparedChanged == 0 && restored == 0 && comparedRestored == 0;

        juce::AudioBuffer<float> audioB;
        b.play (sequence, total, options.blockSize, options.sampleRate, audioB);
        std::printf ("B difference from 0.2 s: %.2f dB\n",
                     differenceDb (audioA, audioB, int (std::min<double> (double (total), 0.2 * options.sampleRate))));
    }

    // This runs after the inner scope, so the destructors' Uninitialize and Release calls are
    // logged and counted.
    return printCalls (environment, "session") && ok;
}

// Prints every logged call, then each object still holding extra references, and returns true only
// when there are none.
bool printCalls (const HostEnvironment& environment, const char* label)
{
    std::printf ("%s calls:\n", label);
    for (const auto& call : environment.calls)
        std::printf ("  %s\n", call.describe().c_str());
    const auto unbalanced = environment.unbalancedObjects();
    for (const auto& object : unbalanced)
        std::printf ("%s unbalanced: %s\n", label, object.c_str());
    return unbalanced.empty();
}
}
