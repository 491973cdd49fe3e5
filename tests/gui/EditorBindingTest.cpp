// Binding the editor tree to the engine: who gets the engine, how often a
// change broadcast arrives, what is left behind when panels or editors go,
// and what the main component shows for the engine's layout flags.

#include "engine/GlissaroAudioProcessor.h"
#include "engine/GlobalSettings.h"
#include "support/MessagePump.h"
#include "ui/editor/EditorComponent.h"
#include "ui/editor/GlissaroAudioProcessorEditor.h"
#include "ui/editor/HeaderComponent.h"
#include "ui/editor/KeyboardComponent.h"
#include "ui/editor/MainComponent.h"
#include "ui/widgets/MLookAndFeel.h"

#include <gtest/gtest.h>

namespace talvora::gui
{
namespace
{
/** A panel that counts the broadcasts it hears in a counter that outlives it. */
struct SpyPanel : juce::Component, EngineBase
{
    // heard refers to a counter outside the panel, so the count stays readable after the panel is
    // deleted.
    explicit SpyPanel (int& counter) : heard (counter) {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++heard; }
    int& heard;
};

struct Editor
{
    GlissaroAudioProcessor processor;
    // Members are destroyed in reverse order, so the editor goes before the processor it was made
    // for.
    std::unique_ptr<GlissaroAudioProcessorEditor> editor { new GlissaroAudioProcessorEditor (processor) };
    MainComponent& main() { return *editor->getMainComponent(); }
};

bool defaultIsOurs()
{
    return dynamic_cast<MLookAndFeel*> (&juce::Desktop::getInstance().getDefaultLookAndFeel()) != nullptr;
}
}

TEST (EditorBinding, WalkReachesEngineBaseChainsOnlyAndListensOnce)
{
    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    int rootHeard = 0, innerHeard = 0, strandedHeard = 0;

    // The tree is root, panel, inner along one chain, and root, plain container, stranded along
    // another; panel and inner share one counter.
    SpyPanel root (rootHeard), panel (innerHeard), stranded (strandedHeard);
    SpyPanel inner (innerHeard);
    juce::Component plainContainer;
    root.addChildComponent (panel);
    panel.addChildComponent (inner);
    root.addChildComponent (plainContainer);
    plainContainer.addChildComponent (stranded);

    // attach is called twice, and the counts below show the second call adds no second listener:
    // each panel hears one broadcast once.
    root.owner = &root;
    root.engine = &engine;
    root.attach();
    root.attach();

    // inner is reached through panel, gets the engine and becomes its own owner; stranded sits
    // below a plain Component, so it is never reached.
    EXPECT_EQ (inner.engine, &engine);
    EXPECT_EQ (inner.owner, &inner);
    EXPECT_TRUE (inner.attached);
    EXPECT_EQ (stranded.engine, nullptr);
    EXPECT_FALSE (stranded.attached);

    engine.sendSynchronousChangeMessage();
    EXPECT_EQ (rootHeard, 1);
    // panel and inner each add one to the shared counter, giving 2.
    EXPECT_EQ (innerHeard, 2) << "panel and inner once each";
    EXPECT_EQ (strandedHeard, 0);

    root.detach();
    engine.sendSynchronousChangeMessage();
    // After detach the total stays at 1 + 2 = 3, so nobody hears the second broadcast.
    EXPECT_EQ (rootHeard + innerHeard, 3);
    EXPECT_FALSE (inner.attached);
    EXPECT_EQ (inner.engine, &engine) << "detaching keeps the engine pointer";
}

TEST (EditorBinding, PanelDeletedAloneLeavesTheListenerList)
{
    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    int heard = 0, panelHeard = 0;
    SpyPanel root (heard);
    auto panel = std::make_unique<SpyPanel> (panelHeard);
    root.addChildComponent (*panel);
    root.owner = &root;
    root.engine = &engine;
    root.attach();

    // Deleting the panel alone removes it from the engine's listeners; the broadcast reaches only
    // the root.
    panel.reset();
    engine.sendSynchronousChangeMessage();
    EXPECT_EQ (panelHeard, 0);
    EXPECT_EQ (heard, 1);
    root.detach();
}

TEST (EditorBinding, DeletedEditorLeavesNoListenerBehind)
{
    Editor e;
    auto& engine = e.processor.getEngine();
    int heard = 0;
    // Created with new, because addChildComponent does not take ownership, so the spy outlives the
    // header.
    auto* spy = new SpyPanel (heard);
    e.main().headerComponent->addChildComponent (spy);
    e.main().attach();

    engine.sendSynchronousChangeMessage();
    EXPECT_EQ (heard, 1);
    EXPECT_EQ (spy->engine, &engine);

    // Destroying the editor detaches the spy, so the next broadcast leaves the count at 1.
    e.editor.reset();
    EXPECT_FALSE (spy->attached);
    engine.sendSynchronousChangeMessage();
    EXPECT_EQ (heard, 1);
    delete spy;
}

TEST (EditorBinding, SharedLookAndFeelRestoresTheEarlierDefaultWhenTheLastEditorCloses)
{
    // Both orders of closing two editors.
    for (const bool firstClosesFirst : { true, false })
    {
        SCOPED_TRACE (firstClosesFirst ? "first closes first" : "second closes first");
        juce::LookAndFeel_V2 earlier;
        // A different default is installed before any editor exists, so the test can see it come
        // back.
        setDefaultLookAndFeel (&earlier);
        {
            Editor a, b;
            EXPECT_TRUE (defaultIsOurs());
            (firstClosesFirst ? a : b).editor.reset();
            EXPECT_TRUE (defaultIsOurs()) << "the open editor keeps drawing with it";
            EXPECT_EQ (&(firstClosesFirst ? b : a).editor->getLookAndFeel(),
                       &juce::Desktop::getInstance().getDefaultLookAndFeel());
        }
        // Once both editors are gone, the earlier default is back.
        EXPECT_EQ (&juce::Desktop::getInstance().getDefaultLookAndFeel(), &earlier);
        setDefaultLookAndFeel (nullptr);
    }
}

TEST (MainComponentLayout, WindowFollowsTheVisibleParts)
{
    // The header is 90 tall, the editor area 529 and the keyboard bar 92: with everything shown,
    // 90 + 529 + 92 = 711, and the keyboard sits at 619 below the editor area or at 90 directly
    // under the header.
    struct Row { bool editorVisible, keyboardVisible; int windowHeight, keyboardTop; };
    const Row rows[] = { { true, true, 711, 619 }, { true, false, 619, 619 },
                         { false, true, 182, 90 }, { false, false, 90, 90 } };
    Editor e;
    auto& engine = e.processor.getEngine();
    EXPECT_EQ (e.editor->getBounds(), juce::Rectangle<int> (0, 0, 980, 711));
    EXPECT_EQ (e.main().getBounds(), juce::Rectangle<int> (0, 0, 980, 712));
    EXPECT_EQ (e.main().getName(), "Main Component");
    EXPECT_EQ (e.main().headerComponent->getBounds(), juce::Rectangle<int> (0, 0, 980, 90));
    // Index 0 is the lowest child in the z-order.
    EXPECT_EQ (e.main().getIndexOfChildComponent (e.main().keyboardComponent.get()), 0) << "keyboard bar lowest";

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.windowHeight).toStdString());
        engine.editorVisible = row.editorVisible;
        engine.keyboardVisible = row.keyboardVisible;
        // The flags take effect only when update runs; the main component keeps its 980 by 712
        // bounds while the editor window resizes.
        e.main().update();
        EXPECT_EQ (e.editor->getWidth(), 980);
        EXPECT_EQ (e.editor->getHeight(), row.windowHeight);
        EXPECT_EQ (e.main().getBounds(), juce::Rectangle<int> (0, 0, 980, 712));
        EXPECT_EQ (e.main().keyboardComponent->getBounds(), juce::Rectangle<int> (0, row.keyboardTop, 980, 92));
        EXPECT_EQ (e.main().editorComponent->isVisible(), row.editorVisible);
        EXPECT_EQ (e.main().keyboardComponent->isVisible(), row.keyboardVisible);
    }
}

TEST (MainComponentLayout, TooltipWindowFollowsTheSettingAtTheNextBroadcast)
{
    Editor e;
    auto& engine = e.processor.getEngine();
    // The test assumes tooltips are on at the start.
    ASSERT_TRUE (GlobalSettings::showTooltips.load());
    EXPECT_NE (e.main().tooltipWindow, nullptr);

    GlobalSettings::showTooltips = false;
    // The main component reads the setting only when a broadcast arrives.
    EXPECT_NE (e.main().tooltipWindow, nullptr) << "nothing changes before the broadcast";
    engine.sendSynchronousChangeMessage();
    EXPECT_EQ (e.main().tooltipWindow, nullptr);

    GlobalSettings::showTooltips = true;
    engine.sendSynchronousChangeMessage();
    auto* created = e.main().tooltipWindow.get();
    ASSERT_NE (created, nullptr);
    // Another broadcast with tooltips still on keeps the same window instead of making a new one.
    engine.sendSynchronousChangeMessage();
    EXPECT_EQ (e.main().tooltipWindow.get(), created) << "one window, kept";
}
}
