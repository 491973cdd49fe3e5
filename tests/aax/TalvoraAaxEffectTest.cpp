/*
 * Runs the AAX effect class against a recording host. Each Instance creates the effect, answers
 * the controller's sample-rate query and initializes it. On destruction it checks that the effect
 * freed itself and returned every host object. The tests drive the calls a host makes: parameter
 * queries, host and editor edits, text conversion, chunk save and restore, the process procedure
 * with MIDI, and editor initialization. They compare the recorded host operations with the
 * expected order. Because RecordedHost's delegate feeds each value request straight back into the
 * effect, a host-side edit completes within the one call.
 */
#include "GuiHostUnknown.h"
#include "ProcessFields.h"
#include "TestEffect.h"
#include "aax/TalvoraAaxEffect.h"
#include "aax/TalvoraAaxGUI.h"
#include "aax/host/EffectLayout.h"
#include "engine/persistence/StateStream.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{
using aaxtest::ChunkBuffer;
using aaxtest::RecordedHost;
using aaxhost::GuiHostUnknown;

/** One instance as the host runs it: the effect, its recording host and the
    fields its process procedure reads. */
struct Instance
{
    // Controller slot 4 writes 48000 through its first argument's pointer. The effect takes that
    // as its sample rate, which the first test reads back.
    Instance()
    {
        host.controller.answer (4, [] (const std::vector<aaxhost::Argument>& arguments) -> int64_t
        {
            *static_cast<float*> (const_cast<void*> (arguments[0].pointer)) = 48000.0f;
            return 0;
        });
        // The test holds the only counted reference, so Release answering 0 in the destructor
        // shows the effect keeps none of its own.
        effect->AddRef();
        EXPECT_EQ (effect->Initialize (host.unknown()), AAX_SUCCESS);
        // Fills the private block that the process procedure reads before any block is played.
        EXPECT_EQ (effect->ResetFieldData (aax_layout::processorField, &io.privateBlock, sizeof (io.privateBlock)), AAX_SUCCESS);
        // The process fields point at the two 4096-sample buffers that play scans for its peak.
        io.channels[0] = left.data();
        io.channels[1] = right.data();
    }

    ~Instance()
    {
        // Uninitialize comes before the last Release. An empty unbalancedObjects list afterwards
        // means every host object the effect acquired went back.
        effect->Uninitialize();
        EXPECT_EQ (effect->Release(), 0u);
        EXPECT_TRUE (host.environment.unbalancedObjects().empty());
    }

    /** Runs one block of n samples; answers its peak. */
    float play (int n)
    {
        io.length = n;
        io.run (&TalvoraAaxEffect::processInstances);
        // Clearing the packets after each block makes a queued MIDI message play only once.
        io.midiIn.packets.clear();
        float peak = 0.0f;
        for (int i = 0; i < n; ++i)
            peak = std::max ({ peak, std::abs (left[size_t (i)]), std::abs (right[size_t (i)]) });
        return peak;
    }

    ChunkBuffer chunk (uint32_t chunkId)
    {
        // The size is asked first because the state chunk is written only after a size request.
        uint32_t size = 0;
        EXPECT_EQ (effect->GetChunkSize (chunkId, &size), AAX_SUCCESS);
        ChunkBuffer buffer (size);
        EXPECT_EQ (effect->GetChunk (chunkId, buffer.record()), AAX_SUCCESS);
        return buffer;
    }

    // Declared before host, which is constructed from it: members initialize in declaration order,
    // so the effect must exist before the delegate captures it.
    TalvoraAaxEffect* effect = new TalvoraAaxEffect();
    RecordedHost host { effect };
    std::vector<float> left = std::vector<float> (4096), right = std::vector<float> (4096);
    aaxhost::ProcessFields io;
};

