// Starts JUCE's GUI side once for the whole GUI test program and shuts it down
// after the last test, on the main thread, which becomes the message thread.

#include "BareDisplay.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>

namespace
{
struct GuiEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            FAIL() << "The GUI tests need an X display: run them under xvfb-run -a";
        if (! talvora::prepareBareXDisplay())
            FAIL() << "Cannot open the X display " << std::getenv ("DISPLAY");
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
        initialiser.reset();
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment (new GuiEnvironment());
}
