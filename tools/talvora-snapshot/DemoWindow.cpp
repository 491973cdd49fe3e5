/*
 * A test window with three combo boxes and a channel button whose popup menu lists Omni and
 * channels 1 to 16. Each combo change and each menu result is printed as a line on standard
 * output. The constructor removes the inherited header, editor and keyboard parts, fills and
 * preselects the boxes, and registers as their listener. The destructor removes those listeners.
 */
#include "DemoWindow.h"
#include "ui/widgets/MPopupMenu.h"

#include <iostream>

namespace talvora::snapshot
{
DemoWindow::DemoWindow()
{
    setName ("Talvora snapshot");
    // Only the main component's dark look-and-feel is wanted here; its empty
    // parts would lie over the demo's widgets.
    for (auto* part : { (juce::Component*) headerComponent.get(), (juce::Component*) editorComponent.get(),
                        (juce::Component*) keyboardComponent.get() })
        removeChildComponent (part);
    channelButton.setComponentID ("channel");
    channelButton.onClick = [this]
    {
        MPopupMenu menu;
        menu.setLookAndFeel (&darkLookAndFeel);
        menu.addSectionHeader ("MIDI Channel");
        // Item ids are shifted by one: Omni is 1, shown ticked, and channel c is c+1.
        menu.addItem (1, "Omni", true, true);
        for (int channel = 1; channel <= 16; ++channel)
            menu.addItem (channel + 1, juce::String (channel));
        // The window may be deleted before the menu closes; then the callback prints nothing.
        juce::Component::SafePointer<DemoWindow> self (this);
        menu.showMenuAsync (MPopupMenu::Options().withTargetComponent (&channelButton).withMaximumNumColumns (1),
                            [self] (int result)
                            {
                                if (self != nullptr)
                                    std::cout << "menu " << result << std::endl;
                            });
    };
    addAndMakeVisible (channelButton);

    // Ids run on across all three boxes: presets 1 to 3, waves 4 to 6, Noise 7, tunings 8 to 10.
    int id = 1;
    for (const char* name : { "Init", "Pad", "Bass" })
        presetBox.addItem (name, id++);
    for (const char* name : { "Sine", "Saw", "Square" })
        waveBox.addItem (name, id++);
    waveBox.addSeparator();
    waveBox.addItem ("Noise", id++);
    for (const char* name : { "Equal temperament", "Just intonation", "Pythagorean" })
        tuningBox.addItem (name, id++);
    // Ids 5 and 8 select "Saw" and "Equal temperament". With no notification these preselections
    // print nothing.
    waveBox.setSelectedId (5, juce::dontSendNotification);
    tuningBox.setSelectedId (8, juce::dontSendNotification);

    for (auto* box : { &presetBox, &waveBox, &tuningBox })
    {
        box->addListener (this);
        addAndMakeVisible (box);
    }
    setSize (640, 360);
}

DemoWindow::~DemoWindow()
{
    // Mirrors the constructor's addListener calls for the same three boxes.
    for (auto* box : { &presetBox, &waveBox, &tuningBox })
        box->removeListener (this);
}

void DemoWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffd0d0d0));
}

void DemoWindow::resized()
{
    presetBox.setBounds (20, 20, 240, 30);
    waveBox.setBounds (300, 26, 72, 18);
    tuningBox.setBounds (20, 80, 283, 18);
    channelButton.setBounds (20, 300, 100, 24);
}

void DemoWindow::comboBoxChanged (MComboBox* box)
{
    // One line for each change, with the box's name and its new selected id.
    std::cout << "combo " << box->getName() << " " << box->getSelectedId() << std::endl;
}
}
