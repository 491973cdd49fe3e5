#include "tools/talvora-factory/FactoryCommand.h"
#include "tools/talvora-factory/FactoryBuild.h"

#include <cstdio>

namespace talvora
{
namespace
{
void printLines (std::FILE* stream, const juce::StringArray& lines)
{
    for (const auto& line : lines)
        std::fprintf (stream, "%s\n", line.toRawUTF8());
}

juce::File fileArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

int usageError (const juce::String& message)
{
    std::fprintf (stderr, "talvora-factory: %s\n%s", message.toRawUTF8(), getFactoryUsage().toRawUTF8());
    return 2;
}

int build (const juce::StringArray& args)
{
    juce::File sources, out;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto value = i + 1 < args.size() ? args[i + 1] : juce::String();
        if (args[i] == "--sources" && value.isNotEmpty())
            sources = fileArgument (args[++i]);
        else if (args[i] == "--out" && value.isNotEmpty())
            out = fileArgument (args[++i]);
        else
            return usageError ("build: unexpected '" + args[i] + "'");
    }
    if (sources == juce::File() || out == juce::File())
        return usageError ("build needs --sources DIR and --out DIR");
    if (! sources.isDirectory())
        return usageError ("build: no such folder: " + sources.getFullPathName());

    juce::StringArray errors, notes;
    if (! FactoryBuild::run (sources, out, errors, notes))
    {
        printLines (stderr, errors);
        return 1;
    }
    printLines (stdout, notes);
    return 0;
}
}

juce::String getFactoryUsage()
{
    return "usage:\n"
           "  talvora-factory build --sources resources/factory --out build/release/factory\n"
           "      Builds the factory content: <out>/Factory Presets (from presets/**/*.recipe),\n"
           "      <out>/Factory Models (from models/*.model) and <out>/Factory Samples (made by code),\n"
           "      each file written by the program's own writer. A wrong source stops the build\n"
           "      with 'file:line: message' on standard error (exit code 1). The build runs this\n"
           "      itself: its output is build/<tree>/factory.\n"
           "  talvora-factory --help\n";
}

int runFactoryCommand (const juce::StringArray& args)
{
    if (args.isEmpty() || args[0] == "--help" || args[0] == "-h")
    {
        std::printf ("%s", getFactoryUsage().toRawUTF8());
        return args.isEmpty() ? 2 : 0;
    }

    const auto rest = juce::StringArray (args.begin() + 1, args.size() - 1);
    if (args[0] == "build")
        return build (rest);
    return usageError ("unknown command '" + args[0] + "'");
}
}
