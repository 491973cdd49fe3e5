#pragma once

#include <juce_core/juce_core.h>

namespace talvora
{
/** The whole talvora-render command on its arguments (without the program
    name): parse, render, write. Returns the exit code: 0 done, 2 the command
    line is wrong, 1 the render or the file failed; error is one line then.
    With --help anywhere it only prints the usage on standard output (0). */
int runRenderCommand (const juce::StringArray& args, juce::String& error);
}
