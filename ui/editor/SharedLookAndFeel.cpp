/*
 * Makes its own look-and-feel JUCE's default for exactly this object's lifetime, then restores the
 * replaced default.
 */
#include "ui/editor/SharedLookAndFeel.h"

namespace talvora
{
SharedLookAndFeel::SharedLookAndFeel()
    : replacedDefault (&juce::Desktop::getInstance().getDefaultLookAndFeel())
{
    setDefaultLookAndFeel (&lookAndFeel);
}

SharedLookAndFeel::~SharedLookAndFeel()
{
    setDefaultLookAndFeel (replacedDefault.get());
}
}
