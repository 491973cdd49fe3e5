/*
 * Tests the AAX effect GUI base class through a subclass that logs its view hooks. The cases check
 * the order of hook and parameter-update calls when a view container is attached, replaced,
 * detached or released. They check that repeated Uninitialize detaches once, and how
 * initialisation behaves with no host or with a host lacking effect parameters. A session
 * initialises a test effect and gives the GUI a combined host object through which it reaches the
 * effect's parameters. On teardown it checks that reference counts balance.
 */
#include "TestEffect.h"
#include "aax/AAX_CEffectGUI.h"
#include "aax/AAX_VViewContainer.h"

#include <gtest/gtest.h>

namespace
{
using aaxtest::RecordedHost;
using aaxtest::TestEffect;

/** A GUI that logs the view operations the base calls. */
class LoggingGUI final : public AAX_CEffectGUI
{
public:
    explicit LoggingGUI (std::vector<std::string>& eventLog) : log (eventLog) {}
    // Calling Uninitialize here, while the object is still a LoggingGUI, lets virtual dispatch
    // reach this class's DeleteViewContainer, so a release while attached still logs its detach.
    ~LoggingGUI() override { Uninitialize(); }

    void CreateViewContents() override { log.push_back ("contents"); }
    void CreateViewContainer() override { log.push_back ("attach"); }
    void DeleteViewContainer() override { log.push_back ("detach"); }
    ACFRESULT ParameterUpdated (const char* identifier) override
    {
        log.push_back (std::string ("updated ") + identifier);
        return AAX_SUCCESS;
    }

private:
    std::vector<std::string>& log;
};

/** The host's unknown for a GUI: the instance's effect parameters and the
    recording controller behind one object. */
class GuiHostUnknown final : public IACFUnknown
{
public:
    GuiHostUnknown (IACFUnknown& controllerUnknown, AAX_IACFEffectParameters* parameters)
        : controller (controllerUnknown), effect (parameters) {}

    // The effect-parameters interface goes to the effect; every other query goes to the recording
    // controller, so one object serves as the GUI's whole host.
    ACFRESULT QueryInterface (const acfUID& iid, void** object) override
    {
        if (iid == acf::IID_EffectParametersV1 && effect != nullptr)
            return effect->QueryInterface (iid, object);
        return controller.QueryInterface (iid, object);
    }
    // Fixed counts: this object lives inside the session and is not freed by reference counting.
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }

private:
    IACFUnknown& controller;
    AAX_IACFEffectParameters* effect;
};

struct GuiSession
{
    // The effect is initialised against its own host before the GUI, which reaches the effect's
    // parameters through hostUnknown.
    GuiSession()
    {
        effect->AddRef();
        EXPECT_EQ (effect->Initialize (effectHost.unknown()), AAX_SUCCESS);
        gui->AddRef();
        EXPECT_EQ (gui->Initialize (&hostUnknown), AAX_SUCCESS);
    }
    ~GuiSession()
    {
        // A test that has already released the GUI sets this to null.
        if (gui != nullptr)
            gui->Release();
        effect->Uninitialize();
        // The effect's count reaches 0 only if the GUI gave back the reference it took on the
        // effect.
        EXPECT_EQ (effect->Release(), 0u) << "the GUI gave its reference back";
        EXPECT_TRUE (guiHost.environment.unbalancedObjects().empty());
    }

    std::vector<std::string> log;
    // Declared before the members built from it, so it exists when effectHost and hostUnknown are
    // constructed.
    TestEffect* effect = new TestEffect();
    RecordedHost effectHost { effect };
    RecordedHost guiHost;
    GuiHostUnknown hostUnknown { *guiHost.unknown(), effect };
    LoggingGUI* gui = new LoggingGUI (log);
};

