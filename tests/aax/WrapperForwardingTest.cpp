/*
 * Checks, case by case, that each wrapper over a host interface forwards an operation to exactly
 * one slot of the right host object, with the arguments it was given. When the host withholds the
 * interface version that operation needs, the wrapper must call nothing and answer a fixed result.
 * Each case builds its wrapper in a fresh HostEnvironment through a helper. The helpers differ in
 * how the wrapper gets its host object: made directly, created through the host's factory, made by
 * a static Create, or built from a class factory. The loop compares the recorded calls, ignoring
 * creation, and requires every host object to be released.
 */
#include "RecordingHost.h"
#include "aax/AAX_VAutomationDelegate.h"
#include "aax/AAX_VCollection.h"
#include "aax/AAX_VComponentDescriptor.h"
#include "aax/AAX_VController.h"
#include "aax/AAX_VEffectDescriptor.h"
#include "aax/AAX_VFeatureInfo.h"
#include "aax/AAX_VHostServices.h"
#include "aax/AAX_VPageTable.h"
#include "aax/AAX_VPropertyMap.h"
#include "aax/AAX_VTransport.h"
#include "aax/AAX_VViewContainer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using aaxhost::HostEnvironment;

// An address that is never dereferenced. The recording host logs pointer arguments as text, and
// probeText is how this one appears.
void* const probe = reinterpret_cast<void*> (0x5a0);
constexpr const char* probeText = "ptr:0x5a0";
// Every host slot answers 7, which sets a forwarded call apart from the answers a wrapper gives
// when it calls nothing.
constexpr int64_t hostAnswer = 7;

/** Builds a wrapper over the recording host, calls one operation and
    answers what the operation answered. */
using Operation = std::function<int64_t (HostEnvironment&)>;

// The wrapper covers a freshly made host object of Family and lives only for the one call. Its
// releases are therefore recorded before the balance check.
template <typename Wrapper, typename Family>
Operation over (std::function<int64_t (Wrapper&)> call)
{
    return [call] (HostEnvironment& host)
    {
        Wrapper wrapper (host.make<Family>().unknown());
        return call (wrapper);
    };
}

template <typename Wrapper>
Operation madeByFactory (std::function<int64_t (Wrapper&)> call)
{
    return [call] (HostEnvironment& host)
    {
        Wrapper wrapper (host.host().unknown());
        return call (wrapper);
    };
}

Operation onPropertyMap (std::function<int64_t (AAX_IPropertyMap&)> call)
{
    return [call] (HostEnvironment& host)
    {
        // Create returns an owned object, which unique_ptr deletes after the call so its
        // references go back before the balance check.
        std::unique_ptr<AAX_VPropertyMap> map (AAX_VPropertyMap::Create (host.host().unknown()));
        return call (*map);
    };
}

Operation onCollection (std::function<int64_t (AAX_VCollection&)> call)
{
    return [call] (HostEnvironment& host)
    {
        AAX_VCollection collection (host.host().unknown());
        void* factory = nullptr;
        // The collection needs a class factory. The reference this query adds is released right
        // after the host collection is created.
        host.host().unknown()->QueryInterface (acf::IID_IACFClassFactory, &factory);
        collection.CreateHostCollection (*static_cast<IACFClassFactory*> (factory));
        static_cast<IACFClassFactory*> (factory)->Release();
        return call (collection);
    };
}

Operation onFeatureInfo (std::function<int64_t (AAX_VFeatureInfo&)> call)
{
    return [call] (HostEnvironment& host)
    {
        // The feature info is bound to the transport interface id and a fresh FeatureInfo object.
        AAX_VFeatureInfo info (acf::IID_TransportV1, host.make<aaxhost::FeatureInfo>().unknown());
        return call (info);
    };
}

// Turns a returned pointer into the integer the case compares. GetPtr forwarding the host's 7 then
// reads as 7, and a null from an absent interface as 0.
int64_t pointerAnswer (const void* pointer) { return int64_t (reinterpret_cast<intptr_t> (pointer)); }

