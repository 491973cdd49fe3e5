#pragma once

#include <juce_core/juce_core.h>

namespace talvora
{
/** The talvora-factory command on its arguments (without the program name).
    Returns the exit code: 0 done, 1 a source or a file failed, 2 the command
    line is wrong. Complaints go to standard error, results to standard output. */
int runFactoryCommand (const juce::StringArray& args);

juce::String getFactoryUsage();
}