TEST (TalvoraAaxEffect, OffersTheProcessorsParametersAndTheBypass)
{
    Instance a;
    auto& e = *a.effect;
    EXPECT_EQ (e.getSampleRate(), 48000.0) << "prepared at the controller's rate";

    int32_t count = 0;
    e.GetNumberOfParameters (&count);
    EXPECT_EQ (count, 129);

    int32_t steps = 0;
    // A switch such as "13" reports 2 steps, while the continuous "0" reports a far larger count.
    EXPECT_EQ (e.GetParameterNumberOfSteps ("13", &steps), AAX_SUCCESS);
    EXPECT_EQ (steps, 2);
    EXPECT_EQ (e.GetParameterNumberOfSteps ("0", &steps), AAX_SUCCESS);
    EXPECT_EQ (steps, 2147483647);

    AAX_CString text;
    EXPECT_EQ (e.GetParameterName ("0", &text), AAX_SUCCESS);
    // The 1024-character limit passes the processor's full name through for comparison.
    EXPECT_STREQ (text.Get(), e.getProcessor().getParameters()[0]->getName (1024).toRawUTF8());
    EXPECT_EQ (e.GetParameterName ("MasterBypassID", &text), AAX_SUCCESS);
    EXPECT_STREQ (text.Get(), "Master Bypass");

    // A host-side edit: touch, a request the host confirms (and the
    // parameter then reports), release.
    const size_t before = a.host.environment.calls.size();
    EXPECT_EQ (e.SetParameterNormalizedValue ("0", 0.5), AAX_SUCCESS);
    EXPECT_EQ (a.host.operations (before), (std::vector<std::string> { "RequestTouch", "RequestValue", "ReportValue", "RequestRelease" }));
    EXPECT_FLOAT_EQ (e.getProcessor().getParameters()[0]->getValue(), 0.5f);
    EXPECT_EQ (e.GetParameterStringFromValue ("0", 0.5, &text, 32), AAX_SUCCESS);
    EXPECT_NE (std::string (text.Get()).find ("-11.7"), std::string::npos) << text.Get();

    // The bypass reaches the algorithm's field 3.
    e.GenerateCoefficients();
    e.UpdateParameterNormalizedValue ("MasterBypassID", 1.0, 0);
    e.GenerateCoefficients();
    EXPECT_EQ (a.host.posts(), (std::vector<std::string> { "3:4:0 0 0 0", "3:4:1 0 0 0" }));
}

TEST (TalvoraAaxEffect, TextsReadAsValuesOrAreRefused)
{
    // A typed text is a number at its start or one of the parameter's state
    // names; anything else is refused and the output keeps what it held.
    const double untouched = -1.0, asTheProcessorReadsIt = -2.0;
    // A -1 left in the output shows a refused text wrote nothing. Here "nan", "inf" and "1e39"
    // count as refused although a number starts them.
    const struct { const char* identifier; const char* text; AAX_Result answer; double value; } cases[] = {
        { "0", "-6 dB", AAX_SUCCESS, asTheProcessorReadsIt },
        { "0", " 3", AAX_SUCCESS, asTheProcessorReadsIt },
        { "0", "abc", AAX_ERROR_INVALID_STRING_CONVERSION, untouched },
        { "0", "", AAX_ERROR_INVALID_STRING_CONVERSION, untouched },
        { "0", "dB -6", AAX_ERROR_INVALID_STRING_CONVERSION, untouched },
        { "0", "nan", AAX_ERROR_INVALID_STRING_CONVERSION, untouched },
        { "0", "inf", AAX_ERROR_INVALID_STRING_CONVERSION, untouched },
        { "0", "1e39", AAX_ERROR_INVALID_STRING_CONVERSION, untouched },
        { "13", "On", AAX_SUCCESS, 1.0 },
        { "13", " off ", AAX_SUCCESS, 0.0 },
        { "13", "1", AAX_SUCCESS, 1.0 },
        { "13", "maybe", AAX_ERROR_INVALID_STRING_CONVERSION, untouched },
        { "MasterBypassID", "on", AAX_SUCCESS, 1.0 },
        { "MasterBypassID", "maybe", AAX_ERROR_INVALID_STRING_CONVERSION, untouched },
        { "nope", "1", AAX_ERROR_INVALID_PARAMETER_ID, untouched },
    };
    Instance a;
    const auto& parameters = a.effect->getProcessor().getParameters();
    for (const auto& c : cases)
    {
        double value = untouched;
        EXPECT_EQ (a.effect->GetParameterValueFromString (c.identifier, &value, AAX_CString (c.text)), c.answer)
            << c.identifier << " \"" << c.text << '"';
        // asTheProcessorReadsIt is a marker, not a value. For those rows the expectation is
        // whatever the processor's own getValueForText gives, with atoi turning "0" into the
        // index.
        const double expected = c.value == asTheProcessorReadsIt ? parameters[std::atoi (c.identifier)]->getValueForText (c.text) : c.value;
        EXPECT_NEAR (value, expected, 1e-6) << c.identifier << " \"" << c.text << '"';
    }
    // Ensures the two numeric rows expect different values, so a conversion that answered one
    // constant for every text would fail.
    EXPECT_NE (parameters[0]->getValueForText ("-6 dB"), parameters[0]->getValueForText ("3")) << "distinct readings";
}

