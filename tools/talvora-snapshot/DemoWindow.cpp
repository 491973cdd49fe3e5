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
        menu.addItem (1, "Omni", true, true);
        for (int channel = 1; channel <= 16; ++channel)
            menu.addItem (channel + 1, juce::String (channel));
        juce::Component::SafePointer<DemoWindow> self (this);
        menu.showMenuAsync (MPopupMenu::Options().withTargetComponent (&channelButton).withMaximumNumColumns (1),
                            [self] (int result)
                            {
                                if (self != nullptr)
                                    std::cout << "menu " << result << std::endl;
                            });
    };
    addAndMakeVisible (channelButton);
    setSize (640, 360);
}

DemoWindow::~DemoWindow() = default;

void DemoWindow::resized()
{
    channelButton.setBounds (20, 300, 100, 24);
}
}
