#pragma once

#include "ui/editor/EngineBase.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace talvora
{
/** The MIDI inputs of the standalone program, one row each with a tick box:
    clicking the tick, double-clicking a row or pressing Return on it enables
    or disables that input on the engine's device manager and saves the device
    state. An enabled input feeds the engine's MIDI collector. The system's
    inputs are read once, at the first attach to an engine that has a device
    manager: the plug-in, which has none, never opens the MIDI system. */
class MMidiInputListBox : public juce::ListBox,
           public juce::ListBoxModel,
           public EngineBase
{
public:
    /** Lists the system's inputs, read at the first attach with a device manager. */
    MMidiInputListBox();
    /** Lists these inputs instead. */
    explicit MMidiInputListBox (juce::Array<juce::MidiDeviceInfo> inputs);

    /** Binds and takes the engine's device manager (none in the plug-in). */
    void attach() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;
    void paint (juce::Graphics&) override;

    /** Enables the row's input when it is off and off when it is on; an
        input just enabled delivers to the engine's MIDI collector. */
    void toggleInput (int row);

    /** The text shown when there is no input to list. */
    const juce::String noItemsMessage { "(No MIDI inputs available)" };

private:
    /** The left edge of a row's text; the tick box sits just left of it. */
    int getTickX() const { return getRowHeight() + 5; }
    bool isInputEnabled (int row) const;

    juce::AudioDeviceManager* deviceManager = nullptr;
    juce::Array<juce::MidiDeviceInfo> inputs;
    bool inputsRead = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MMidiInputListBox)
};
}
