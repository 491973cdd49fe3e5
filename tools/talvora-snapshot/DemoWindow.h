#pragma once

#include "ui/editor/MainComponent.h"
#include "ui/widgets/MComboBox.h"

namespace talvora::snapshot
{
/** A main component with the widgets a person (or xdotool) can operate: it
    prints one line per combo box selection ("combo NAME ID") and per menu
    result ("menu ID") to standard output. The "Preset" box sits at (20, 20),
    240 x 30, holding "Init" (1), "Pad" (2) and "Bass" (3). */
class DemoWindow : public MainComponent, private MComboBox::Listener
{
public:
    DemoWindow();
    ~DemoWindow() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void comboBoxChanged (MComboBox* box) override;

    MComboBox presetBox { "Preset" }, waveBox { "Wave" }, tuningBox { "Tuning" };
    juce::TextButton channelButton { "Channel" };
};
}