TEST (TalvoraAaxEffect, EditorEditsReachTheHostOnce)
{
    Instance a;
    auto* parameter = a.effect->getProcessor().getParameters()[5];
    const size_t before = a.host.environment.calls.size();

    // An edit from the editor, bracketed by its own gesture as a control does it.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (0.25f);
    parameter->endChangeGesture();

    // The gesture's touch and release around the write's own.
    EXPECT_EQ (a.host.operations (before), (std::vector<std::string> { "RequestTouch", "RequestTouch", "RequestValue", "ReportValue",
                                                                       "RequestRelease", "RequestRelease" }));
    // Every recorded call names parameter "5" in quotes, so the processor's index is what the host
    // sees as the identifier.
    for (size_t i = before; i < a.host.environment.calls.size(); ++i)
        EXPECT_EQ (a.host.environment.calls[i].arguments[0].text, "\"5\"");
    double value = -1.0;
    // The host-side value read back matches the processor's, so the edit reached both sides.
    a.effect->GetParameterNormalizedValue ("5", &value);
    EXPECT_NEAR (value, parameter->getValue(), 1e-6);
}

TEST (TalvoraAaxEffect, AHostValueOutsideTheRangeLeavesTheParameterAndTheProcessorAgreeing)
{
    // Whatever the host sends, the value its controls chunk keeps is the one
    // the processor plays, so a session reloads sounding as it was saved.
    const struct { double sent; float expected; } cases[] = {
        { 0.25, 0.25f },
        { 1.5, 1.0f },
        { -0.5, 0.0f },
        { std::numeric_limits<double>::quiet_NaN(), 0.0f },
        { std::numeric_limits<double>::infinity(), 0.0f },
        { -std::numeric_limits<double>::infinity(), 0.0f },
    };
    Instance a;
    auto* processorParameter = a.effect->getProcessor().getParameters()[3];
    for (const auto& c : cases)
    {
        // Resetting to 0.75 before each case means a value that left the parameter untouched fails
        // rather than passing on a leftover.
        a.effect->UpdateParameterNormalizedValue ("3", 0.75, 0);
        // 1.5 clamps to 1 and -0.5 to 0, while NaN and both infinities fall to 0, not to the
        // nearer end. The host-side parameter and the processor must then hold the same number.
        EXPECT_EQ (a.effect->UpdateParameterNormalizedValue ("3", c.sent, 0), AAX_SUCCESS);
        AAX_IParameter* parameter = nullptr;
        ASSERT_EQ (a.effect->GetParameter ("3", &parameter), AAX_SUCCESS);
        EXPECT_NEAR (parameter->GetNormalizedValue(), c.expected, 1e-5) << c.sent;
        EXPECT_NEAR (processorParameter->getValue(), c.expected, 1e-5) << c.sent;
    }
}