struct ForwardingCase
{
    const char* name;
    Operation operation;
    // Interface ids the environment refuses to hand out, so the wrapper sees a host without those
    // versions.
    std::vector<acfUID> withheld;
    const char* family;     // where the call lands; null when the host lacks it
    // The entry of the host object the call reached, which need not match the wrapper's operation
    // number. Operation11 and Operation12 both land on controller slot 20, Operation11 passing two
    // zeros where Operation12 passes its own integers.
    int slot;
    // Recorded argument texts joined with ", ". Left empty, the comparison is skipped.
    std::string arguments;
    // What the wrapper answers when it forwards nothing; read only when family is null. Some
    // operations answer 0 here, such as the view container's getters and the property map's
    // GetProperty.
    int64_t absentAnswer;
};

TEST (AaxWrappers, ForwardToTheirHostSlotOrAnswerTheAbsentResult)
{
    using namespace acf;
    // Withholding a later version can leave earlier operations working: with TransportV2 withheld,
    // Operation4 still lands on slot 6 while Operation11 is refused. The "controller 21 absent"
    // row answers the wrapper's result only if the output was reset to null, and 0 otherwise. 0
    // would not match its expected error, so that row also proves the output is cleared.
    const ForwardingCase cases[] = {
        { "transport 1", over<AAX_VTransport, aaxhost::Transport> ([] (auto& w) { return w.Operation1 (probe); }), {}, "Transport", 3, probeText, 0 },
        { "transport 10", over<AAX_VTransport, aaxhost::Transport> ([] (auto& w) { return w.Operation10 (probe); }), {}, "Transport", 12, probeText, 0 },
        { "transport 11", over<AAX_VTransport, aaxhost::Transport> ([] (auto& w) { return w.Operation11 (probe); }), {}, "Transport", 13, probeText, 0 },
        { "transport 14", over<AAX_VTransport, aaxhost::Transport> ([] (auto& w) { return w.Operation14 (probe); }), {}, "Transport", 16, probeText, 0 },
        { "transport 10 without v1", over<AAX_VTransport, aaxhost::Transport> ([] (auto& w) { return w.Operation10 (probe); }), { IID_TransportV1 }, nullptr, 0, "", -20004 },
        { "transport 4 with only v1", over<AAX_VTransport, aaxhost::Transport> ([] (auto& w) { return w.Operation4 (probe); }), { IID_TransportV2 }, "Transport", 6, probeText, 0 },
        { "transport 11 with only v1", over<AAX_VTransport, aaxhost::Transport> ([] (auto& w) { return w.Operation11 (probe); }), { IID_TransportV2 }, nullptr, 0, "", -20009 },

        { "automation 1", over<AAX_VAutomationDelegate, aaxhost::AutomationDelegate> ([] (auto& w) { return w.RegisterParameter ("Gain"); }), {}, "AutomationDelegate", 3, "\"Gain\"", 0 },
        { "automation 3", over<AAX_VAutomationDelegate, aaxhost::AutomationDelegate> ([] (auto& w) { return w.RequestValue ("Gain", 0.25); }), {}, "AutomationDelegate", 5, "\"Gain\", 0.25", 0 },
        { "automation 4", over<AAX_VAutomationDelegate, aaxhost::AutomationDelegate> ([] (auto& w) { return w.ReportValue ("Gain", 1.0); }), {}, "AutomationDelegate", 6, "\"Gain\", 1", 0 },
        { "automation 6", over<AAX_VAutomationDelegate, aaxhost::AutomationDelegate> ([] (auto& w) { return w.RequestRelease ("Gain"); }), {}, "AutomationDelegate", 8, "\"Gain\"", 0 },
        { "automation 7", over<AAX_VAutomationDelegate, aaxhost::AutomationDelegate> ([] (auto& w) { return w.Operation7 ("Gain"); }), {}, "AutomationDelegate", 9, "\"Gain\"", 0 },
        { "automation absent", over<AAX_VAutomationDelegate, aaxhost::AutomationDelegate> ([] (auto& w) { return w.RequestTouch ("Gain"); }), { IID_AutomationDelegateV1 }, nullptr, 0, "", -20004 },

        { "view 1", over<AAX_VViewContainer, aaxhost::ViewContainer> ([] (auto& w) { return w.GetType(); }), {}, "ViewContainer", 3, "", 0 },
        { "view 2", over<AAX_VViewContainer, aaxhost::ViewContainer> ([] (auto& w) { return pointerAnswer (w.GetPtr()); }), {}, "ViewContainer", 4, "", 0 },
        { "view 4", over<AAX_VViewContainer, aaxhost::ViewContainer> ([] (auto& w) { return w.Operation4(); }), {}, "ViewContainer", 6, "", 0 },
        { "view 7", over<AAX_VViewContainer, aaxhost::ViewContainer> ([] (auto& w) { return w.Operation7 (probe); }), {}, "ViewContainer", 9, probeText, 0 },
        { "view 8", over<AAX_VViewContainer, aaxhost::ViewContainer> ([] (auto& w) { return w.Operation8 (probe); }), {}, "ViewContainer", 10, probeText, 0 },
        { "view 10", over<AAX_VViewContainer, aaxhost::ViewContainer> ([] (auto& w) { return w.Operation10 (probe); }), {}, "ViewContainer", 12, probeText, 0 },
        { "view 1 absent", over<AAX_VViewContainer, aaxhost::ViewContainer> ([] (auto& w) { return w.GetType(); }), { IID_ViewContainerV1 }, nullptr, 0, "", 0 },
        { "view 2 absent", over<AAX_VViewContainer, aaxhost::ViewContainer> ([] (auto& w) { return pointerAnswer (w.GetPtr()); }), { IID_ViewContainerV1 }, nullptr, 0, "", 0 },
        { "view 3 absent", over<AAX_VViewContainer, aaxhost::ViewContainer> ([] (auto& w) { return w.Operation3 (probe); }), { IID_ViewContainerV1 }, nullptr, 0, "", -20009 },
        { "view 4 absent", over<AAX_VViewContainer, aaxhost::ViewContainer> ([] (auto& w) { return w.Operation4(); }), { IID_ViewContainerV1 }, nullptr, 0, "", 0 },
        { "view 9 absent", over<AAX_VViewContainer, aaxhost::ViewContainer> ([] (auto& w) { return w.Operation9 (probe); }), { IID_ViewContainerV2 }, nullptr, 0, "", -20009 },

        { "page table 1", over<AAX_VPageTable, aaxhost::PageTable> ([] (auto& w) { return w.Operation1 (probe); }), {}, "PageTable", 3, probeText, 0 },
        { "page table 9", over<AAX_VPageTable, aaxhost::PageTable> ([] (auto& w) { return w.Operation9 (probe); }), {}, "PageTable", 11, probeText, 0 },
        { "page table 10", over<AAX_VPageTable, aaxhost::PageTable> ([] (auto& w) { return w.Operation10 (probe); }), {}, "PageTable", 12, probeText, 0 },
        { "page table 17", over<AAX_VPageTable, aaxhost::PageTable> ([] (auto& w) { return w.Operation17 (probe); }), {}, "PageTable", 19, probeText, 0 },
        { "page table 1 absent", over<AAX_VPageTable, aaxhost::PageTable> ([] (auto& w) { return w.Operation1 (probe); }), { IID_PageTableV1 }, nullptr, 0, "", -20009 },
        { "page table 17 absent", over<AAX_VPageTable, aaxhost::PageTable> ([] (auto& w) { return w.Operation17 (probe); }), { IID_PageTableV2 }, nullptr, 0, "", -20009 },

        { "controller 1", over<AAX_VController, aaxhost::Controller> ([] (auto& w) { return w.Operation1 (probe); }), {}, "Controller", 3, probeText, 0 },
        { "controller 10", over<AAX_VController, aaxhost::Controller> ([] (auto& w) { return w.PostPacket (3, probe, 4); }), {}, "Controller", 12, std::string ("3, ") + probeText + ", 4", 0 },
        { "controller 11", over<AAX_VController, aaxhost::Controller> ([] (auto& w) { return w.Operation11 (probe); }), {}, "Controller", 20, std::string (probeText) + ", 0, 0", 0 },
        { "controller 12", over<AAX_VController, aaxhost::Controller> ([] (auto& w) { return w.Operation12 (probe, 5, -6); }), {}, "Controller", 20, std::string (probeText) + ", 5, -6", 0 },
        { "controller 13", over<AAX_VController, aaxhost::Controller> ([] (auto& w) { return w.Operation13 (probe); }), {}, "Controller", 13, probeText, 0 },
        { "controller 15", over<AAX_VController, aaxhost::Controller> ([] (auto& w) { return w.Operation15 (probe); }), {}, "Controller", 15, probeText, 0 },
        { "controller 16", over<AAX_VController, aaxhost::Controller> ([] (auto& w) { return w.Operation16 (probe); }), {}, "Controller", 18, probeText, 0 },
        { "controller 17", over<AAX_VController, aaxhost::Controller> ([] (auto& w) { return w.Operation17 (probe); }), {}, "Controller", 16, probeText, 0 },
        { "controller 18", over<AAX_VController, aaxhost::Controller> ([] (auto& w) { return w.Operation18 (probe); }), {}, "Controller", 17, probeText, 0 },
        { "controller 19", over<AAX_VController, aaxhost::Controller> ([] (auto& w) { return w.Operation19 (probe); }), {}, "Controller", 19, probeText, 0 },
        { "controller 20", over<AAX_VController, aaxhost::Controller> ([] (auto& w) { return w.Operation20 (probe); }), {}, "Controller", 21, probeText, 0 },
        { "controller 21", over<AAX_VController, aaxhost::Controller> ([] (auto& w) { IACFUnknown* out = nullptr; return w.Operation21 (&out); }), {}, "Controller", 22, "", 0 },
        { "controller 22", over<AAX_VController, aaxhost::Controller> ([] (auto& w) { return w.Operation22 (probe); }), {}, "Controller", 23, probeText, 0 },
        { "controller 23", over<AAX_VController, aaxhost::Controller> ([] (auto& w) { return w.Operation23 (probe); }), {}, "Controller", 24, probeText, 0 },
        { "controller 24", over<AAX_VController, aaxhost::Controller> ([] (auto& w) { return w.Operation24 (probe); }), {}, "Controller", 25, probeText, 0 },
        { "controller 9 absent", over<AAX_VController, aaxhost::Controller> ([] (auto& w) { return w.Operation9 (probe); }), { IID_ControllerV1 }, nullptr, 0, "", -20004 },
        { "controller 12 absent", over<AAX_VController, aaxhost::Controller> ([] (auto& w) { return w.Operation12 (probe, 1, 2); }), { IID_ControllerV2 }, nullptr, 0, "", -20009 },
        { "controller 21 absent", over<AAX_VController, aaxhost::Controller> ([] (auto& w) { IACFUnknown* out = reinterpret_cast<IACFUnknown*> (probe); const auto r = w.Operation21 (&out); return out == nullptr ? r : 0; }), { IID_ControllerV2 }, nullptr, 0, "", -20009 },
        { "controller 24 absent", over<AAX_VController, aaxhost::Controller> ([] (auto& w) { return w.Operation24 (probe); }), { IID_ControllerV3 }, nullptr, 0, "", -20009 },

        { "host services 1", madeByFactory<AAX_VHostServices> ([] (auto& w) { return w.ReportAssertion ("File", 12, "x > 0", 1); }), {}, "HostServices", 6, "\"File\", 12, \"x > 0\", 1", 0 },
        { "host services 2", madeByFactory<AAX_VHostServices> ([] (auto& w) { return w.Trace (3, "hello"); }), {}, "HostServices", 4, "3, \"hello\"", 0 },
        { "host services 3", madeByFactory<AAX_VHostServices> ([] (auto& w) { return w.ForwardToServicesV2 (probe); }), {}, "HostServices", 5, probeText, 0 },
        { "host services 1 absent", madeByFactory<AAX_VHostServices> ([] (auto& w) { return w.ReportAssertion ("File", 12, "x", 1); }), { IID_HostServicesV3 }, nullptr, 0, "", -20004 },
        { "host services 2 absent", madeByFactory<AAX_VHostServices> ([] (auto& w) { return w.Trace (3, "x"); }), { IID_HostServicesV1 }, nullptr, 0, "", -20004 },
        { "host services 3 absent", madeByFactory<AAX_VHostServices> ([] (auto& w) { return w.ForwardToServicesV2 (probe); }), { IID_HostServicesV2 }, nullptr, 0, "", -20009 },

        { "effect 3", madeByFactory<AAX_VEffectDescriptor> ([] (auto& w) { return w.AddName ("Talvora"); }), {}, "EffectDescriptor", 4, "\"Talvora\"", 0 },
        { "effect 5", madeByFactory<AAX_VEffectDescriptor> ([] (auto& w) { return w.Operation5 (probe); }), {}, "EffectDescriptor", 6, probeText, 0 },
        { "effect 6", madeByFactory<AAX_VEffectDescriptor> ([] (auto& w) { return w.AddProcPtr (probe, 2); }), {}, "EffectDescriptor", 7, std::string (probeText) + ", 2", 0 },
        { "effect 9", madeByFactory<AAX_VEffectDescriptor> ([] (auto& w) { return w.Operation9 (probe); }), {}, "EffectDescriptor", 9, probeText, 0 },
        { "effect 11", madeByFactory<AAX_VEffectDescriptor> ([] (auto& w) { return w.Operation11 (probe); }), {}, "EffectDescriptor", 11, probeText, 0 },
        { "effect 3 absent", madeByFactory<AAX_VEffectDescriptor> ([] (auto& w) { return w.AddName ("x"); }), { IID_EffectDescriptorV1 }, nullptr, 0, "", -20004 },
        { "effect 11 absent", madeByFactory<AAX_VEffectDescriptor> ([] (auto& w) { return w.Operation11 (probe); }), { IID_EffectDescriptorV2 }, nullptr, 0, "", -20009 },

        { "component 1", madeByFactory<AAX_VComponentDescriptor> ([] (auto& w) { return w.Operation1 (probe); }), {}, "ComponentDescriptor", 3, probeText, 0 },
        { "component 2", madeByFactory<AAX_VComponentDescriptor> ([] (auto& w) { return w.AddAudioIn (1); }), {}, "ComponentDescriptor", 5, "1", 0 },
        { "component 5", madeByFactory<AAX_VComponentDescriptor> ([] (auto& w) { return w.Operation5 (probe); }), {}, "ComponentDescriptor", 8, probeText, 0 },
        { "component 9", madeByFactory<AAX_VComponentDescriptor> ([] (auto& w) { return w.AddAuxOutputStem (2, 3, "Aux"); }), {}, "ComponentDescriptor", 12, "2, 3, \"Aux\"", 0 },
        { "component 10", madeByFactory<AAX_VComponentDescriptor> ([] (auto& w) { return w.AddPrivateData (2, 8, 1); }), {}, "ComponentDescriptor", 13, "2, 8, 1", 0 },
        { "component 11", madeByFactory<AAX_VComponentDescriptor> ([] (auto& w) { return w.Operation11 (probe); }), {}, "ComponentDescriptor", 19, probeText, 0 },
        { "component 12", madeByFactory<AAX_VComponentDescriptor> ([] (auto& w) { return w.Operation12 (probe); }), {}, "ComponentDescriptor", 14, probeText, 0 },
        { "component 13", madeByFactory<AAX_VComponentDescriptor> ([] (auto& w) { return w.AddMeters (1, nullptr, 0); }), {}, "ComponentDescriptor", 18, "1, null, 0", 0 },
        { "component 14", madeByFactory<AAX_VComponentDescriptor> ([] (auto& w) { return w.AddMIDINode (4, 0, "Talvora", 65535); }), {}, "ComponentDescriptor", 15, "4, 0, \"Talvora\", 65535", 0 },
        { "component 15", madeByFactory<AAX_VComponentDescriptor> ([] (auto& w) { return w.Operation15 (probe); }), {}, "ComponentDescriptor", 4, probeText, 0 },
        { "component 8 absent", madeByFactory<AAX_VComponentDescriptor> ([] (auto& w) { return w.AddDataInPort (3, 4); }), { IID_ComponentDescriptorV1 }, nullptr, 0, "", -20004 },
        { "component 11 absent", madeByFactory<AAX_VComponentDescriptor> ([] (auto& w) { return w.Operation11 (probe); }), { IID_ComponentDescriptorV2 }, nullptr, 0, "", -20009 },

        { "map 7", onPropertyMap ([] (auto& m) { return m.Operation7 (probe); }), {}, "PropertyMap", 6, probeText, 0 },
        { "map 8", onPropertyMap ([] (auto& m) { return m.Operation8 (probe); }), {}, "PropertyMap", 7, probeText, 0 },
        { "map 1 absent", onPropertyMap ([] (auto& m) { int32_t v = 0; return m.GetProperty (20, &v); }), { IID_PropertyMapV1 }, nullptr, 0, "", 0 },
        { "map 6 absent", onPropertyMap ([] (auto& m) { return m.RemoveProperty (20); }), { IID_PropertyMapV1 }, nullptr, 0, "", -20004 },
        { "map 7 absent", onPropertyMap ([] (auto& m) { return m.Operation7 (probe); }), { IID_PropertyMapV2 }, nullptr, 0, "", -20009 },
        { "map 8 absent", onPropertyMap ([] (auto& m) { return m.Operation8 (probe); }), { IID_PropertyMapV2 }, nullptr, 0, "", 0 },

        { "feature 1", onFeatureInfo ([] (auto& f) { return f.FeatureSupport (static_cast<int32_t*> (probe)); }), {}, "FeatureInfo", 3, probeText, 0 },
        { "feature 1 absent", onFeatureInfo ([] (auto& f) { return f.FeatureSupport (nullptr); }), { IID_FeatureInfoV1 }, nullptr, 0, "", -20004 },

        { "collection 3", onCollection ([] (auto& c) { return c.SetManufacturerName ("Mirsk"); }), {}, "Collection", 8, "\"Mirsk\"", 0 },
        { "collection 4", onCollection ([] (auto& c) { return c.AddPackageName ("Talvora"); }), {}, "Collection", 9, "\"Talvora\"", 0 },
        { "collection 5", onCollection ([] (auto& c) { return c.SetPackageVersion (3); }), {}, "Collection", 10, "3", 0 },
        { "collection 5 absent", onCollection ([] (auto& c) { return c.SetPackageVersion (3); }), { IID_HostCollectionV1 }, nullptr, 0, "", -20004 },
    };

    for (const auto& c : cases)
    {
        // Names the case in any failure reported by the checks below.
        SCOPED_TRACE (c.name);
        // A fresh environment per case, so calls and objects from one case never count toward
        // another.
        HostEnvironment host;
        host.defaultAnswer = hostAnswer;
        for (const auto& iid : c.withheld)
            host.withhold (iid);

        // The operation builds the wrapper, calls it and destroys it before returning, so its
        // release calls are already recorded.
        const int64_t answer = c.operation (host);
        std::vector<const aaxhost::Call*> landed;
        // CreateInstance calls come from wrappers that make their object through the factory. They
        // are setup, not the operation under test.
        for (const auto& call : host.calls)
            if (call.operation != "CreateInstance")
                landed.push_back (&call);

        // Without the needed interface, the wrapper must answer absentAnswer and reach no host
        // slot at all.
        if (c.family == nullptr)
        {
            EXPECT_EQ (c.absentAnswer, answer);
            EXPECT_TRUE (landed.empty()) << landed.front()->describe();
        }
        else
        {
            // With the interface present, the host's 7 must come back unchanged, and exactly one
            // call must land.
            EXPECT_EQ (hostAnswer, answer);
            ASSERT_EQ (1u, landed.size());
            EXPECT_EQ (c.family, landed[0]->object);
            EXPECT_EQ (c.slot, landed[0]->slot);
            if (! c.arguments.empty())
            {
                // Joins the recorded arguments, so PostPacket (3, probe, 4) gives "3, ptr:0x5a0,
                // 4".
                std::string arguments;
                for (const auto& argument : landed[0]->arguments)
                    arguments += (arguments.empty() ? "" : ", ") + argument.text;
                EXPECT_EQ (c.arguments, arguments);
            }
        }
        // Every object the environment made or handed out must have had its references returned,
        // in the absent cases too.
        EXPECT_TRUE (host.unbalancedObjects().empty());
    }
}
}
