/*
 * Tests float and bool AAX_CParameter objects together with their linear and binary tapers and
 * their number and binary display delegates. The tests cover the cap on identifier length,
 * construction from a constrained default, steps, taper and text conversions, shortened names, and
 * accessors that answer only for their own value type. They also cover the automation delegate:
 * while one is set, setting a value only asks the host, and only host updates write the value.
 * HostSession records assertion reports as "label:line:condition:flag" strings so tests can
 * compare them.
 */
#include "HostSession.h"
#include "aax/AAX_CBinaryDisplayDelegate.h"
#include "aax/AAX_CBinaryTaperDelegate.h"
#include "aax/AAX_CLinearTaperDelegate.h"
#include "aax/AAX_CNumberDisplayDelegate.h"
#include "aax/AAX_CParameter.h"
#include "aax/AAX_VAutomationDelegate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <thread>

namespace
{
using FloatParameter = AAX_CParameter<float>;
using BoolParameter = AAX_CParameter<bool>;
using LinearTaper = AAX_CLinearTaperDelegate<float, 0>;
using NumberDisplay = AAX_CNumberDisplayDelegate<float, 3, 0>;
// Given to steps, tapers and the binary taper, each of which answers its lowest value for it.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The name is always "Gain", whatever the identifier.
std::unique_ptr<FloatParameter> makeFloat (const char* identifier = "Gain", float defaultValue = 0.5f,
                                           float minimum = 0.0f, float maximum = 1.0f)
{
    return std::make_unique<FloatParameter> (identifier, AAX_CString ("Gain"), defaultValue,
                                             LinearTaper (minimum, maximum), NumberDisplay(), true);
}

// The display delegate takes the false text first, so false shows "bypass" and true shows "on".
std::unique_ptr<BoolParameter> makeBypass()
{
    return std::make_unique<BoolParameter> ("MasterBypassID", AAX_CString ("Master Bypass"), false,
                                            AAX_CBinaryTaperDelegate<bool>(),
                                            AAX_CBinaryDisplayDelegate<bool> ("bypass", "on"), true);
}

/** The host's automation delegate, recorded, behind the library's wrapper. */
struct RecordedDelegate
{
    aaxhost::HostEnvironment host;
    // Declared after `host` because the wrapper is built from the host's automation delegate.
    AAX_VAutomationDelegate wrapper { host.make<aaxhost::AutomationDelegate>().unknown() };

