/*
 * Tests the AAX effect-parameters base class through a test effect and a recording host. The cases
 * cover answers for unknown identifiers, parameter metadata, relative changes and the change
 * counter, and the preview notification. They also cover reference balance on every initialisation
 * path, the controls-state chunk's bytes, the size and identifier checks, comparison with the
 * active state, and restore cost. A session initialises the effect and fetches chunks the way a
 * host does, asking for the size before the chunk. Its destructor checks that the host saw
 * balanced objects.
 */
#include "HostSession.h"
#include "TestEffect.h"
#include "aax/host/AcfIdentifiers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
using aaxtest::ChunkBuffer;
using aaxtest::RecordedHost;
using aaxtest::TestEffect;
using Bytes = std::vector<unsigned char>;

/** An effect initialised against a recording host whose automation
    delegate confirms every request. */
struct Session
{
    // The answer to Initialize is stored, not asserted, so cases that expect a failed
    // initialisation can still build a session.
    explicit Session (TestEffect::Options options = {}) : effect (new TestEffect (std::move (options)))
    {
        effect->AddRef();
        initializeAnswer = effect->Initialize (host.unknown());
    }
    ~Session()
    {
        effect->Uninitialize();
        effect->Release();
        EXPECT_TRUE (host.environment.unbalancedObjects().empty());
    }

    double value (const char* identifier) const
    {
        // -1 lies outside the normalized range, so a query that wrote nothing shows up.
        double normalized = -1.0;
        effect->GetParameterNormalizedValue (identifier, &normalized);
        return normalized;
    }

    /** The controls-state chunk as a host fetches it: size, then chunk. */
    ChunkBuffer chunk()
    {
        uint32_t size = 0;
        EXPECT_EQ (effect->GetChunkSize (AAX_ControlsStateChunkID, &size), AAX_SUCCESS);
        ChunkBuffer buffer (size);
        EXPECT_EQ (effect->GetChunk (AAX_ControlsStateChunkID, buffer.record()), AAX_SUCCESS);
        return buffer;
    }

    TestEffect* effect;
    RecordedHost host { effect };
    AAX_Result initializeAnswer = -1;
};

