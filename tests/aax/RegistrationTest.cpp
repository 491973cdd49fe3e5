/*
 * Tests the plugin's exported entry points, the trace and assertion reports sent to host services,
 * and how AAXRegisterPlugin turns failures into result codes. HostSession and HostEnvironment
 * record traces as priority and text, record calls by operation, and list objects whose references
 * are still outstanding. Several tests check that startup, registration and shutdown leave no such
 * objects behind.
 */
#include "HostSession.h"
#include "aax/AAX_EffectDescriptions.h"
#include "aax/AAX_Exception.h"
#include "aax/AAX_RegisterPlugin.h"
#include "aax/AAX_Trace.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace
{
using aaxtest::HostSession;
using Lines = std::vector<HostSession::Line>;

// Checked results that throw are traced at the first priority, and exceptions caught during
// registration at the second.
constexpr int64_t checkedPriority = 0x04000000;
constexpr int64_t errorPriority = 0x08000000;

TEST (AaxExports, AnswersAndOutputs)
{
    uint64_t version = 0;
    EXPECT_EQ (0, ACFGetSDKVersion (&version));
    EXPECT_EQ (0x0000020300D5E5B4ull, version);

    // The output starts non-null to show that the export writes null into it.
    IACFUnknown* component = reinterpret_cast<IACFUnknown*> (0x10);
    EXPECT_EQ (0, ACFRegisterComponent (nullptr, nullptr, &component));
    EXPECT_EQ (nullptr, component);

    void* factory = reinterpret_cast<void*> (0x10);
    EXPECT_EQ (-20009, ACFGetClassFactory (nullptr, nullptr, nullptr, &factory));
    EXPECT_EQ (nullptr, factory);

    // Null outputs are never written; the exports that must deliver there say so.
    EXPECT_EQ (-20044, ACFGetSDKVersion (nullptr));
    EXPECT_EQ (-20044, ACFRegisterPlugin (nullptr, nullptr));
    // A null output for RegisterComponent is still answered with 0.
    EXPECT_EQ (0, ACFRegisterComponent (nullptr, nullptr, nullptr));
    EXPECT_EQ (-20009, ACFGetClassFactory (nullptr, nullptr, nullptr, nullptr));
}

TEST (AaxExports, AnEscapingExceptionAnswersUnexpected)
{
    // A host whose factory query succeeds with null makes start-up throw.
    aaxhost::HostEnvironment environment;
    environment.factoryAnswersNull = true;
    EXPECT_EQ (int32_t (0x8000FFFFu), ACFStartup (environment.host().unknown()));
    // A failed startup leaves no host services set.
    EXPECT_EQ (nullptr, hostServices);
}

TEST (AaxExports, StartupKeepsTheFirstServicesAndShutdownWithoutStartupIsHarmless)
{
    // Shutdown without startup answers 0 and changes nothing.
    EXPECT_EQ (0, ACFShutdown (nullptr));
    EXPECT_EQ (nullptr, hostServices);

    HostSession first;
    aaxhost::HostEnvironment second;
    // A second startup answers 0 but keeps the first session's services. Traces go to the first
    // host, and the second is neither asked for instances nor left holding references.
    EXPECT_EQ (0, ACFStartup (second.host().unknown()));
    AAXTrace (errorPriority, "to %s", "first");

    EXPECT_EQ ((Lines { { errorPriority, "to first" } }), first.traces());
    EXPECT_TRUE (second.callsTo ("CreateInstance").empty());
    EXPECT_TRUE (second.unbalancedObjects().empty());
}

TEST (AaxExports, ShutdownSilencesTracesAndReleasesTheServices)
{
    aaxhost::HostEnvironment environment;
    ASSERT_EQ (0, ACFStartup (environment.host().unknown()));
    // Startup leaves references open on the host, and shutdown must release every one of them.
    EXPECT_FALSE (environment.unbalancedObjects().empty());
    EXPECT_EQ (0, ACFShutdown (nullptr));

    // After shutdown, traces answer 0 and reach no host.
    EXPECT_EQ (0, AAXTrace (errorPriority, "dropped"));
    AAXReportAssertion ("AAX_CParameter", 1, "dropped");
    EXPECT_TRUE (environment.callsTo ("Trace").empty());
    EXPECT_TRUE (environment.unbalancedObjects().empty());
}

TEST (AaxTrace, LongTextIsCutToTheBuffer)
{
    HostSession session;
    const std::string text (600, 'a');
    // A 600-character text comes out cut to 511 characters.
    AAXTrace (errorPriority, "%s", text.c_str());
    ASSERT_EQ (1u, session.traces().size());
    EXPECT_EQ (std::string (511, 'a'), session.traces()[0].text);
}

TEST (AaxTrace, AssertionReportsCarryLabelLineConditionAndFlag)
{
    HostSession session;
    // The report is formatted as label, line, condition and a flag of 1, joined by colons.
    AAXReportAssertion ("AAX_CParameter", 833, "0 < numSteps");
    EXPECT_EQ ((std::vector<std::string> { "AAX_CParameter:833:0 < numSteps:1" }), session.assertions());
}

// Each of these describe functions fails, or describes nothing, in a different way for the case
// table.
AAX_Result throwsStandardException (AAX_ICollection*) { throw std::runtime_error ("description broke"); }
AAX_Result throwsLibraryException (AAX_ICollection*) { throw AAX::Exception::Any ("no name", "Describe", "7"); }
AAX_Result answersEmptyName (AAX_ICollection*) { return AAX_ERROR_EMPTY_EFFECT_NAME; }
AAX_Result describesNothing (AAX_ICollection*) { return AAX_SUCCESS; }

TEST (AaxRegistration, FailuresAnswerTheirCodesTraceAndReleaseEverything)
{
    struct Case
    {
        const char* name;
        std::function<void (aaxhost::HostEnvironment&)> hostChoice;
        AAX_DescribeEffects describe;
        AAX_Result expected;
        Lines traces;
    };
    const auto nullObject = "AAX_ERROR_NULL_OBJECT (-20004)";
    const std::string emptyName = "AAX_ERROR_EMPTY_EFFECT_NAME (-20037)";
    // Failures from checked results are traced twice, once when thrown and once when caught, and
    // answer their own code. Other exceptions are traced once and answer −20042, and a library
    // exception adds its function and line to the text.
    const Case cases[] = {
        { "collection without the definition interface",
          [] (auto& host) { host.withhold (acf::IID_IACFPluginDefinition); }, GetEffectDescriptions, -20004,
          { { checkedPriority, std::string ("AAX_CheckedResult - throwing ") + nullObject },
            { errorPriority, std::string ("AAXRegisterPlugin exception caught: ") + nullObject } } },
        { "no host collection",
          [] (auto& host) { host.failClass (acf::CLSID_HostCollection); }, describesNothing, -20004,
          { { checkedPriority, std::string ("AAX_CheckedResult - throwing ") + nullObject },
            { errorPriority, std::string ("AAXRegisterPlugin exception caught: ") + nullObject } } },
        { "description answers an empty effect name",
          [] (auto&) {}, answersEmptyName, -20037,
          { { checkedPriority, "AAX_CheckedResult - throwing " + emptyName },
            { errorPriority, "AAXRegisterPlugin exception caught: " + emptyName } } },
        { "factory query answers success with null",
          [] (auto& host) { host.factoryAnswersNull = true; }, GetEffectDescriptions, -20042,
          { { errorPriority, "AAXRegisterPlugin exception caught: unknown" } } },
        { "description throws a standard exception",
          [] (auto&) {}, throwsStandardException, -20042,
          { { errorPriority, "AAXRegisterPlugin exception caught: description broke" } } },
        { "description throws the library's exception",
          [] (auto&) {}, throwsLibraryException, -20042,
          { { errorPriority, "AAXRegisterPlugin exception caught: no name func:Describe line:7" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        {
            HostSession session;
            c.hostChoice (session.environment);
            // Starts non-null to check that a failure writes null.
            IACFPluginDefinition* definition = reinterpret_cast<IACFPluginDefinition*> (0x10);
            EXPECT_EQ (c.expected, AAXRegisterPlugin (session.host(), &definition, c.describe));
            EXPECT_EQ (nullptr, definition);
            EXPECT_EQ (c.traces, session.traces());
            // Shutdown must release everything registration took, or the object list below is not
            // empty.
            ACFShutdown (nullptr);
            EXPECT_EQ (std::vector<std::string> {}, session.environment.unbalancedObjects());
        }
        // Once the session is gone, the module reports that it can be unloaded.
        EXPECT_EQ (0, ACFCanUnloadNow (nullptr));
    }
}

TEST (AaxRegistration, SuccessHandsOverTheDefinitionAndKeepsNothing)
{
    HostSession session;
    IACFPluginDefinition* definition = nullptr;
    // On success, the caller owns the definition and must Release it.
    ASSERT_EQ (0, ACFRegisterPlugin (session.host(), &definition));
    ASSERT_NE (nullptr, definition);
    EXPECT_TRUE (session.traces().empty());

    EXPECT_EQ (1u, session.environment.callsTo ("AddEffect").size());
    definition->Release();
    ACFShutdown (nullptr);
    EXPECT_EQ (std::vector<std::string> {}, session.environment.unbalancedObjects());
}

TEST (AaxRegistration, ANullHostFailsWithoutTouchingAnything)
{
    IACFPluginDefinition* definition = nullptr;
    // A null host answers −20004 and still writes null to the output.
    EXPECT_EQ (-20004, ACFRegisterPlugin (nullptr, &definition));
    EXPECT_EQ (nullptr, definition);
}
}
