// The GUI harness itself: events reach components through the window's peer,
// the pump delivers asynchronous work, painted pixels can be read back, and a
// host listener hears the engine's gestures.

#include "engine/GlissaroAudioProcessor.h"
#include "engine/parameters/ParameterId.h"
#include "engine/clouds/MTalvoraPool.h"
#include "support/EngineCallRecorder.h"
#include "support/GestureRecorder.h"
#include "support/MessagePump.h"
#include "support/Pixels.h"
#include "support/TestWindow.h"

#include <gtest/gtest.h>

namespace talvora::gui
{
namespace
{
// Records each event it receives as a text line, paints a fixed blue rectangle on white, and
// counts delivered asynchronous updates.
struct Probe : juce::Component, juce::AsyncUpdater
{
    juce::StringArray events;
    int asyncUpdates = 0;

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::white);
        g.setColour (juce::Colour (0xff204080));
        // Covers columns 10 to 15 and rows 5 to 8: 6 × 4 = 24 pixels, the count the pixel test
        // expects.
        g.fillRect (10, 5, 6, 4);
    }
    void mouseDown (const juce::MouseEvent& e) override { events.add ("down " + e.getPosition().toString()); }
    void mouseUp (const juce::MouseEvent& e) override { events.add ("up " + e.getPosition().toString()); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& w) override
    {
        events.add ("wheel " + juce::String (w.deltaY, 1));
    }
    bool keyPressed (const juce::KeyPress& key) override
    {
        events.add ("key " + key.getTextDescription());
        // Returning true marks the key as consumed.
        return true;
    }
    void handleAsyncUpdate() override { ++asyncUpdates; }
};
}

TEST (GuiHarness, EventsReachTheComponentThroughItsWindow)
{
    Probe probe;
    probe.setSize (60, 40);
    probe.setWantsKeyboardFocus (true);
    // The window sits at screen position (200, 150), which the last check reads back through the
    // probe.
    TestWindow window (probe, { 200, 150 });

    window.click ({ 12, 7 });
    window.wheel ({ 12, 7 }, 0.5f);
    window.pressKey (juce::KeyPress (juce::KeyPress::downKey));

    // A click gives a down and an up at the same point, the wheel records deltaY to one decimal,
    // and the key its text description.
    EXPECT_EQ (probe.events.joinIntoString ("|"), "down 12, 7|up 12, 7|wheel 0.5|key cursor down");
    EXPECT_EQ (probe.getScreenPosition(), juce::Point<int> (200, 150));
}

TEST (GuiHarness, PumpDeliversAsynchronousUpdatesOnlyWhenRun)
{
    Probe probe;
    probe.triggerAsyncUpdate();
    // Two triggers before any pump merge into one pending update.
    probe.triggerAsyncUpdate();
    EXPECT_EQ (probe.asyncUpdates, 0);

    pumpOneTurn();
    EXPECT_EQ (probe.asyncUpdates, 1);
    // The merged update has already run, so the condition never becomes true and pumpUntil returns
    // false.
    EXPECT_FALSE (pumpUntil ([&] { return probe.asyncUpdates > 1; }, 50));
}

TEST (GuiHarness, PaintedPixelsAreReadBackAndSaved)
{
    Probe probe;
    probe.setSize (30, 20);
    const auto image = paintComponent (probe);
    const juce::Colour blue (0xff204080);

    EXPECT_TRUE (pixelIs (image, 10, 5, blue, 0));
    EXPECT_FALSE (pixelIs (image, 9, 5, blue, 0));
    EXPECT_EQ (boundsOfPixels (image, image.getBounds(), near (blue)), juce::Rectangle<int> (10, 5, 6, 4));
    EXPECT_EQ (countPixels (image, image.getBounds(), differsFrom (juce::Colours::white)), 24);
    // Rows 10 to 19 lie wholly below the rectangle, which ends at row 8.
    EXPECT_TRUE (everyPixel (image, { 0, 10, 30, 10 }, near (juce::Colours::white), "white"));

    const auto file = saveSnapshot (image, "harness-probe");
    auto reread = juce::ImageFileFormat::loadFrom (file);
    // A pixel inside the rectangle matches at zero tolerance after the file round trip.
    EXPECT_TRUE (pixelIs (reread, 12, 6, blue, 0));
}

TEST (GuiHarness, HostListenerHearsAnEditorWriteAsOneGesture)
{
    GlissaroAudioProcessor processor;
    GestureRecorder recorder (processor);
    auto& engine = processor.getEngine();
    const auto* slot = engine.getParameterSlot (ParameterId::mainVolume);
    ASSERT_NE (slot, nullptr);
    // The host index is the slot's position in the slot array, taken by pointer subtraction from
    // slot 0.
    const juce::String index (slot - &engine.getSlot (0));

    engine.setValueNotifyingHost (ParameterId::mainVolume, 0.5f, 0);

    // One editor write is heard as exactly three calls: gesture begin, the value, gesture end.
    ASSERT_EQ (recorder.heard.size(), 3) << recorder.heard.joinIntoString ("|");
    EXPECT_EQ (recorder.heard[0], "begin " + index);
    EXPECT_TRUE (recorder.heard[1].startsWith ("value " + index + "="));
    EXPECT_EQ (recorder.heard[2], "end " + index);
}

TEST (GuiHarness, EngineObserverSeesWritesAndRenderRequestsInCallOrder)
{
    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    EngineCallRecorder recorder (engine);

    engine.setValueNotifyingHost (ParameterId::mainVolume, 0.25f, 0);
    engine.getPool().requestRender (true);
    engine.getPool().requestRender (false);
    engine.getPool().requestRenderAll();

    // Each write is recorded as "set <id> <value to three decimals> <sub-index>", each render
    // request in the order made.
    const juce::StringArray expected { "set 4 0.250 0", "render true", "render false", "render all" };
    EXPECT_EQ (recorder.getCalls(), expected);
}
}