TEST (AaxEffectParameters, UnknownIdentifiersPerOperation)
{
    Session session;
    auto& e = *session.effect;
    const char* unknown = "nope";
    AAX_CString text ("left alone");
    double real = 0.0;
    int32_t integer = 5;
    AAX_CBoolean flag = 1;
    // Only a non-null starting value, so the test can see that GetParameter clears it.
    AAX_IParameter* parameter = reinterpret_cast<AAX_IParameter*> (&real);

    struct Case { const char* operation; std::function<AAX_Result()> call; AAX_Result answer; };
    const Case cases[] = {
        { "GetParameterIsAutomatable", [&] { return e.GetParameterIsAutomatable (unknown, &flag); }, -20001 },
        { "GetParameterNumberOfSteps", [&] { return e.GetParameterNumberOfSteps (unknown, &integer); }, -20001 },
        { "GetParameterDefaultNormalizedValue", [&] { return e.GetParameterDefaultNormalizedValue (unknown, &real); }, -20001 },
        { "SetParameterDefaultNormalizedValue", [&] { return e.SetParameterDefaultNormalizedValue (unknown, 0.5); }, -20001 },
        { "GetParameterType", [&] { return e.GetParameterType (unknown, &integer); }, -20001 },
        { "GetParameterOrientation", [&] { return e.GetParameterOrientation (unknown, &integer); }, -20001 },
        { "GetParameter", [&] { return e.GetParameter (unknown, &parameter); }, -20001 },
        { "GetParameterIndex", [&] { return e.GetParameterIndex (unknown, &integer); }, -20001 },
        { "GetParameterValueFromString", [&] { return e.GetParameterValueFromString (unknown, &real, AAX_CString ("1")); }, -20001 },
        { "GetParameterStringFromValue", [&] { return e.GetParameterStringFromValue (unknown, 0.5, &text, 8); }, -20001 },
        { "GetParameterValueString", [&] { return e.GetParameterValueString (unknown, &text, 8); }, -20001 },
        { "GetParameterNormalizedValue", [&] { return e.GetParameterNormalizedValue (unknown, &real); }, -20001 },
        { "SetParameterNormalizedValue", [&] { return e.SetParameterNormalizedValue (unknown, 0.5); }, -20001 },
        { "SetParameterNormalizedRelative", [&] { return e.SetParameterNormalizedRelative (unknown, 0.5); }, -20001 },
        { "TouchParameter", [&] { return e.TouchParameter (unknown); }, -20001 },
        { "ReleaseParameter", [&] { return e.ReleaseParameter (unknown); }, -20001 },
        { "UpdateParameterNormalizedValue", [&] { return e.UpdateParameterNormalizedValue (unknown, 0.5, 0); }, -20001 },
        { "UpdateParameterNormalizedRelative", [&] { return e.UpdateParameterNormalizedRelative (unknown, 0.5); }, -20001 },
        { "GetParameterValueInfo", [&] { return e.GetParameterValueInfo ("7", 0, &integer); }, -20009 },
        { "GetParameterIDFromIndex (-1)", [&] { return e.GetParameterIDFromIndex (-1, &text); }, -20001 },
        { "GetParameterIDFromIndex (count)", [&] { return e.GetParameterIDFromIndex (4, &text); }, -20001 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.call(), c.answer) << c.operation;

    // The automatable flag is cleared even though the call fails.
    EXPECT_EQ (flag, 0) << "the automatable flag is cleared first";
    EXPECT_EQ (parameter, nullptr);
    // integer was last written by GetParameterValueInfo.
    EXPECT_EQ (integer, 0) << "value info writes 0";
    // text was last written by GetParameterIDFromIndex with an index equal to the count.
    EXPECT_STREQ (text.Get(), "") << "an index out of range gives the empty text";

    text.Set ("x");
    EXPECT_EQ (e.GetParameterName (unknown, &text), AAX_SUCCESS) << "a name of nothing is the empty text";
    EXPECT_STREQ (text.Get(), "");
    text.Set ("x");
    EXPECT_EQ (e.GetParameterNameOfLength (unknown, &text, 8), AAX_SUCCESS);
    EXPECT_STREQ (text.Get(), "");
    // No call with an unknown identifier reached the host's RequestValue.
    EXPECT_TRUE (session.host.environment.callsTo ("RequestValue").empty());
}

TEST (AaxEffectParameters, AnswersAboutItsParameters)
{
    // Floats 7, 8 and 9 plus the bool "PreviewID" give five parameters with the bypass; "7" sits
    // at index 2, so "9" is at 4.
    Session session ({ { "7", "8", "9" }, true });
    auto& e = *session.effect;
    ASSERT_EQ (session.initializeAnswer, AAX_SUCCESS);

    int32_t count = 0;
    EXPECT_EQ (e.GetNumberOfParameters (&count), AAX_SUCCESS);
    EXPECT_EQ (count, 5);

    AAX_CString text;
    EXPECT_EQ (e.GetMasterBypassParameter (&text), AAX_SUCCESS);
    EXPECT_STREQ (text.Get(), "MasterBypassID");
    EXPECT_EQ (e.GetParameterIDFromIndex (2, &text), AAX_SUCCESS);
    EXPECT_STREQ (text.Get(), "7");
    int32_t index = -5;
    EXPECT_EQ (e.GetParameterIndex ("9", &index), AAX_SUCCESS);
    EXPECT_EQ (index, 4);
    struct StepCase { uint32_t steps; AAX_Result answer; int32_t reported; };
    // Counts up to 2147483647 fit an int32 and are reported; 2147483648 does not fit, so the call
    // fails and reports -1.
    for (const auto& c : { StepCase { 128, AAX_SUCCESS, 128 }, StepCase { 2147483647u, AAX_SUCCESS, 2147483647 },
                           StepCase { 2147483648u, AAX_ERROR_SIGNED_INT_OVERFLOW, -1 } })
    {
        e.parameterRegistry.Find ("8")->SetNumberOfSteps (c.steps);
        int32_t steps = -1;
        EXPECT_EQ (e.GetParameterNumberOfSteps ("8", &steps), c.answer) << c.steps;
        EXPECT_EQ (steps, c.reported);
    }

    struct NameCase { int32_t maxLength; const char* name; };
    // Each maximum length picks its own short form, and a length of 0 or below gives the empty
    // name.
    for (const auto& c : { NameCase { 7, "MstByp" }, NameCase { 13, "Master Bypass" }, NameCase { 4, "MByp" },
                           NameCase { 3, "Mas" }, NameCase { 0, "" }, NameCase { -1, "" } })
    {
        EXPECT_EQ (e.GetParameterNameOfLength ("MasterBypassID", &text, c.maxLength), AAX_SUCCESS);
        EXPECT_STREQ (text.Get(), c.name) << "maximum length " << c.maxLength;
    }
    EXPECT_EQ (e.GetParameterNameOfLength ("MasterBypassID", nullptr, 7), AAX_ERROR_INVALID_STRING_CONVERSION);

    uint32_t chunkId = 1;
    EXPECT_EQ (e.GetChunkIDFromIndex (0, &chunkId), AAX_SUCCESS);
    EXPECT_EQ (chunkId, AAX_ControlsStateChunkID);
    // A bad index also writes 0 into the id.
    EXPECT_EQ (e.GetChunkIDFromIndex (1, &chunkId), AAX_ERROR_INVALID_CHUNK_INDEX);
    EXPECT_EQ (chunkId, 0u);

    unsigned char field[8] = { 9, 9, 9, 9, 9, 9, 9, 9 };
    // Only the first 5 bytes are zeroed; the rest of the field keeps its 9s.
    EXPECT_EQ (e.ResetFieldData (3, field, 5), AAX_SUCCESS);
    EXPECT_EQ (Bytes (field, field + 8), (Bytes { 0, 0, 0, 0, 0, 9, 9, 9 }));

    int32_t extension = 7;
    EXPECT_EQ (e.HostExtension42 (nullptr, nullptr, nullptr, &extension), AAX_SUCCESS);
    EXPECT_EQ (extension, 0);
    EXPECT_EQ (e.HostExtension41 (nullptr), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (e.HostExtension40 (nullptr), AAX_SUCCESS);
}

TEST (AaxEffectParameters, RelativeChangesClampAndCount)
{
    Session session;
    auto& e = *session.effect;
    int32_t changes = -1;

    struct Case { const char* operation; double start; double delta; double result; };
    // Relative changes clamp to the 0 to 1 range: 0.5 + 0.7 gives 1.0, and 0.5 − 0.7 gives 0.0.
    const Case cases[] = {
        { "set", 0.5, 0.7, 1.0 }, { "set", 0.5, -0.7, 0.0 },
        { "update", 0.5, 0.7, 1.0 }, { "update", 0.5, -0.7, 0.0 }, { "update", 0.25, 0.25, 0.5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.operation) + " " + std::to_string (c.start) + " + " + std::to_string (c.delta));
        ASSERT_EQ (e.UpdateParameterNormalizedValue ("8", c.start, 0), AAX_SUCCESS);
        if (std::string (c.operation) == "set")
            EXPECT_EQ (e.SetParameterNormalizedRelative ("8", c.delta), AAX_SUCCESS);
        else
            EXPECT_EQ (e.UpdateParameterNormalizedRelative ("8", c.delta), AAX_SUCCESS);
        EXPECT_DOUBLE_EQ (session.value ("8"), c.result);
    }

    struct CountCase { double value; int32_t raise; };
    // Each case runs on the value the previous case left. Repeating 0.25 counts nothing, but the
    // NaN counts once, after which the stored value equals 0.0.
    const CountCase counts[] = {
        { 0.25, 1 }, { 0.25, 0 },                                        // the value already held changes nothing
        { std::numeric_limits<double>::quiet_NaN(), 1 },                 // a value that is no number counts
        { 0.0, 0 },                                                      // the taper made the NaN the minimum
        { 1.0, 1 },
    };
    for (const auto& c : counts)
    {
        int32_t before = 0;
        e.GetNumberOfChanges (&before);
        EXPECT_EQ (e.UpdateParameterNormalizedValue ("9", c.value, 0), AAX_SUCCESS);
        EXPECT_EQ (e.GetNumberOfChanges (&changes), AAX_SUCCESS);
        EXPECT_EQ (changes - before, c.raise) << "value " << c.value;
    }
}

TEST (AaxEffectParameters, PreviewNotificationReadsACheckedValue)
{
    const uint32_t preview = 0x41535076;
    const int32_t one = 1;
    const int32_t zero = 0;

    struct Case { bool registered; const void* data; uint32_t size; bool before; bool after; };
    // Sizes below 4 and null data are ignored, and so is an effect without "PreviewID"; before
    // marks a preview that was already on.
    const Case cases[] = {
        { true, &one, 4, false, true },
        { true, &zero, 4, true, false },
        { true, &one, 2, false, false },      // shorter than the value it would read
        { true, nullptr, 4, false, false },
        { false, &one, 4, false, false },     // no "PreviewID": nothing happens
    };
    for (const auto& c : cases)
    {
        Session session ({ { "7" }, c.registered });
        auto& e = *session.effect;
        if (c.before)
            e.UpdateParameterNormalizedValue ("PreviewID", 1.0, 0);
        EXPECT_EQ (e.NotificationReceived (preview, c.data, c.size), AAX_SUCCESS);
        EXPECT_EQ (session.value ("PreviewID") > 0.5, c.after) << "size " << c.size;
        // A notification id one above the preview id is ignored.
        EXPECT_EQ (e.NotificationReceived (0x41535077, &one, 4), AAX_SUCCESS) << "other notifications are ignored";
    }
}

TEST (AaxEffectParameters, ReferencesBalanceOnEveryPath)
{
    aaxtest::HostSession services;
    // The live object count before any case; all four paths must leave it unchanged.
    const int32_t liveBefore = CACFUnknown::GetActiveObjectCount();
    struct Case { const char* what; TestEffect::Options options; bool uninitialize; AAX_Result answer; };
    const Case cases[] = {
        { "initialised and uninitialised", {}, true, AAX_SUCCESS },
        { "released without uninitialising", {}, false, AAX_SUCCESS },
        { "failed initialisation, released", { { "7" }, false, -20009 }, false, -20009 },
        { "throwing initialisation, released", { { "7" }, false, AAX_SUCCESS, true }, false, AAX_ERROR_UNKNOWN_EXCEPTION },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RecordedHost host;
        auto* effect = new TestEffect (c.options);
        effect->AddRef();
        void* queried = nullptr;
        ASSERT_EQ (effect->InternalQueryInterface (acf::IID_EffectParametersV4, &queried), ACF_OK);
        EXPECT_EQ (queried, static_cast<AAX_IACFEffectParameters*> (effect));
        // Releasing the query's reference leaves only the AddRef.
        EXPECT_EQ (effect->Release(), 1u) << "the query added one reference";
        EXPECT_EQ (effect->InternalQueryInterface (acf::IID_EffectGUIV1, &queried), ACF_E_NOINTERFACE);

        EXPECT_EQ (effect->Initialize (host.unknown()), c.answer);
        if (c.uninitialize)
            effect->Uninitialize();
        EXPECT_EQ (effect->Release(), 0u);
        EXPECT_TRUE (host.environment.unbalancedObjects().empty());
        // Every parameter registration has a matching unregistration, even when initialisation
        // fails or throws.
        EXPECT_EQ (host.environment.callsTo ("RegisterParameter").size(), host.environment.callsTo ("UnregisterParameter").size());
    }
    EXPECT_EQ (CACFUnknown::GetActiveObjectCount(), liveBefore);
    // The throwing case leaves its exception text in the trace log.
    EXPECT_EQ (services.traces().back().text,
               "AAX_CEffectParameters::Initialize exception caught: no parameters today");
}

TEST (AaxEffectParameters, ControlsStateChunkBytes)
{
    Session bypassOnly (TestEffect::Options { {} });
    // With only the bypass, the chunk is just the marker: the bypass is not stored.
    EXPECT_EQ (bypassOnly.chunk().data(), (Bytes { 1, 1, 1, 1 }));

    Session one ({ { "7" } });
    one.effect->UpdateParameterNormalizedValue ("7", 0.5, 0);
    auto chunk = one.chunk();
    EXPECT_EQ (chunk.data(), (Bytes { 1, 1, 1, 1, 0x64, 0x5F, 0x37, 0, 0x3F, 0xE0, 0, 0, 0, 0, 0, 0 }));
    // The chunk is written with version -1 under this name.
    EXPECT_EQ (chunk.record()->fVersion, -1);
    EXPECT_STREQ (chunk.record()->fName, "Complete Controls State");

    // Restoring: the value comes back, and the bool switch takes any non-zero value.
    Session other ({ { "7" }, true });
    // A stored int32 of 2 turns PreviewID on, because any non-zero value does, and the bypass
    // stays at 0.
    const Bytes data { 1, 1, 1, 1, 0x64, 0x5F, 0x37, 0, 0x3F, 0xE0, 0, 0, 0, 0, 0, 0,
                       'l', '_', 'P', 'r', 'e', 'v', 'i', 'e', 'w', 'I', 'D', 0, 0, 0, 0, 2 };
    auto stored = ChunkBuffer::withData (data);
    EXPECT_EQ (other.effect->SetChunk (AAX_ControlsStateChunkID, stored.record()), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ (other.value ("7"), 0.5);
    EXPECT_DOUBLE_EQ (other.value ("PreviewID"), 1.0);
    EXPECT_DOUBLE_EQ (other.value ("MasterBypassID"), 0.0);
}

TEST (AaxEffectParameters, ChunkOperationsCheckIdentifierAndSize)
{
    Session session;
    auto& e = *session.effect;
    ChunkBuffer buffer (64);
    uint32_t size = 9;

    EXPECT_EQ (e.GetChunk (AAX_ControlsStateChunkID, buffer.record()), AAX_ERROR_INCORRECT_CHUNK_SIZE) << "never asked for its size";
    // An unknown chunk id writes 0 into the size.
    EXPECT_EQ (e.GetChunkSize (0x6A756365u, &size), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_EQ (size, 0u);
    EXPECT_EQ (e.GetChunk (0x6A756365u, buffer.record()), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_EQ (e.SetChunk (0x6A756365u, buffer.record()), AAX_ERROR_INVALID_CHUNK_ID);

    ASSERT_EQ (e.GetChunkSize (AAX_ControlsStateChunkID, &size), AAX_SUCCESS);
    // The marker plus three double entries of 12 bytes each: "d_7", "d_8" and "d_9" with their
    // 8-byte values.
    EXPECT_EQ (size, 4u + 3 * 12);
    buffer.record()->fReserved[0] = 11;
    buffer.record()->fReserved[2] = 13;
    std::memset (buffer.record()->fName, 'x', sizeof (buffer.record()->fName));
    EXPECT_EQ (e.GetChunk (AAX_ControlsStateChunkID, buffer.record()), AAX_SUCCESS);
    EXPECT_EQ (e.GetChunk (AAX_ControlsStateChunkID, buffer.record()), AAX_SUCCESS) << "twice after one size";
    EXPECT_EQ (buffer.record()->fReserved[0], 11) << "the host's fields stay";
    EXPECT_EQ (buffer.record()->fReserved[2], 13);
    // "Complete Controls State" is 23 characters, so bytes 23 to 31 of the name are zero and the
    // x's are overwritten.
    EXPECT_EQ (Bytes (buffer.record()->fName + 23, buffer.record()->fName + 32), Bytes (9, 0));
}

TEST (AaxEffectParameters, ComparesTheActiveState)
{
    Session session;
    auto& e = *session.effect;
    e.UpdateParameterNormalizedValue ("8", 0.25, 0);
    auto chunk = session.chunk();
    AAX_CBoolean equal = 0;

    EXPECT_EQ (e.CompareActiveChunk (chunk.record(), &equal), AAX_SUCCESS);
    EXPECT_EQ (equal, 1);

    e.UpdateParameterNormalizedValue ("MasterBypassID", 1.0, 0);
    EXPECT_EQ (e.CompareActiveChunk (chunk.record(), &equal), AAX_SUCCESS);
    EXPECT_EQ (equal, 1) << "the bypass is not part of the chunk";

    // A stored value that differs only beyond float precision still matches.
    auto nearly = chunk;
    // Header, marker and the 12-byte "7" entry, then "8"'s 4-byte identifier; +7 is the last byte
    // of "8"'s value, whose lowest bit is flipped.
    nearly.bytes[sizeof (AAX_SPlugInChunkHeader) + 4 + 12 + 4 + 7] ^= 1;
    EXPECT_EQ (e.CompareActiveChunk (nearly.record(), &equal), AAX_SUCCESS);
    EXPECT_EQ (equal, 1);

    e.UpdateParameterNormalizedValue ("8", 0.5, 0);
    EXPECT_EQ (e.CompareActiveChunk (chunk.record(), &equal), AAX_SUCCESS);
    EXPECT_EQ (equal, 0);

    auto markerOnly = ChunkBuffer::withData ({ 1, 1, 1, 1 });
    EXPECT_EQ (e.CompareActiveChunk (markerOnly.record(), &equal), AAX_SUCCESS);
    // A chunk with no entry for a parameter counts as different, and restoring it leaves the value
    // alone.
    EXPECT_EQ (equal, 0) << "a parameter without an entry differs";
    EXPECT_EQ (e.SetChunk (AAX_ControlsStateChunkID, markerOnly.record()), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ (session.value ("8"), 0.5) << "nothing to restore";

    markerOnly.record()->fChunkID = 0x6A756365u;
    EXPECT_EQ (e.CompareActiveChunk (markerOnly.record(), &equal), AAX_SUCCESS);
    // A chunk with another id is not compared and is reported as equal.
    EXPECT_EQ (equal, 1) << "another chunk counts as equal";

    auto unknownType = ChunkBuffer::withData ({ 1, 1, 1, 1, 'x', '_', '8', 0 });
    // An entry of unknown type restores nothing.
    EXPECT_EQ (e.SetChunk (AAX_ControlsStateChunkID, unknownType.record()), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ (session.value ("8"), 0.5);
}

TEST (AaxEffectParameters, RestoringInRegistryOrderTakesOneComparisonEach)
{
    TestEffect::Options options;
    options.floats.clear();
    for (int i = 0; i < 128; ++i)
        options.floats.push_back (std::to_string (i));
    Session session (options);
    auto chunk = session.chunk();

    const auto before = session.effect->chunkParser.Comparisons();
    EXPECT_EQ (session.effect->SetChunk (AAX_ControlsStateChunkID, chunk.record()), AAX_SUCCESS);
    // Entries are read back in the order the registry wrote them, and each lookup resumes after
    // the last hit, so 128 parameters take 128 comparisons.
    EXPECT_EQ (session.effect->chunkParser.Comparisons() - before, 128u);
}
}