TEST (TalvoraAaxEffect, BothChunksCarryTheStateToAnotherInstance)
{
    Instance a;
    a.effect->SetParameterNormalizedValue ("0", 0.5);
    a.effect->SetParameterNormalizedValue ("3", 0.75);

    uint32_t chunkCount = 0;
    int32_t chunks = 0;
    EXPECT_EQ (a.effect->GetNumberOfChunks (&chunks), AAX_SUCCESS);
    // Two chunks, with the effect's own state chunk at index 1.
    EXPECT_EQ (chunks, 2);
    EXPECT_EQ (a.effect->GetChunkIDFromIndex (1, &chunkCount), AAX_SUCCESS);
    EXPECT_EQ (chunkCount, TalvoraAaxEffect::stateChunkID);

    ChunkBuffer fresh (16);
    EXPECT_EQ (a.effect->GetChunk (TalvoraAaxEffect::stateChunkID, fresh.record()), AAX_ERROR_INCORRECT_CHUNK_SIZE)
        << "the state chunk is written only after its size was asked";

    auto state = a.chunk (TalvoraAaxEffect::stateChunkID);
    auto controls = a.chunk (AAX_ControlsStateChunkID);
    EXPECT_EQ (controls.record()->fSize, 2012);
    ASSERT_GE (state.record()->fSize, 4);
    const auto data = state.data();
    uint32_t magic = 0;
    // The state chunk opens with the StateStream magic in its first four bytes, copied out with
    // memcpy rather than read through a cast pointer.
    std::memcpy (&magic, data.data(), 4);
    EXPECT_EQ (magic, talvora::StateStream::magic);

    Instance b;
    // Restoring both chunks into a fresh instance makes its controls chunk compare equal to the
    // saved one and its parameter "3" read 0.75.
    EXPECT_EQ (b.effect->SetChunk (TalvoraAaxEffect::stateChunkID, state.record()), AAX_SUCCESS);
    EXPECT_EQ (b.effect->SetChunk (AAX_ControlsStateChunkID, controls.record()), AAX_SUCCESS);
    AAX_CBoolean equal = 0;
    EXPECT_EQ (b.effect->CompareActiveChunk (controls.record(), &equal), AAX_SUCCESS);
    EXPECT_EQ (equal, 1);
    double value = 0.0;
    b.effect->GetParameterNormalizedValue ("3", &value);
    EXPECT_NEAR (value, 0.75, 1e-5);

    // A state taken before a restore is not handed out after it.
    Instance c;
    uint32_t size = 0;
    // The size request snapshots c's current state, and the restore that follows invalidates it,
    // so GetChunk at the old size is refused. c.chunk then asks afresh and yields the restored
    // state, which d loads with parameter 3 at 0.75.
    EXPECT_EQ (c.effect->GetChunkSize (TalvoraAaxEffect::stateChunkID, &size), AAX_SUCCESS);
    EXPECT_EQ (c.effect->SetChunk (TalvoraAaxEffect::stateChunkID, state.record()), AAX_SUCCESS);
    ChunkBuffer stale (size);
    EXPECT_EQ (c.effect->GetChunk (TalvoraAaxEffect::stateChunkID, stale.record()), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    Instance d;
    EXPECT_EQ (d.effect->SetChunk (TalvoraAaxEffect::stateChunkID, c.chunk (TalvoraAaxEffect::stateChunkID).record()), AAX_SUCCESS);
    d.effect->GetParameterNormalizedValue ("3", &value);
    EXPECT_NEAR (value, 0.75, 1e-5);
}

TEST (TalvoraAaxEffect, TheProcessProcedurePlaysMidiWithoutAllocating)
{
    Instance a;
    EXPECT_EQ (a.play (256), 0.0f) << "silent before a note";

    // A note-on for key 60 at velocity 100, ten samples into the block.
    AAX_CMidiPacket noteOn {};
    noteOn.mTimestamp = 10;
    noteOn.mLength = 3;
    noteOn.mData[0] = 0x90;
    noteOn.mData[1] = 60;
    noteOn.mData[2] = 100;
    a.io.midiIn.packets.push_back (noteOn);
    // Twenty more blocks give the voice time to sound, keeping the loudest peak across all of
    // them.
    float peak = a.play (256);
    for (int block = 0; block < 20; ++block)
        peak = std::max (peak, a.play (256));
    EXPECT_GT (peak, 0.0f);

    int allocations = -1;
    {
        // RealtimeGuard counts allocations made while it lives. A normal block and one longer than
        // the prepared size must both make none.
        talvora::test::RealtimeGuard guard;
        a.play (256);
        a.play (2000); // longer than the prepared block: played in spans
        allocations = guard.getAllocations();
    }
    EXPECT_EQ (allocations, 0);

    // The bypass flag in the process fields silences the output even after the note-on.
    a.io.bypass = 1;
    EXPECT_EQ (a.play (256), 0.0f) << "bypassed, the processor plays its bypass";
}

TEST (TalvoraAaxEffect, ChannelMessagesWithDataBytesPastTheMidiRangeAreIgnored)
{
    // Packets carry whatever bytes the host received: a key, velocity or
    // controller above 127, or a message cut short, is no MIDI and plays
    // nothing.
    const std::vector<std::vector<uint8_t>> malformed = {
        { 0x90, 0x86, 100 },  // key 134
        { 0x9f, 0xff, 100 },  // key 255 on channel 16
        { 0x90, 60, 0xe4 },   // velocity 228
        { 0x80, 0x86, 0 },    // the note-off of key 134
        { 0xb0, 0xff, 0x7f }, // controller 255
        { 0x90 },             // a note-on without key or velocity
        { 0x91, 64 },         // a note-on without velocity
    };
    Instance a;
    float peak = 0.0f;
    for (const auto& bytes : malformed)
    {
        AAX_CMidiPacket packet {};
        // For the two-byte note-on, reading past mLength would find velocity 100 and sound key 64,
        // so silence shows the length is honoured.
        packet.mData[1] = 0x86; // what a cut-short message must not read
        packet.mData[2] = 100;
        packet.mLength = uint32_t (bytes.size());
        std::copy (bytes.begin(), bytes.end(), packet.mData);
        a.io.midiIn.packets.push_back (packet);
    }
    for (int block = 0; block < 20; ++block)
        peak = std::max (peak, a.play (256));
    // Silence across twenty blocks means none of the packets started a voice.
    EXPECT_EQ (peak, 0.0f);
}

/** A host's proxy for an effect: counts its own references and either
    passes every query on to the object behind it or answers each one with
    itself, hiding that object. */
struct ProxyUnknown final : IACFUnknown
{
    IACFUnknown* behind = nullptr;
    bool forwardsQueries = true;
    // Starts at 1 for the test's own hold. The test checks it is 1 again, so the editor released
    // every reference it took through the proxy.
    int32_t references = 1;
    // A forwarding proxy answers as the object behind it does. A hiding one hands back itself for
    // any interface id and counts that reference.
    ACFRESULT QueryInterface (const acfUID& iid, void** object) override
    {
        if (forwardsQueries)
            return behind->QueryInterface (iid, object);
        *object = this;
        AddRef();
        return ACF_OK;
    }
    uint32_t AddRef() override { return uint32_t (++references); }
    uint32_t Release() override { return uint32_t (--references); }
};

TEST (TalvoraAaxEffect, TheGuiHasNoViewBeforeAWindowAndReleasesCleanly)
{
    Instance a;
    RecordedHost guiHost;
    // The editor finds the automation delegate by querying the controller.
    guiHost.controller.alsoAnswer (acf::IID_AutomationDelegateV1, guiHost.delegate);
    GuiHostUnknown hostUnknown;
    hostUnknown.controller = guiHost.unknown();
    hostUnknown.effect = a.effect;

    auto* gui = static_cast<TalvoraAaxGUI*> (TalvoraAaxGUI::create());
    gui->AddRef();
    EXPECT_EQ (gui->Initialize (&hostUnknown), AAX_SUCCESS);
    AAX_Point size { -1.0f, -1.0f };
    // With no view container there is no view, so a size request answers a null-object error. A
    // null output pointer gets its own null-argument error.
    EXPECT_EQ (gui->GetViewSize (&size), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ (gui->GetViewSize (nullptr), AAX_ERROR_NULL_ARGUMENT);
    EXPECT_EQ (gui->SetViewContainer (nullptr), AAX_SUCCESS) << "detaching nothing is harmless";
    // Releasing the only reference destroys the editor, after which the environment must hold no
    // unreleased objects.
    EXPECT_EQ (gui->Release(), 0u);
    EXPECT_TRUE (guiHost.environment.unbalancedObjects().empty());
}

TEST (TalvoraAaxEffect, TheGuiShowsOnlyAnInstanceOfItsOwnLibrary)
{
    // What a host may hand the editor as the instance's effect parameters:
    // only what leads to one of our instances is shown; anything else is
    // refused without being read as ours, and every reference goes back.
    Instance a;
    // An effect of a different class, reachable through the same interfaces but not an instance of
    // this effect.
    auto* otherPlugin = new aaxtest::TestEffect();
    otherPlugin->AddRef();
    ProxyUnknown forwarding, hiding;
    forwarding.behind = a.effect;
    hiding.behind = a.effect;
    hiding.forwardsQueries = false;

    // Only the instance itself, or a proxy that forwards queries to it, lets Initialize succeed.
    const struct { const char* given; IACFUnknown* effect; AAX_Result answer; } cases[] = {
        { "our instance", a.effect, AAX_SUCCESS },
        { "a proxy passing queries on to it", &forwarding, AAX_SUCCESS },
        { "a proxy answering every query itself", &hiding, AAX_ERROR_NULL_OBJECT },
        { "another plug-in's effect parameters", otherPlugin, AAX_ERROR_NULL_OBJECT },
    };
    for (const auto& c : cases)
    {
        RecordedHost guiHost;
        GuiHostUnknown hostUnknown;
        hostUnknown.controller = guiHost.unknown();
        hostUnknown.effect = c.effect;
        auto& window = guiHost.environment.make<aaxhost::ViewContainer>();

        auto* gui = static_cast<TalvoraAaxGUI*> (TalvoraAaxGUI::create());
        gui->AddRef();
        EXPECT_EQ (gui->Initialize (&hostUnknown), c.answer) << c.given;
        // After a refused Initialize every view call is refused and no editor exists, so nothing
        // was built from the foreign object.
        if (c.answer != AAX_SUCCESS)
        {
            EXPECT_EQ (gui->SetViewContainer (window.unknown()), AAX_ERROR_NULL_OBJECT) << c.given;
            EXPECT_EQ (gui->GetViewContainer(), nullptr) << c.given;
            AAX_Point size { -1.0f, -1.0f };
            EXPECT_EQ (gui->GetViewSize (&size), AAX_ERROR_NULL_OBJECT) << c.given;
            EXPECT_EQ (gui->getEditor(), nullptr) << c.given;
        }
        EXPECT_EQ (gui->Release(), 0u) << c.given;
        EXPECT_TRUE (guiHost.environment.unbalancedObjects().empty()) << c.given;
    }

    EXPECT_EQ (forwarding.references, 1);
    EXPECT_EQ (hiding.references, 1);
    // Release answering 0 shows the editor gave back every reference it took on the foreign
    // effect.
    EXPECT_EQ (otherPlugin->Release(), 0u);
}
}
