#pragma once

#include "ui/editor/MainComponent.h"

namespace talvora::snapshot
{
/** A main component with the widgets a person (or xdotool) can operate: it
    prints one line per menu result ("menu ID") to standard output. */
class DemoWindow : public MainComponent
{
public:
    DemoWindow();
    ~DemoWindow() override;

    void resized() override;

private:
    juce::TextButton channelButton { "Channel" };
};
}
