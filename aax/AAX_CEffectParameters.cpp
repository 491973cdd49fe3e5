/*
 * Answers a host's parameter queries for one effect instance. The parameters live in
 * parameterRegistry, and each call is forwarded by identifier to the parameter found there, most
 * calls wrapped in AAX_GuardHostCall. Initialize must run first: it builds the automation,
 * controller and transport wrappers around the host, wires them into the registry and
 * packetDispatcher, runs the subclass's EffectInit and leaves the master bypass out of the saved
 * state. That state is one chunk handled through chunkParser. GetChunkSize fills the parser and
 * caches the size, GetChunk rebuilds and insists on the same size, and SetChunk and
 * CompareActiveChunk load a chunk and match it parameter by parameter. Value updates from the host
 * mark the dispatcher dirty and bump changeCount.
 */
#include "aax/AAX_CEffectParameters.h"

#include "aax/AAX_HostCallGuard.h"
#include "aax/AAX_IParameter.h"
#include "aax/AAX_Trace.h"
#include "aax/AAX_VAutomationDelegate.h"
#include "aax/AAX_VController.h"
#include "aax/AAX_VPageTable.h"
#include "aax/AAX_VTransport.h"
#include "aax/host/AcfIdentifiers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr uint32_t previewNotification = 0x41535076; // 'ASPv'
// These are fixed registry identifiers. A parameter registered under the first is switched by the
// preview notification; one registered under the second is reported as the master bypass.
constexpr const char* previewIdentifier = "PreviewID";
constexpr const char* masterBypassIdentifier = "MasterBypassID";
// Written as the saved chunk's name, cut to fit fName.
constexpr const char* controlsStateName = "Complete Controls State";
// Source name given to AAXReportAssertion.
constexpr const char* sourceLabel = "AAX_CEffectParameters";

/** The getter kinds a parameter is chunked, compared and restored by, in
    the order they are tried. */
enum class ValueKind { none, floatValue, int32Value, boolValue, doubleValue, stringValue };

// Holds one read parameter value; only the field named by kind holds the value that was read.
struct ParameterValue
{
    ValueKind kind = ValueKind::none;
    float floatValue = 0.0f;
    int32_t int32Value = 0;
    bool boolValue = false;
    double doubleValue = 0.0;
    AAX_CString stringValue;
};

// The first getter that succeeds decides the kind, so a parameter answering both float and int32
// is always handled as float. When no getter succeeds, the kind stays none.
ParameterValue readValue (const AAX_IParameter& parameter)
{
    ParameterValue value;
    if (parameter.GetValueAsFloat (&value.floatValue))
        value.kind = ValueKind::floatValue;
    else if (parameter.GetValueAsInt32 (&value.int32Value))
        value.kind = ValueKind::int32Value;
    else if (parameter.GetValueAsBool (&value.boolValue))
        value.kind = ValueKind::boolValue;
    else if (parameter.GetValueAsDouble (&value.doubleValue))
        value.kind = ValueKind::doubleValue;
    else if (parameter.GetValueAsString (&value.stringValue))
        value.kind = ValueKind::stringValue;
    return value;
}
}

AAX_CEffectParameters::AAX_CEffectParameters() = default;

AAX_CEffectParameters::~AAX_CEffectParameters()
{
    // The parameters unregister through the automation delegate as they go,
    // so they go before the wrappers.
    parameterRegistry.RemoveAll();
    automationDelegate.reset();
    transport.reset();
    controller.reset();
}

ACFRESULT AAX_CEffectParameters::InternalQueryInterface (const acfUID& iid, void** object)
{
    // Any of the four effect-parameters interface versions is answered with this same object, with
    // a reference added for the caller. Other IDs go to the base.
    if (object != nullptr
        && (iid == acf::IID_EffectParametersV1 || iid == acf::IID_EffectParametersV2
            || iid == acf::IID_EffectParametersV3 || iid == acf::IID_EffectParametersV4))
    {
        *object = static_cast<AAX_IACFEffectParameters*> (this);
        AddRef();
        return ACF_OK;
    }
    return CACFUnknown::InternalQueryInterface (iid, object);
}

