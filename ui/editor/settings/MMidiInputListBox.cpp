/*
 * Lists MIDI inputs as tick-box rows and switches them on the engine's device manager. The list
 * comes from the constructor, or once from the system at the first attach that finds a device
 * manager; inputsRead stops later attaches from reading it again. Every toggle path ends in
 * toggleInput, which flips the input, registers the engine's MIDI collector on enabling, and saves
 * the audio settings.
 */
#include "ui/editor/settings/MMidiInputListBox.h"

#include "engine/MEngine.h"

namespace talvora
{
MMidiInputListBox::MMidiInputListBox() : juce::ListBox ({}, nullptr)
{
    // The box is its own model, set here after the base was built with none.
    setModel (this);
    setOutlineThickness (1);
}

MMidiInputListBox::MMidiInputListBox (juce::Array<juce::MidiDeviceInfo> inputsToList) : MMidiInputListBox()
{
    inputs = std::move (inputsToList);
    // Marking the list as read keeps attach from replacing these inputs with the system's.
    inputsRead = true;
    updateContent();
}

void MMidiInputListBox::attach()
{
    EngineBase::attach();
    deviceManager = engine != nullptr ? engine->deviceManager.get() : nullptr;
    if (deviceManager != nullptr && ! inputsRead)
    {
        inputs = juce::MidiInput::getAvailableDevices();
        inputsRead = true;
        updateContent();
        repaint();
    }
}

int MMidiInputListBox::getNumRows()
{
    return inputs.size();
}

bool MMidiInputListBox::isInputEnabled (int row) const
{
    // Without a device manager every row reads as disabled, so each tick box paints empty.
    return deviceManager != nullptr && deviceManager->isMidiInputDeviceEnabled (inputs[row].identifier);
}

void MMidiInputListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (row < 0 || row >= inputs.size())
        return;

    if (rowIsSelected)
        g.fillAll (findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (0.3f));

    const bool enabled = isInputEnabled (row);
    const int tickX = getTickX();
    const float tickSize = (float) height * 0.75f;
    // With rows 20 pixels high, tickSize is 15 and getTickX is 25, so the tick box spans x 10 to
    // 25 and sits 2.5 pixels below the row's top.
    getLookAndFeel().drawTickBox (g, *this, (float) tickX - tickSize, ((float) height - tickSize) * 0.5f,
                                  tickSize, tickSize, enabled, true, true, false);

    g.setFont (juce::Font ("Quicksand", 14.0f, juce::Font::bold));
    g.setColour (findColour (juce::ListBox::textColourId, true).withMultipliedAlpha (enabled ? 1.0f : 0.6f));
    g.drawText (inputs[row].name, tickX, 0, width - tickX - 2, height, juce::Justification::centredLeft, true);
}

void MMidiInputListBox::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    selectRow (row);
    // Only a click left of the text, on the tick box, toggles. A click on the name just selects
    // the row.
    if (e.x < getTickX())
        toggleInput (row);
}

void MMidiInputListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    toggleInput (row);
}

void MMidiInputListBox::returnKeyPressed (int row)
{
    toggleInput (row);
}

void MMidiInputListBox::paint (juce::Graphics& g)
{
    juce::ListBox::paint (g);
    if (inputs.isEmpty())
    {
        g.setColour (juce::Colours::grey);
        g.setFont (13.0f);
        // The message fills only the box's upper half.
        g.drawText (noItemsMessage, 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, true);
    }
}

void MMidiInputListBox::toggleInput (int row)
{
    if (deviceManager == nullptr || row < 0 || row >= inputs.size())
        return;

    const auto& input = inputs.getReference (row);
    const bool wasEnabled = deviceManager->isMidiInputDeviceEnabled (input.identifier);
    deviceManager->setMidiInputDeviceEnabled (input.identifier, ! wasEnabled);
    // The manager keeps one registration per input and callback, so enabling
    // again never doubles the messages. A disabled input delivers nothing.
    if (! wasEnabled)
        deviceManager->addMidiInputDeviceCallback (input.identifier, &engine->midiCollector);

    engine->saveAudioSettings();
    repaint();
}
}
