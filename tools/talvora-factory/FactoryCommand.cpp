#include "tools/talvora-factory/FactoryCommand.h"
#include "tools/talvora-factory/ContactSheet.h"
#include "tools/talvora-factory/FactoryBuild.h"
#include "tools/talvora-factory/ScopedContentRoot.h"

#include "engine/persistence/ContentFolders.h"
#include "platform/AtomicFileWriter.h"

#include <juce_gui_basics/juce_gui_basics.h>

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

ContactSheet::Entry renderEntry (const juce::File& preset, const juce::File& presetsFolder)
{
    ContactSheet::Entry entry;
    entry.name = preset.getFileNameWithoutExtension();
    const auto folder = preset.getParentDirectory();
    entry.folder = folder == presetsFolder ? juce::String() : folder.getRelativePathFrom (presetsFolder);

    juce::String error;
    if (! BankRender::render (preset, BankRender::noteKeys(), entry.note, error)
        || ! BankRender::render (preset, BankRender::chordKeys(), entry.chord, error))
    {
        entry.error = error;
        return entry;
    }
    entry.noteLevels = BankRender::Levels::of (entry.note);
    entry.chordLevels = BankRender::Levels::of (entry.chord);
    return entry;
}

int sheet (const juce::StringArray& args)
{
    juce::File content, out;
    juce::StringArray only;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto value = i + 1 < args.size() ? args[i + 1] : juce::String();
        if (args[i] == "--content" && value.isNotEmpty())
            content = fileArgument (args[++i]);
        else if (args[i] == "--out" && value.isNotEmpty())
            out = fileArgument (args[++i]);
        else if (args[i] == "--only" && value.isNotEmpty())
            only.add (args[++i]);
        else
            return usageError ("sheet: unexpected '" + args[i] + "'");
    }
    if (content == juce::File() || out == juce::File())
        return usageError ("sheet needs --content DIR and --out FILE.png");
    if (! content.getChildFile ("Factory Presets").isDirectory())
        return usageError ("sheet: no \"Factory Presets\" folder in " + content.getFullPathName());

    juce::ScopedJuceInitialiser_GUI gui;
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("talvora-sheet", "");
    std::vector<ContactSheet::Entry> entries;
    bool failed = false;
    {
        ScopedContentRoot redirected (root, content);
        if (! redirected.isReady())
        {
            root.deleteRecursively();
            std::fprintf (stderr, "talvora-factory: cannot point the content folder at %s\n", content.getFullPathName().toRawUTF8());
            return 1;
        }

        const auto presetsFolder = ContentFolders::getFactoryPresetsFolder();
        for (const auto& preset : BankRender::listPresets (presetsFolder))
        {
            const auto label = preset.getRelativePathFrom (presetsFolder);
            bool wanted = only.isEmpty();
            for (const auto& text : only)
                wanted = wanted || label.containsIgnoreCase (text);
            if (! wanted)
                continue;

            std::fprintf (stderr, "rendering %s\n", label.toRawUTF8());
            entries.push_back (renderEntry (preset, presetsFolder));
            failed = failed || entries.back().error.isNotEmpty();
        }
    }
    root.deleteRecursively();

    std::printf ("%s", ContactSheet::formatTable (entries).toRawUTF8());
    const auto image = ContactSheet::draw (entries);
    const bool written = writeFileAtomically (out, [&] (juce::OutputStream& stream)
    {
        return juce::PNGImageFormat().writeImageToStream (image, stream);
    });
    if (! written)
    {
        std::fprintf (stderr, "talvora-factory: cannot write %s\n", out.getFullPathName().toRawUTF8());
        return 1;
    }
    std::printf ("wrote %s (%d presets)\n", out.getFullPathName().toRawUTF8(), (int) entries.size());
    return failed ? 1 : 0;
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
           "  talvora-factory sheet --content build/release/factory --out bank.png [--only TEXT]...\n"
           "      The contact sheet: renders every factory preset of <content> (as the build left\n"
           "      it) through the real processor, a C3 note and a C2-E3-G3-C4 chord at velocity 100,\n"
           "      48 kHz, held 1 s of 2.5 s, the played keys' clouds rendered first, and writes one\n"
           "      PNG: a tile per preset with its folder, name, spectrograms and levels. The peak\n"
           "      and RMS (dBFS) of each render go to standard output as a table; a peak outside\n"
           "      -18 .. -0.5 dBFS is marked. --only keeps the presets whose \"Folder/Name.tlv\"\n"
           "      contains TEXT (ignoring case); give it again for more. Nothing in the home folder\n"
           "      is read or written.\n"
           "  talvora-factory --help\n"
           "A recipe (UTF-8, one statement a line, '#' starts a comment) is the initial sound with values\n"
           "set on top of it, in the order written:\n"
           "  name = NAME               its file's name\n"
           "  folder = FOLDER           its folder (empty at the root)\n"
           "  model = MODEL             optional: a factory or built-in model, chosen as the model box\n"
           "                            does, which switches the clouds on\n"
           "  VALUE NAME = NUMBER       an engine value by the name the editor and the host show (the\n"
           "                            host slot's name, e.g. 'VCF Cutoff = 5000'; without a slot:\n"
           "                            'Env-2 Stage On', 'Env-2 Centered', 'VCF On', 'Filter Page',\n"
           "                            'LFO Sync'), in its own units, as the editor sets it. A bare id\n"
           "                            is refused. Each value once; the stage values (Env-2 Stage On,\n"
           "                            Time, Level, Curve) once for each 'Env-2 Stage = N' line.\n"
           "  learn VALUE NAME = CC     optional, any number of them: the value's host slot follows MIDI\n"
           "                            controller CC (1 is the mod wheel), kept with the preset. The\n"
           "                            controller moves the slot over its whole range, so the preset\n"
           "                            must keep the value at the slot's minimum (the wheel at rest).\n"
           "  level = DB                optional: the preset's level, added to the classic path's and the\n"
           "                            clouds' gains after every value (the one level control; Main\n"
           "                            Volume stays the player's)\n"
           "  flat velocity = REASON    optional: why the preset plays every velocity alike (the bank\n"
           "                            check then leaves its velocity range alone)\n"
           "A wrong statement stops the build with 'file:line: message'.\n"
           "A model source: '#' comments and 32 times in ms.\n"
           "The tool is build/<tree>/tools/talvora-factory, e.g. build/release/tools/talvora-factory.\n";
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
    if (args[0] == "sheet")
        return sheet (rest);
    return usageError ("unknown command '" + args[0] + "'");
}
}
