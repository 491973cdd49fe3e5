// talvora-factory: builds the factory content (presets, models, samples)
// from the sources in resources/factory, and draws the contact sheet of the
// built presets. See --help.

#include "tools/talvora-factory/FactoryCommand.h"

#include <cstdio>

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return talvora::runFactoryCommand (args);
}