ACFRESULT AAX_CEffectParameters::Initialize (IACFUnknown* hostController)
{
    return AAX_GuardHostCall ("AAX_CEffectParameters::Initialize", [&]() -> AAX_Result
    {
        // Clearing first keeps a repeated Initialize from holding parameters from the earlier one.
        parameterRegistry.RemoveAll();
        automationDelegate = std::make_unique<AAX_VAutomationDelegate> (hostController);
        controller = std::make_unique<AAX_VController> (hostController);
        transport = std::make_unique<AAX_VTransport> (hostController);

        // The registry and dispatcher are wired before EffectInit, so they are ready for whatever
        // the subclass sets up there.
        parameterRegistry.SetAutomationDelegate (automationDelegate.get());
        packetDispatcher.Initialize (controller.get(), this);

        // A failing EffectInit ends here, before the bypass exclusion and the chunked count are
        // set.
        if (const AAX_Result result = EffectInit(); result != AAX_SUCCESS)
            return result;

        // The bypass identifier, empty when no master bypass is registered, joins
        // excludedIdentifiers. This keeps the bypass state out of the chunk.
        AAX_CString bypassIdentifier;
        GetMasterBypassParameter (&bypassIdentifier);
        excludedIdentifiers.insert (bypassIdentifier.Get());

        int32_t count = 0;
        GetNumberOfParameters (&count);
        if (count > 0)
        {
            // Example: 6 parameters with 1 excluded identifier give 5. A negative result is only
            // reported, not corrected.
            numberOfChunkedParameters = count - int32_t (excludedIdentifiers.size());
            if (numberOfChunkedParameters < 0)
                AAXReportAssertion (sourceLabel, 128, "mNumChunkedParameters >= 0");
        }
        return AAX_SUCCESS;
    });
}

ACFRESULT AAX_CEffectParameters::Uninitialize()
{
    return AAX_GuardHostCall ("AAX_CEffectParameters::Uninitialize", [&]() -> AAX_Result
    {
        // Follows the same order as the destructor, parameters before wrappers. The dispatcher
        // keeps this object but loses its controller.
        parameterRegistry.RemoveAll();
        controller.reset();
        automationDelegate.reset();
        transport.reset();
        parameterRegistry.SetAutomationDelegate (nullptr);
        packetDispatcher.Initialize (nullptr, this);
        return AAX_SUCCESS;
    });
}

ACFRESULT AAX_CEffectParameters::NotificationReceived (uint32_t type, const void* data, uint32_t size)
{
    return AAX_GuardHostCall ("AAX_CEffectParameters::NotificationReceived", [&]() -> AAX_Result
    {
        // The preview switch reads the data's first 32-bit value, so it
        // needs data of at least that size.
        if (type == previewNotification && data != nullptr && size >= sizeof (int32_t))
            if (auto* preview = parameterRegistry.Find (previewIdentifier))
            {
                // Copying out the first 32 bits makes no demand on the data's alignment. Any
                // nonzero value turns preview on.
                int32_t value = 0;
                std::memcpy (&value, data, sizeof (value));
                preview->SetValueWithBool (value != 0);
            }
        // Other notification types, and preview with no preview parameter registered, are accepted
        // and ignored.
        return AAX_SUCCESS;
    });
}