    std::vector<std::string> calls() const
    {
        std::vector<std::string> described;
        for (const auto& call : host.calls)
            described.push_back (call.operation + (call.arguments.size() > 1 ? " " + call.arguments[1].text : ""));
        return described;
    }
};

// Exactly 31 characters are kept without a report. Anything longer is cut to 31 and reports one
// assertion.
TEST (AaxParameter, IdentifiersKeepAtMost31Characters)
{
    struct Case { std::string identifier; std::string kept; int reports; };
    const Case cases[] = {
        { std::string (31, 'a'), std::string (31, 'a'), 0 },
        { std::string (32, 'b'), std::string (31, 'b'), 1 },
        { std::string (40, 'c'), std::string (31, 'c'), 1 },
        { "", "", 0 },
    };
    for (const auto& c : cases)
    {
        aaxtest::HostSession session;
        const auto parameter = makeFloat (c.identifier.c_str());
        EXPECT_EQ (c.kept, parameter->Identifier());
        // The cloned value carries the same cut identifier.
        const std::unique_ptr<AAX_IParameterValue> value (parameter->CloneValue());
        EXPECT_EQ (c.kept, value->Identifier());
        EXPECT_EQ (std::vector<std::string> ((size_t) c.reports, "AAX_CParameter:193:len < eParemeterDefaultMaxIdentifierSize:1"),
                   session.assertions()) << c.identifier.size();
    }
    // A null identifier gives an empty string.
    EXPECT_STREQ ("", makeFloat (nullptr)->Identifier());
}

TEST (AaxParameter, ConstructionStartsFromTheConstrainedDefault)
{
    // The default of 2.0 lies outside [0, 1]. The value starts constrained at 1.0, but
    // GetDefaultValue still answers 2.0.
    const auto parameter = makeFloat ("Gain", 2.0f);
    EXPECT_EQ (1.0f, parameter->GetValue());
    EXPECT_EQ (2.0f, parameter->GetDefaultValue());
    EXPECT_EQ (128u, parameter->GetNumberOfSteps());
    EXPECT_EQ (1, parameter->GetType());
    EXPECT_EQ (0, parameter->GetOrientation());
    EXPECT_TRUE (parameter->Automatable());
    EXPECT_STREQ ("Gain", parameter->Name().Get());
    // With no shortened names, any length answers the full name.
    EXPECT_STREQ ("Gain", parameter->ShortenedName (2).Get());

    // A normalized default of 1.5 is clamped to 1.0, so resetting to the default gives a
    // normalized value of 1.0.
    parameter->SetNormalizedDefaultValue (1.5);
    EXPECT_EQ (1.0f, parameter->GetDefaultValue());
    parameter->SetNormalizedValue (0.25);
    parameter->SetToDefaultValue();
    EXPECT_EQ (1.0, parameter->GetNormalizedValue());
}

TEST (AaxParameter, Steps)
{
    aaxtest::HostSession session;
    const auto parameter = makeFloat();
    // With 11 steps, step k maps to k / 10, so step 5 gives 0.5 and step 20 is clamped to 1.0.
    parameter->SetNumberOfSteps (11);
    EXPECT_EQ (0.5, parameter->GetNormalizedValueFromStep (5));
    EXPECT_EQ (1.0, parameter->GetNormalizedValueFromStep (20));

    struct Case { double normalized; uint32_t step; };
    // 0.44 × 10 = 4.4 gives step 4. Out-of-range values clamp to step 0 or 10, and NaN gives step
    // 0.
    const Case cases[] = { { 0.44, 4 }, { 1.2, 10 }, { -0.3, 0 }, { 0.5, 5 }, { notANumber, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (c.step, parameter->GetStepValueFromNormalizedValue (c.normalized)) << c.normalized;

    // Step 3 is normalized 0.3, which is real 0.3 on [0, 1].
    parameter->SetStepValue (3);
    EXPECT_EQ (3u, parameter->GetStepValue());
    EXPECT_FLOAT_EQ (0.3f, parameter->GetValue());

    // Zero steps is refused with an assertion report, and the count stays at 11.
    parameter->SetNumberOfSteps (0);
    EXPECT_EQ (11u, parameter->GetNumberOfSteps());
    EXPECT_EQ (std::vector<std::string> { "AAX_CParameter:833:0 < numSteps:1" }, session.assertions());

    // With one step, every normalized value maps to step 0 and every step maps to 0.0.
    // SetStepValue (0) then leaves the real value at 0.3.
    parameter->SetNumberOfSteps (1);
    EXPECT_EQ (0.0, parameter->GetNormalizedValueFromStep (5));
    EXPECT_EQ (0u, parameter->GetStepValueFromNormalizedValue (0.9));
    parameter->SetStepValue (0);
    EXPECT_FLOAT_EQ (0.3f, parameter->GetValue());
}

TEST (AaxTapers, Linear)
{
    struct Case { float minimum, maximum; double normalized; float real; float toNormalize; double expected; };
    // Values clamp to the range, and a flat range gives min for any normalized value and 0.5 back.
    // For a reversed range of 10 to 0, 0.25 maps to 10 + 0.25 × (0 − 10) = 7.5, and 2.5 maps back
    // to 0.75. NaN and infinity normalize to 0.
    const Case cases[] = {
        { 0, 1, 1.5, 1, -2, 0 },
        { 0, 1, 0.25, 0.25f, 0.75f, 0.75 },
        { 3, 3, 0.7, 3, 8, 0.5 },
        { 10, 0, 0.25, 7.5f, 2.5f, 0.75 },
        { 10, 0, 2.0, 0, 20, 0 },
        { -1, 1, notANumber, -1, std::nanf (""), 0 },
        { -1, 1, 1e300, 1, std::numeric_limits<float>::infinity(), 0 },
    };
    for (const auto& c : cases)
    {
        const LinearTaper taper (c.minimum, c.maximum);
        SCOPED_TRACE (std::to_string (c.minimum) + " to " + std::to_string (c.maximum));
        EXPECT_EQ (c.real, taper.NormalizedToReal (c.normalized)) << c.normalized;
        EXPECT_EQ (c.expected, taper.RealToNormalized (c.toNormalize)) << c.toNormalize;
    }

    // A reversed range still clamps between its smaller and larger ends, and NaN is constrained to
    // 10.
    const LinearTaper reversed (10, 0);
    EXPECT_EQ (0.0f, reversed.ConstrainRealValue (-5));
    EXPECT_EQ (10.0f, reversed.ConstrainRealValue (20));
    EXPECT_EQ (10.0f, reversed.ConstrainRealValue (std::nanf ("")));
}

TEST (AaxTapers, Binary)
{
    const AAX_CBinaryTaperDelegate<bool> taper;
    EXPECT_TRUE (taper.GetMaximumValue());
    EXPECT_FALSE (taper.GetMinimumValue());
    // Any normalized value above 0 is true, and both 0 and NaN are false.
    EXPECT_TRUE (taper.NormalizedToReal (0.01));
    EXPECT_FALSE (taper.NormalizedToReal (0.0));
    EXPECT_FALSE (taper.NormalizedToReal (notANumber));
    EXPECT_EQ (1.0, taper.RealToNormalized (true));
    EXPECT_EQ (0.0, taper.RealToNormalized (false));
}

TEST (AaxDisplays, NumbersCutToTheirLength)
{
    struct Case { float value; int32_t length; const char* text; };
    // Three decimal places are written and then cut to the length without rounding: 12.345 in 4
    // gives "12.3", 0.5 in 2 gives "0", and a length of 0 or less gives an empty text.
    const Case cases[] = {
        { 12.345f, 3, "12" }, { 12.345f, 4, "12.3" }, { 12.345f, 0, "" }, { 12.345f, -4, "" },
        { 12.345f, 6, "12.345" }, { 12.345f, 40, "12.345" }, { 0.5f, 2, "0" }, { -0.25f, 3, "-0" },
    };
    const NumberDisplay display;
    for (const auto& c : cases)
    {
        // Starts as "old" to show the text is overwritten even when the result is empty.
        AAX_CString text ("old");
        EXPECT_TRUE (display.ValueToString (c.value, c.length, &text));
        EXPECT_STREQ (c.text, text.Get()) << c.value << " in " << c.length;
    }
    // A null output answers false.
    EXPECT_FALSE (display.ValueToString (1.0f, nullptr));

    struct Read { const char* text; bool ok; float value; };
    // A leading number is read and trailing text is ignored. A value outside the float range such
    // as 1e300 is refused, and each refusal writes 0.
    const Read reads[] = { { "1.5 dB", true, 1.5f }, { "x", false, 0 }, { "1e300", false, 0 }, { "-3", true, -3 } };
    for (const auto& r : reads)
    {
        float value = 9;
        EXPECT_EQ (r.ok, display.StringToValue (AAX_CString (r.text), &value)) << r.text;
        EXPECT_EQ (r.value, value) << r.text;
    }
}

TEST (AaxDisplays, BinaryTextsAndTheirShortForms)
{
    const AAX_CBinaryDisplayDelegate<bool> bypass ("bypass", "on");
    // Without shortened strings, the length is ignored.
    for (int32_t length : { -1, 0, 1, 2, 6, 31 })
    {
        AAX_CString text;
        EXPECT_TRUE (bypass.ValueToString (true, length, &text));
        EXPECT_STREQ ("on", text.Get());
        EXPECT_TRUE (bypass.ValueToString (false, length, &text));
        EXPECT_STREQ ("bypass", text.Get());
    }

    struct Read { const char* text; bool ok; bool value; };
    // Matches are exact and case-sensitive, so "On" fails. Each failed read writes false.
    const Read reads[] = { { "on", true, true }, { "bypass", true, false }, { "On", false, false }, { "", false, false } };
    for (const auto& r : reads)
    {
        bool value = ! r.value;
        EXPECT_EQ (r.ok, bypass.StringToValue (AAX_CString (r.text), &value)) << r.text;
        EXPECT_EQ (r.value, value) << r.text;
    }

    AAX_CBinaryDisplayDelegate<bool> shortened ("bypass", "active");
    // The second entry for length 3 replaces "byp". A length of 5 picks the longest entry that
    // fits, which is "bp", and any length below every entry, including negative ones, gives the
    // shortest, "b".
    shortened.AddShortenedStrings ("byp", "act", 3);
    shortened.AddShortenedStrings ("b", "a", 1);
    shortened.AddShortenedStrings ("bp", "ac", 3);
    struct Case { int32_t length; const char* text; };
    const Case cases[] = { { 6, "bypass" }, { 9, "bypass" }, { 5, "bp" }, { 3, "bp" }, { 2, "b" }, { 0, "b" }, { -2, "b" } };
    for (const auto& c : cases)
    {
        AAX_CString text;
        shortened.ValueToString (false, c.length, &text);
        EXPECT_STREQ (c.text, text.Get()) << c.length;
    }
}

TEST (AaxParameter, ShortNames)
{
    const auto parameter = makeBypass();
    // Without shortened names, every length, even a negative one, answers the full name.
    for (int32_t length : { -1, 0, 2, 13, 31 })
        EXPECT_STREQ ("Master Bypass", parameter->ShortenedName (length).Get());

    parameter->AddShortenedName (AAX_CString ("Mast Byp"));
    parameter->AddShortenedName (AAX_CString ("MstByp"));
    parameter->AddShortenedName (AAX_CString ("MByp"));
    struct Case { int32_t length; const char* name; };
    // Each length picks the longest name that fits, so 12 gives the 8-character "Mast Byp". A
    // length below every name gives the shortest, but −1 gives the full name.
    const Case cases[] = { { 31, "Master Bypass" }, { 13, "Master Bypass" }, { 12, "Mast Byp" }, { 7, "MstByp" },
                           { 4, "MByp" }, { 2, "MByp" }, { -1, "Master Bypass" } };
    for (const auto& c : cases)
        EXPECT_STREQ (c.name, parameter->ShortenedName (c.length).Get()) << c.length;

    // A second name of length 4 takes the place of "MByp".
    parameter->AddShortenedName (AAX_CString ("MBy2"));
    EXPECT_STREQ ("MBy2", parameter->ShortenedName (5).Get());
    parameter->ClearShortenedNames();
    EXPECT_STREQ ("Master Bypass", parameter->ShortenedName (5).Get());

    // Setting the current name again is allowed before renaming.
    parameter->SetName (parameter->Name());
    parameter->SetName (AAX_CString ("Bypass"));
    EXPECT_STREQ ("Bypass", parameter->Name().Get());
}

TEST (AaxParameter, TypedOperationsAnswerOnlyForTheirOwnType)
{
    const auto gain = makeFloat();
    const auto bypass = makeBypass();
    double normalized = -1;
    float real = -1;
    bool state = true;
    int32_t whole = -1;

    // The float parameter refuses bool, int32 and double conversions and leaves the output
    // untouched at −1.
    EXPECT_FALSE (gain->GetNormalizedValueFromBool (true, &normalized));
    EXPECT_FALSE (gain->GetNormalizedValueFromInt32 (1, &normalized));
    EXPECT_FALSE (gain->GetNormalizedValueFromDouble (0.5, &normalized));
    EXPECT_EQ (-1, normalized);
    EXPECT_TRUE (gain->GetNormalizedValueFromFloat (0.25f, &normalized));
    EXPECT_EQ (0.25, normalized);
    // A null output is refused even for the parameter's own type.
    EXPECT_FALSE (gain->GetNormalizedValueFromFloat (0.25f, nullptr));

    EXPECT_FALSE (gain->GetBoolFromNormalizedValue (1, &state));
    EXPECT_FALSE (gain->GetInt32FromNormalizedValue (1, &whole));
    EXPECT_TRUE (gain->GetFloatFromNormalizedValue (0.75, &real));
    EXPECT_EQ (0.75f, real);
    EXPECT_TRUE (bypass->GetBoolFromNormalizedValue (0.75, &state));
    EXPECT_TRUE (state);

    // A setter of the wrong type answers false and leaves the value at 0.5.
    EXPECT_FALSE (gain->SetValueWithDouble (0.1));
    EXPECT_FALSE (gain->SetValueWithBool (true));
    EXPECT_FALSE (gain->SetValueWithInt32 (1));
    EXPECT_EQ (0.5f, gain->GetValue());
    EXPECT_TRUE (gain->SetValueWithFloat (0.1f));
    EXPECT_EQ (0.1f, gain->GetValue());
    EXPECT_FALSE (bypass->SetValueWithFloat (1));
    EXPECT_TRUE (bypass->SetValueWithBool (true));

    EXPECT_TRUE (gain->GetValueAsFloat (&real));
    EXPECT_EQ (0.1f, real);
    EXPECT_FALSE (gain->GetValueAsBool (&state));
    EXPECT_FALSE (gain->GetValueAsDouble (&normalized));
    EXPECT_FALSE (gain->GetValueAsInt32 (&whole));
    EXPECT_TRUE (bypass->GetValueAsBool (&state));
    EXPECT_TRUE (state);
    // A refused read leaves `real` at the 0.1 it held before.
    EXPECT_FALSE (bypass->GetValueAsFloat (&real));
    EXPECT_EQ (0.1f, real);

    const std::unique_ptr<AAX_IParameterValue> value (bypass->CloneValue());
    EXPECT_STREQ ("MasterBypassID", value->Identifier());
    EXPECT_TRUE (value->GetValueAsBool (&state));
    AAX_CString text;
    // The cloned value carries the identifier and the bool value, but it does not answer a string.
    EXPECT_FALSE (value->GetValueAsString (&text));
}

TEST (AaxParameter, TextsInAndOut)
{
    const auto gain = makeFloat();
    AAX_CString text;
    EXPECT_TRUE (gain->GetValueString (2, &text));
    EXPECT_STREQ ("0.500", text.Get());
    // 0.25 is written as "0.250" and cut to a length of 3.
    EXPECT_TRUE (gain->GetStringFromNormalizedValue (0.25, 3, text));
    EXPECT_STREQ ("0.2", text.Get());
    EXPECT_TRUE (gain->GetStringFromNormalizedValue (1.0, text));
    EXPECT_STREQ ("1.000", text.Get());

    EXPECT_FALSE (gain->GetValueAsString (nullptr));
    EXPECT_TRUE (gain->GetValueAsString (&text));
    EXPECT_STREQ ("0.500", text.Get());

    double normalized = -1;
    // "2" lies outside [0, 1] and is clamped to a normalized 1.0.
    EXPECT_TRUE (gain->GetNormalizedValueFromString (AAX_CString ("2"), &normalized));
    EXPECT_EQ (1.0, normalized);
    EXPECT_FALSE (gain->GetNormalizedValueFromString (AAX_CString ("loud"), &normalized));

    EXPECT_TRUE (gain->SetValueFromString (AAX_CString ("0.75")));
    EXPECT_EQ (0.75f, gain->GetValue());
    EXPECT_FALSE (gain->SetValueWithString (AAX_CString ("loud")));
    EXPECT_EQ (0.75f, gain->GetValue());
    // Leading spaces and a trailing unit are accepted.
    EXPECT_TRUE (gain->SetValueWithString (AAX_CString (" 0.125 ms")));
    EXPECT_EQ (0.125f, gain->GetValue());

    const auto bypass = makeBypass();
    EXPECT_TRUE (bypass->GetValueString (&text));
    EXPECT_STREQ ("bypass", text.Get());
    EXPECT_TRUE (bypass->SetValueWithString (AAX_CString ("on")));
    // The binary display ignores the length, so a length of 1 still gives "on".
    EXPECT_TRUE (bypass->GetValueString (1, &text));
    EXPECT_STREQ ("on", text.Get());
    EXPECT_EQ (1.0, bypass->GetNormalizedValue());
}

TEST (AaxParameter, WithADelegateSettingOnlyAsksTheHost)
{
    RecordedDelegate host;
    auto gain = makeFloat();
    // Setting the delegate registers the parameter with the host.
    gain->SetAutomationDelegate (&host.wrapper);

    // With a delegate, SetValue only sends touch, request and release to the host, and the value
    // stays at 0.5.
    gain->SetValue (0.25f);
    EXPECT_EQ (0.5f, gain->GetValue());
    EXPECT_EQ ((std::vector<std::string> { "RegisterParameter", "RequestTouch", "RequestValue 0.25", "RequestRelease" }),
               host.calls());

    host.host.calls.clear();
    // A host update writes the value and reports it. A second update to the same value reports
    // nothing more.
    EXPECT_EQ (0, gain->UpdateNormalizedValue (0.25));
    EXPECT_EQ (0.25f, gain->GetValue());
    EXPECT_EQ (0, gain->UpdateNormalizedValue (0.25));
    EXPECT_EQ ((std::vector<std::string> { "ReportValue 0.25" }), host.calls());

    host.host.calls.clear();
    // The delegate object made here is destroyed at the end of the statement.
    gain->SetDisplayDelegate (*std::make_unique<NumberDisplay>());
    // Without preserving the value, normalized 0.25 on [0, 2] stays real 0.5. Each delegate change
    // adds one "ReportValue 0.25" call.
    gain->SetTaperDelegate (*std::make_unique<LinearTaper> (0.0f, 2.0f), false);
    EXPECT_EQ (0.5f, gain->GetValue());
    gain->Touch();
    gain->Release();
    // Destroying the parameter unregisters it from the host.
    gain.reset();
    EXPECT_EQ ((std::vector<std::string> { "ReportValue 0.25", "ReportValue 0.25", "RequestTouch", "RequestRelease",
                                           "UnregisterParameter" }),
               host.calls());
}

TEST (AaxParameter, WithoutADelegateSettingChangesTheValueAtOnce)
{
    const auto gain = makeFloat();
    gain->Touch();
    gain->Release();
    gain->SetNormalizedValue (0.8);
    EXPECT_EQ (0.8f, gain->GetValue());

    // Preserving keeps the real value at 0.8, so normalized becomes 0.8 / 2 = 0.4.
    gain->SetTaperDelegate (*std::make_unique<LinearTaper> (0.0f, 2.0f), true);
    EXPECT_EQ (0.8f, gain->GetValue());
    EXPECT_DOUBLE_EQ (double (0.8f) / 2, gain->GetNormalizedValue());

    // Without preserving, the normalised value stays and the real one moves.
    gain->SetTaperDelegate (*std::make_unique<LinearTaper> (0.0f, 1.0f), false);
    EXPECT_FLOAT_EQ (0.4f, gain->GetValue());

    // A taper of another type is not taken.
    gain->SetTaperDelegate (*std::make_unique<AAX_CBinaryTaperDelegate<bool>>(), true);
    EXPECT_FLOAT_EQ (0.4f, gain->GetValue());
}

TEST (AaxParameter, DelegatesChangeWithoutNullCalls)
{
    RecordedDelegate first, second;
    auto gain = makeFloat();
    // Setting null when no delegate is set calls nothing.
    gain->SetAutomationDelegate (nullptr);
    gain->SetAutomationDelegate (&first.wrapper);
    // Switching delegates unregisters from the old one before registering with the new one.
    // Setting null then unregisters from the second, so destruction calls neither.
    gain->SetAutomationDelegate (&second.wrapper);
    gain->SetAutomationDelegate (nullptr);
    gain.reset();

    EXPECT_EQ ((std::vector<std::string> { "RegisterParameter", "UnregisterParameter" }), first.calls());
    EXPECT_EQ ((std::vector<std::string> { "RegisterParameter", "UnregisterParameter" }), second.calls());
}

TEST (AaxParameter, TheHostsUpdateThreadWritesWhileOthersRead)
{
    const auto gain = makeFloat();
    constexpr int rounds = 2000;
    // One thread writes 0 and 1 alternately while the main thread reads. Every read must see 0,
    // the starting 0.5, or 1, never a partly written value.
    std::thread update ([&gain]
    {
        for (int i = 0; i < rounds; ++i)
            gain->UpdateNormalizedValue ((i % 2) != 0 ? 1.0 : 0.0);
    });
    int seen = 0;
    for (int i = 0; i < rounds; ++i)
    {
        float value = -1;
        gain->GetValueAsFloat (&value);
        seen += (value == 0.0f || value == 0.5f || value == 1.0f) ? 1 : 0;
    }
    update.join();
    EXPECT_EQ (rounds, seen);
}
}