TEST (AaxEffectGUI, AttachingReportsEveryParameterInIndexOrder)
{
    GuiSession session;
    auto& window = session.guiHost.environment.make<aaxhost::ViewContainer>();

    EXPECT_EQ (session.gui->SetViewContainer (window.unknown()), AAX_SUCCESS);
    EXPECT_EQ (session.gui->SetViewContainer (window.unknown()), AAX_SUCCESS) << "the same window again";
    EXPECT_NE (session.gui->GetViewContainer(), nullptr);
    EXPECT_EQ (session.gui->SetViewContainer (nullptr), AAX_SUCCESS);
    EXPECT_EQ (session.gui->GetViewContainer(), nullptr);

    // The view contents are created once, at initialisation. Each attach, even to the same window,
    // recreates the container and reports every parameter: the bypass first, then 7, 8 and 9.
    const std::vector<std::string> attachOnce { "attach", "updated MasterBypassID", "updated 7", "updated 8", "updated 9" };
    std::vector<std::string> expected { "contents" };
    expected.insert (expected.end(), attachOnce.begin(), attachOnce.end());
    expected.insert (expected.end(), attachOnce.begin(), attachOnce.end());
    expected.push_back ("detach");
    EXPECT_EQ (session.log, expected);
}

TEST (AaxEffectGUI, UninitializeDetachesAHeldViewOnce)
{
    GuiSession session;
    auto& window = session.guiHost.environment.make<aaxhost::ViewContainer>();
    session.gui->SetViewContainer (window.unknown());
    session.log.clear();

    EXPECT_EQ (session.gui->Uninitialize(), AAX_SUCCESS);
    // The second Uninitialize finds no view and logs nothing.
    EXPECT_EQ (session.gui->Uninitialize(), AAX_SUCCESS);
    EXPECT_EQ (session.log, (std::vector<std::string> { "detach" }));
    EXPECT_EQ (session.gui->GetEffectParameters(), nullptr);
}

TEST (AaxEffectGUI, ReleasingWhileAttachedDetachesThroughTheSubclass)
{
    GuiSession session;
    auto& window = session.guiHost.environment.make<aaxhost::ViewContainer>();
    session.gui->SetViewContainer (window.unknown());
    session.log.clear();

    EXPECT_EQ (session.gui->Release(), 0u);
    // Cleared so the session's destructor does not release the GUI a second time.
    session.gui = nullptr;
    EXPECT_EQ (session.log, (std::vector<std::string> { "detach" }));
}

TEST (AaxEffectGUI, InitialisationNeedsAHost)
{
    std::vector<std::string> log;
    auto* gui = new LoggingGUI (log);
    gui->AddRef();
    // A null host fails initialisation and creates no view contents, and no transport is set up.
    EXPECT_EQ (gui->Initialize (nullptr), AAX_ERROR_NOT_INITIALIZED);
    EXPECT_TRUE (log.empty()) << "no view contents without a host";
    EXPECT_EQ (gui->Transport(), nullptr);
    EXPECT_NE (gui->Controller(), nullptr) << "kept until Uninitialize";

    void* queried = nullptr;
    EXPECT_EQ (gui->InternalQueryInterface (acf::IID_EffectGUIV1, &queried), ACF_OK);
    EXPECT_EQ (queried, static_cast<AAX_IACFEffectGUI*> (gui));
    // Two releases: one for the AddRef, one for the reference the query added.
    gui->Release();
    EXPECT_EQ (gui->Release(), 0u);

    RecordedHost host; // a host without effect parameters: attaching reports nothing
    auto* lonely = new LoggingGUI (log);
    lonely->AddRef();
    EXPECT_EQ (lonely->Initialize (host.unknown()), AAX_SUCCESS);
    lonely->SetViewContainer (host.environment.make<aaxhost::ViewContainer>().unknown());
    // A host without effect parameters gives an attach with no updates after it.
    EXPECT_EQ (log, (std::vector<std::string> { "contents", "attach" }));
    EXPECT_EQ (lonely->GuiHook11 (nullptr), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ (lonely->Release(), 0u);
    EXPECT_TRUE (host.environment.unbalancedObjects().empty());
}
}