ACFRESULT AAX_CEffectParameters::GetNumberOfParameters (int32_t* count) const
{
    if (count == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    *count = parameterRegistry.Count();
    return AAX_SUCCESS;
}

ACFRESULT AAX_CEffectParameters::GetMasterBypassParameter (AAX_IString* identifier) const
{
    return AAX_GuardHostCall ("AAX_CEffectParameters::GetMasterBypassParameter", [&]() -> AAX_Result
    {
        if (identifier == nullptr)
            return AAX_ERROR_NULL_ARGUMENT;
        // The fixed bypass identifier is reported only when such a parameter is registered;
        // otherwise the answer is an empty text with success.
        identifier->Set (parameterRegistry.Find (masterBypassIdentifier) != nullptr ? masterBypassIdentifier : "");
        return AAX_SUCCESS;
    });
}

ACFRESULT AAX_CEffectParameters::GetParameterIsAutomatable (const char* identifier, AAX_CBoolean* automatable) const
{
    return AAX_GuardHostCall ("AAX_CEffectParameters::GetParameterIsAutomatable", [&]() -> AAX_Result
    {
        if (automatable == nullptr)
            return AAX_ERROR_NULL_ARGUMENT;
        *automatable = 0;
        const auto* parameter = parameterRegistry.Find (identifier);
        if (parameter == nullptr)
            return AAX_ERROR_INVALID_PARAMETER_ID;
        *automatable = parameter->Automatable() ? 1 : 0;
        return AAX_SUCCESS;
    });
}

ACFRESULT AAX_CEffectParameters::GetParameterNumberOfSteps (const char* identifier, int32_t* steps) const
{
    return AAX_GuardHostCall ("AAX_CEffectParameters::GetParameterNumberOfSteps", [&]() -> AAX_Result
    {
        if (steps == nullptr)
            return AAX_ERROR_NULL_ARGUMENT;
        const auto* parameter = parameterRegistry.Find (identifier);
        if (parameter == nullptr)
            return AAX_ERROR_INVALID_PARAMETER_ID;
        const uint32_t count = parameter->GetNumberOfSteps();
        // Step counts beyond the int32 range are refused rather than wrapped to a negative number.
        if (count > uint32_t (std::numeric_limits<int32_t>::max()))
            return AAX_ERROR_SIGNED_INT_OVERFLOW;
        *steps = int32_t (count);
        return AAX_SUCCESS;
    });
}

ACFRESULT AAX_CEffectParameters::GetParameterName (const char* identifier, AAX_IString* name) const
{
    return AAX_GuardHostCall ("AAX_CEffectParameters::GetParameterName", [&]() -> AAX_Result
    {
        if (name == nullptr)
            return AAX_ERROR_NULL_ARGUMENT;
        const auto* parameter = parameterRegistry.Find (identifier);
        // An unknown identifier is not an error here: the name is set empty and the call succeeds.
        name->Set (parameter != nullptr ? parameter->Name().Get() : "");
        return AAX_SUCCESS;
    });
}

ACFRESULT AAX_CEffectParameters::GetParameterNameOfLength (const char* identifier, AAX_IString* name, int32_t maxLength) const
{
    return AAX_GuardHostCall ("AAX_CEffectParameters::GetParameterNameOfLength", [&]() -> AAX_Result
    {
        // A null output reports a string conversion error, not a null argument.
        if (name == nullptr)
            return AAX_ERROR_INVALID_STRING_CONVERSION;

        const auto* parameter = parameterRegistry.Find (identifier);
        if (parameter == nullptr)
        {
            name->Set ("");
            return AAX_SUCCESS;
        }

        const AAX_CString& shortened = parameter->ShortenedName (maxLength);
        // At most the first 255 characters of the shortened name are considered.
        const std::string text (shortened.Get(), std::min<uint32_t> (shortened.Length(), 255));

        bool found = false;
        size_t longest = 0;
        size_t start = 0;
        // The text may hold several candidates separated by newlines. The longest that fits
        // maxLength wins, and an earlier one keeps a tie. Example: "Frequency\nFreq\nF" with
        // maxLength 5 gives lines of 9, 4 and 1 characters and picks "Freq". Empty lines never
        // win, since a length must exceed longest, which starts at 0.
        while (start <= text.size())
        {
            size_t end = text.find ('\n', start);
            if (end == std::string::npos)
                end = text.size();
            const size_t length = end - start;
            if (length > longest && maxLength >= 0 && length <= size_t (maxLength))
            {
                name->Set (text.substr (start, length).c_str());
                longest = length;
                found = true;
            }
            start = end + 1;
        }

        // When no line fits, a positive maxLength takes CopyPrefix of the whole shortened name;
        // any other maxLength gives an empty name.
        if (! found)
        {
            if (maxLength > 0)
                shortened.CopyPrefix (uint32_t (maxLength), *name);
            else
                name->Set ("");
        }
        return AAX_SUCCESS;
    });
}

// Shared frame for per-parameter calls. It guards the call, looks up the enclosing method's
// identifier argument and answers AAX_ERROR_INVALID_PARAMETER_ID when none is found, then runs
// body with parameter in scope. A comma in body outside parentheses would split it into extra
// macro arguments.
#define AAX_WITH_PARAMETER(operationName, body)                                   \
    return AAX_GuardHostCall (operationName, [&]() -> AAX_Result                  \
    {                                                                             \
        auto* parameter = parameterRegistry.Find (identifier);                    \
        if (parameter == nullptr)                                                 \
            return AAX_ERROR_INVALID_PARAMETER_ID;                                \
        body                                                                      \
    })

ACFRESULT AAX_CEffectParameters::GetParameterDefaultNormalizedValue (const char* identifier, double* value) const
{
    AAX_WITH_PARAMETER ("AAX_CEffectParameters::GetParameterDefaultNormalizedValue",
    {
        if (value == nullptr)
            return AAX_ERROR_NULL_ARGUMENT;
        *value = parameter->GetNormalizedDefaultValue();
        return AAX_SUCCESS;
    });
}

ACFRESULT AAX_CEffectParameters::SetParameterDefaultNormalizedValue (const char* identifier, double value)
{
    AAX_WITH_PARAMETER ("AAX_CEffectParameters::SetParameterDefaultNormalizedValue",
    {
        parameter->SetNormalizedDefaultValue (value);
        return AAX_SUCCESS;
    });
}

ACFRESULT AAX_CEffectParameters::GetParameterType (const char* identifier, int32_t* type) const
{
    AAX_WITH_PARAMETER ("AAX_CEffectParameters::GetParameterType",
    {
        if (type == nullptr)
            return AAX_ERROR_NULL_ARGUMENT;
        *type = parameter->GetType();
        return AAX_SUCCESS;
    });
}

ACFRESULT AAX_CEffectParameters::GetParameterOrientation (const char* identifier, int32_t* orientation) const
{
    AAX_WITH_PARAMETER ("AAX_CEffectParameters::GetParameterOrientation",
    {
        if (orientation == nullptr)
            return AAX_ERROR_NULL_ARGUMENT;
        *orientation = parameter->GetOrientation();
        return AAX_SUCCESS;
    });
}

// Not guarded. The pointer handed out is the registry's own parameter, and it is set to null for
// an unknown identifier.
ACFRESULT AAX_CEffectParameters::GetParameter (const char* identifier, AAX_IParameter** parameter)
{
    if (parameter == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    *parameter = parameterRegistry.Find (identifier);
    return *parameter != nullptr ? AAX_SUCCESS : AAX_ERROR_INVALID_PARAMETER_ID;
}

ACFRESULT AAX_CEffectParameters::GetParameterIndex (const char* identifier, int32_t* index) const
{
    if (index == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    *index = parameterRegistry.IndexOf (identifier);
    return *index >= 0 ? AAX_SUCCESS : AAX_ERROR_INVALID_PARAMETER_ID;
}

ACFRESULT AAX_CEffectParameters::GetParameterIDFromIndex (int32_t index, AAX_IString* identifier) const
{
    return AAX_GuardHostCall ("AAX_CEffectParameters::GetParameterIDFromIndex", [&]() -> AAX_Result
    {
        if (identifier == nullptr)
            return AAX_ERROR_NULL_ARGUMENT;
        const auto* parameter = parameterRegistry.Parameter (index);
        identifier->Set (parameter != nullptr ? parameter->Identifier() : "");
        // On failure the identifier is emptied too.
        return parameter != nullptr ? AAX_SUCCESS : AAX_ERROR_INVALID_PARAMETER_ID;
    });
}

// Always unimplemented; a given output is zeroed so the host never reads an unset value.
ACFRESULT AAX_CEffectParameters::GetParameterValueInfo (const char*, int32_t, int32_t* value) const
{
    if (value != nullptr)
        *value = 0;
    return AAX_ERROR_UNIMPLEMENTED;
}

ACFRESULT AAX_CEffectParameters::GetParameterValueFromString (const char* identifier, double* value, const AAX_IString& text) const
{
    // A text the parameter cannot convert answers a string conversion error.
    AAX_WITH_PARAMETER ("AAX_CEffectParameters::GetParameterValueFromString",
    {
        if (value == nullptr)
            return AAX_ERROR_NULL_ARGUMENT;
        return parameter->GetNormalizedValueFromString (AAX_CString (text), value)
                   ? AAX_SUCCESS : AAX_ERROR_INVALID_STRING_CONVERSION;
    });
}

ACFRESULT AAX_CEffectParameters::GetParameterStringFromValue (const char* identifier, double value, AAX_IString* text, int32_t maxLength) const
{
    // The text is set only when the parameter converts the value at that length.
    AAX_WITH_PARAMETER ("AAX_CEffectParameters::GetParameterStringFromValue",
    {
        if (text == nullptr)
            return AAX_ERROR_NULL_ARGUMENT;
        AAX_CString result;
        if (! parameter->GetStringFromNormalizedValue (value, maxLength, result))
            return AAX_ERROR_INVALID_STRING_CONVERSION;
        text->AssignString (result);
        return AAX_SUCCESS;
    });
}

ACFRESULT AAX_CEffectParameters::GetParameterValueString (const char* identifier, AAX_IString* text, int32_t maxLength) const
{
    AAX_WITH_PARAMETER ("AAX_CEffectParameters::GetParameterValueString",
    {
        if (text == nullptr)
            return AAX_ERROR_NULL_ARGUMENT;
        AAX_CString result;
        parameter->GetValueString (maxLength, &result);
        text->AssignString (result);
        return AAX_SUCCESS;
    });
}

ACFRESULT AAX_CEffectParameters::GetParameterNormalizedValue (const char* identifier, double* value) const
{
    AAX_WITH_PARAMETER ("AAX_CEffectParameters::GetParameterNormalizedValue",
    {
        if (value == nullptr)
            return AAX_ERROR_NULL_ARGUMENT;
        *value = parameter->GetNormalizedValue();
        return AAX_SUCCESS;
    });
}

ACFRESULT AAX_CEffectParameters::SetParameterNormalizedValue (const char* identifier, double value)
{
    AAX_WITH_PARAMETER ("AAX_CEffectParameters::SetParameterNormalizedValue",
    {
        parameter->SetNormalizedValue (value);
        return AAX_SUCCESS;
    });
}

// Reads the current value and sets the sum, clamped to 0..1, through SetParameterNormalizedValue:
// 0.9 plus 0.25 sets 1.0. Errors from either call pass through.
ACFRESULT AAX_CEffectParameters::SetParameterNormalizedRelative (const char* identifier, double delta)
{
    return AAX_GuardHostCall ("AAX_CEffectParameters::SetParameterNormalizedRelative", [&]() -> AAX_Result
    {
        double value = 0.0;
        if (const AAX_Result result = GetParameterNormalizedValue (identifier, &value); result != AAX_SUCCESS)
            return result;
        return SetParameterNormalizedValue (identifier, std::clamp (value + delta, 0.0, 1.0));
    });
}

ACFRESULT AAX_CEffectParameters::TouchParameter (const char* identifier)
{
    AAX_WITH_PARAMETER ("AAX_CEffectParameters::TouchParameter",
    {
        parameter->Touch();
        return AAX_SUCCESS;
    });
}

ACFRESULT AAX_CEffectParameters::ReleaseParameter (const char* identifier)
{
    AAX_WITH_PARAMETER ("AAX_CEffectParameters::ReleaseParameter",
    {
        parameter->Release();
        return AAX_SUCCESS;
    });
}

// Touch updates from the host are accepted and ignored.
ACFRESULT AAX_CEffectParameters::UpdateParameterTouch (const char*, AAX_CBoolean)
{
    return AAX_SUCCESS;
}

ACFRESULT AAX_CEffectParameters::UpdateParameterNormalizedValue (const char* identifier, double value, int32_t)
{
    // The host's new value goes in through UpdateNormalizedValue. The previous value is read first
    // so the change count compares old with new, and the call answers SetDirty's result.
    AAX_WITH_PARAMETER ("AAX_CEffectParameters::UpdateParameterNormalizedValue",
    {
        const double previous = parameter->GetNormalizedValue();
        parameter->UpdateNormalizedValue (value);
        const AAX_Result result = packetDispatcher.SetDirty (identifier);

        // Any difference counts, a value that is no number on either side too.
        if (! (previous == value))
            changeCount.fetch_add (1, std::memory_order_relaxed);
        return result;
    });
}

// Works like SetParameterNormalizedRelative, but the clamped value goes through
// UpdateParameterNormalizedValue, so it marks the dispatcher dirty and counts as a change.
ACFRESULT AAX_CEffectParameters::UpdateParameterNormalizedRelative (const char* identifier, double delta)
{
    return AAX_GuardHostCall ("AAX_CEffectParameters::UpdateParameterNormalizedRelative", [&]() -> AAX_Result
    {
        double value = 0.0;
        if (const AAX_Result result = GetParameterNormalizedValue (identifier, &value); result != AAX_SUCCESS)
            return result;
        return UpdateParameterNormalizedValue (identifier, std::clamp (value + delta, 0.0, 1.0), 0);
    });
}

#undef AAX_WITH_PARAMETER

ACFRESULT AAX_CEffectParameters::GenerateCoefficients()
{
    return AAX_GuardHostCall ("AAX_CEffectParameters::GenerateCoefficients", [&]
    {
        // Coefficient generation is left entirely to packetDispatcher, which
        // UpdateParameterNormalizedValue marks through SetDirty.
        return packetDispatcher.Dispatch();
    });
}

ACFRESULT AAX_CEffectParameters::ResetFieldData (int32_t, void* data, uint32_t size) const
{
    // A null buffer is allowed only with size 0; otherwise the whole field is zeroed.
    if (data == nullptr && size > 0)
        return AAX_ERROR_NULL_ARGUMENT;
    if (size > 0)
        std::memset (data, 0, size);
    return AAX_SUCCESS;
}

ACFRESULT AAX_CEffectParameters::GetNumberOfChunks (int32_t* count) const
{
    if (count == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    *count = 1;
    return AAX_SUCCESS;
}

ACFRESULT AAX_CEffectParameters::GetChunkIDFromIndex (int32_t index, uint32_t* chunkId) const
{
    if (chunkId == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    *chunkId = index == 0 ? AAX_ControlsStateChunkID : 0;
    return index == 0 ? AAX_SUCCESS : AAX_ERROR_INVALID_CHUNK_INDEX;
}

bool AAX_CEffectParameters::isChunked (const AAX_IParameter& parameter) const
{
    // A parameter is chunked when its identifier is not excluded; Initialize puts the master
    // bypass into the exclusion set.
    return excludedIdentifiers.find (std::string_view (parameter.Identifier())) == excludedIdentifiers.end();
}

void AAX_CEffectParameters::buildChunkEntries()
{
    // Clear also resets the parser's chunk version to -1, which GetChunk then writes.
    chunkParser.Clear();
    for (int32_t i = 0; i < parameterRegistry.Count(); ++i)
    {
        auto* parameter = parameterRegistry.Parameter (i);
        if (parameter == nullptr)
        {
            AAXReportAssertion (sourceLabel, 815, "NULL != parameter");
            continue;
        }
        if (! isChunked (*parameter))
            continue;

        const auto value = readValue (*parameter);
        const char* identifier = parameter->Identifier();
        // Floats are stored as doubles and bools as int32 1 or 0, so the chunk holds only double,
        // int32 and string entries. A parameter that no getter answers for is left out.
        switch (value.kind)
        {
            case ValueKind::floatValue:  chunkParser.AddDouble (identifier, double (value.floatValue)); break;
            case ValueKind::int32Value:  chunkParser.AddInt32 (identifier, value.int32Value); break;
            case ValueKind::boolValue:   chunkParser.AddInt32 (identifier, value.boolValue ? 1 : 0); break;
            case ValueKind::doubleValue: chunkParser.AddDouble (identifier, value.doubleValue); break;
            case ValueKind::stringValue: chunkParser.AddString (identifier, value.stringValue); break;
            case ValueKind::none:        break;
        }
    }
}

ACFRESULT AAX_CEffectParameters::GetChunkSize (uint32_t chunkId, uint32_t* size)
{
    return AAX_GuardHostCall ("AAX_CEffectParameters::GetChunkSize", [&]() -> AAX_Result
    {
        if (size == nullptr)
            return AAX_ERROR_NULL_ARGUMENT;
        // Any other chunk ID answers size 0 with an error.
        if (chunkId != AAX_ControlsStateChunkID)
        {
            *size = 0;
            return AAX_ERROR_INVALID_CHUNK_ID;
        }
        buildChunkEntries();
        // Cached so GetChunk can tell whether the host's buffer, sized from this answer, still
        // fits.
        cachedChunkSize = chunkParser.GetChunkDataSize();
        if (cachedChunkSize < 0)
            return AAX_ERROR_INCORRECT_CHUNK_SIZE;
        *size = uint32_t (cachedChunkSize);
        return AAX_SUCCESS;
    });
}

ACFRESULT AAX_CEffectParameters::GetChunk (uint32_t chunkId, AAX_SPlugInChunk* chunk)
{
    return AAX_GuardHostCall ("AAX_CEffectParameters::GetChunk", [&]() -> AAX_Result
    {
        if (chunkId != AAX_ControlsStateChunkID)
            return AAX_ERROR_INVALID_CHUNK_ID;
        if (chunk == nullptr)
            return AAX_ERROR_NULL_ARGUMENT;

        buildChunkEntries();
        // Values may change between the two calls. If a string value grew, the rebuilt size
        // differs and the chunk is refused rather than written past the buffer. A cached size of 0
        // is refused too.
        if (cachedChunkSize == 0 || chunkParser.GetChunkDataSize() != cachedChunkSize)
            return AAX_ERROR_INCORRECT_CHUNK_SIZE;

        chunk->fVersion = chunkParser.ChunkVersion();
        std::memset (chunk->fName, 0, sizeof (chunk->fName));
        // The name is zero-filled and copied with one byte to spare, so it stays NUL-terminated
        // even when cut.
        std::strncpy (chunk->fName, controlsStateName, sizeof (chunk->fName) - 1);
        return chunkParser.GetChunkData (chunk);
    });
}

ACFRESULT AAX_CEffectParameters::SetChunk (uint32_t chunkId, const AAX_SPlugInChunk* chunk)
{
    return AAX_GuardHostCall ("AAX_CEffectParameters::SetChunk", [&]() -> AAX_Result
    {
        if (chunkId != AAX_ControlsStateChunkID)
            return AAX_ERROR_INVALID_CHUNK_ID;
        if (chunk == nullptr)
            return AAX_ERROR_NULL_ARGUMENT;

        // LoadChunk replaces whatever buildChunkEntries left in the parser.
        chunkParser.LoadChunk (chunk);
        for (int32_t i = 0; i < parameterRegistry.Count(); ++i)
        {
            auto* parameter = parameterRegistry.Parameter (i);
            if (parameter == nullptr || ! isChunked (*parameter))
                continue;

            const char* identifier = parameter->Identifier();
            double storedDouble = 0.0;
            int32_t storedInt = 0;
            AAX_CString storedText;
            // The parameter's current kind picks which stored type to look for, mirroring
            // buildChunkEntries. An entry that is missing or of another type leaves the parameter
            // as it is. With entries in registry order, FindEntry finds each one on its first
            // comparison.
            switch (readValue (*parameter).kind)
            {
                case ValueKind::floatValue:
                    // Floats were saved widened to double, so narrowing gives back the saved
                    // float.
                    if (chunkParser.FindDouble (identifier, &storedDouble))
                        parameter->SetValueWithFloat (float (storedDouble));
                    break;
                case ValueKind::int32Value:
                    if (chunkParser.FindInt32 (identifier, &storedInt))
                        parameter->SetValueWithInt32 (storedInt);
                    break;
                case ValueKind::boolValue:
                    if (chunkParser.FindInt32 (identifier, &storedInt))
                        parameter->SetValueWithBool (storedInt != 0);
                    break;
                case ValueKind::doubleValue:
                    if (chunkParser.FindDouble (identifier, &storedDouble))
                        parameter->SetValueWithDouble (storedDouble);
                    break;
                case ValueKind::stringValue:
                    if (chunkParser.FindString (identifier, &storedText))
                        parameter->SetValueWithString (storedText);
                    break;
                case ValueKind::none:
                    break;
            }
        }
        return AAX_SUCCESS;
    });
}

// A parameter whose entry is missing or of another type counts as different; one with no readable
// value counts as equal.
bool AAX_CEffectParameters::comparesEqual (AAX_IParameter& parameter)
{
    const auto value = readValue (parameter);
    const char* identifier = parameter.Identifier();
    double storedDouble = 0.0;
    int32_t storedInt = 0;
    AAX_CString storedText;
    switch (value.kind)
    {
        case ValueKind::floatValue:
            return chunkParser.FindDouble (identifier, &storedDouble) && float (storedDouble) == value.floatValue;
        case ValueKind::int32Value:
            return chunkParser.FindInt32 (identifier, &storedInt) && storedInt == value.int32Value;
        case ValueKind::boolValue:
            return chunkParser.FindInt32 (identifier, &storedInt) && (storedInt != 0) == value.boolValue;
        case ValueKind::doubleValue:
            // Doubles are compared at float precision, so 0.1 and 0.1 + 1e-12 count as equal.
            return chunkParser.FindDouble (identifier, &storedDouble) && float (storedDouble) == float (value.doubleValue);
        case ValueKind::stringValue:
            return chunkParser.FindString (identifier, &storedText)
                   && std::strcmp (storedText.Get(), value.stringValue.Get()) == 0;
        case ValueKind::none:
            return true;
    }
    return true;
}

ACFRESULT AAX_CEffectParameters::CompareActiveChunk (const AAX_SPlugInChunk* chunk, AAX_CBoolean* isEqual)
{
    return AAX_GuardHostCall ("AAX_CEffectParameters::CompareActiveChunk", [&]() -> AAX_Result
    {
        if (chunk == nullptr || isEqual == nullptr)
            return AAX_ERROR_NULL_ARGUMENT;
        // A chunk with any other ID is reported as equal.
        if (chunk->fChunkID != AAX_ControlsStateChunkID)
        {
            *isEqual = 1;
            return AAX_SUCCESS;
        }

        *isEqual = 0;
        // isEqual stays 0 when the loop returns at the first differing parameter. Loading replaces
        // the parser's entries, so a following GetChunk rebuilds them from the parameters.
        chunkParser.LoadChunk (chunk);
        for (int32_t i = 0; i < parameterRegistry.Count(); ++i)
        {
            auto* parameter = parameterRegistry.Parameter (i);
            if (parameter == nullptr)
            {
                AAXReportAssertion (sourceLabel, 667, "NULL != parameter");
                continue;
            }
            if (isChunked (*parameter) && ! comparesEqual (*parameter))
                return AAX_SUCCESS;
        }
        *isEqual = 1;
        return AAX_SUCCESS;
    });
}

ACFRESULT AAX_CEffectParameters::GetNumberOfChanges (int32_t* changes) const
{
    if (changes == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    // The count runs unsigned so it never overflows; the host sees it folded
    // into the non-negative range, where it still moves on every change.
    *changes = int32_t (changeCount.load (std::memory_order_relaxed) & 0x7FFFFFFFu);
    return AAX_SUCCESS;
}

// Accepts anything and answers zero through output when one is given.
ACFRESULT AAX_CEffectParameters::HostExtension42 (void*, void*, void*, int32_t* output)
{
    if (output != nullptr)
        *output = 0;
    return AAX_SUCCESS;
}

ACFRESULT AAX_CEffectParameters::UpdatePageTable (uint32_t tableType, int32_t pageSize, IACFUnknown*, IACFUnknown* pageTable) const
{
    return AAX_GuardHostCall ("AAX_CEffectParameters::UpdatePageTable", [&]() -> AAX_Result
    {
        // When the wrapper holds no interface in its first slot, nothing is filled and the call
        // still succeeds.
        AAX_VPageTable wrapper (pageTable);
        if (wrapper.Interfaces().held<0>() == nullptr)
            return AAX_SUCCESS;
        return FillPageTable (tableType, pageSize, &wrapper);
    });
}

// Default for subclasses that fill no page tables; UpdatePageTable passes its answer on.
AAX_Result AAX_CEffectParameters::FillPageTable (uint32_t, int32_t, AAX_IPageTable*) const
{
    return AAX_ERROR_UNIMPLEMENTED;
}

// Subclass hook run inside Initialize once the wrappers exist; a failing answer is passed back
// from Initialize.
AAX_Result AAX_CEffectParameters::EffectInit()
{
    return AAX_SUCCESS;
}
