/*
 * Provides the command-line front end of the factory tool. runFactoryCommand hands the first
 * argument to build, check or sheet; each of these reads its own flags and resolves paths against
 * the working directory. Misuse prints the usage text and gives exit code 2, while a failed build
 * or a broken bank rule gives 1. build runs FactoryBuild and prints either its errors or its
 * sample notes. check and sheet both go through playBank: it points the content root at a
 * temporary folder serving the given content, runs BankCheck, and prints the table; sheet also
 * draws the contact sheet and writes it as a PNG. The usage text is assembled from the BankCheck
 * limits and the recipe vocabulary, so it states the values the code actually uses.
 */
#include "tools/talvora-factory/FactoryCommand.h"
#include "tools/talvora-factory/BankCheck.h"
#include "tools/talvora-factory/ContactSheet.h"
#include "tools/talvora-factory/FactoryBuild.h"
#include "tools/talvora-factory/RecipeVocabulary.h"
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
    // Each line ends with a newline, and an empty array prints nothing.
    for (const auto& line : lines)
        std::fprintf (stream, "%s\n", line.toRawUTF8());
}

juce::File fileArgument (const juce::String& path)
{
    // A relative path is taken from the working directory; getChildFile keeps an absolute path as
    // given.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

int usageError (const juce::String& message)
{
    // Exit code 2 keeps misuse apart from code 1, which means a failed build or a broken rule.
    std::fprintf (stderr, "talvora-factory: %s\n%s", message.toRawUTF8(), getFactoryUsage().toRawUTF8());
    return 2;
}

int build (const juce::StringArray& args)
{
    juce::File sources, out;
    for (int i = 0; i < args.size(); ++i)
    {
        // value is the following argument, or empty at the end. For example, a trailing "--out"
        // has no value and falls through to the "unexpected '--out'" error.
        const auto value = i + 1 < args.size() ? args[i + 1] : juce::String();
        if (args[i] == "--sources" && value.isNotEmpty())
            sources = fileArgument (args[++i]);
        else if (args[i] == "--out" && value.isNotEmpty())
            out = fileArgument (args[++i]);
        else
            return usageError ("build: unexpected '" + args[i] + "'");
    }
    // A default File means the flag was never given; both flags are required.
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
    // The sample notes are printed only after a successful build; on failure only the errors are.
    printLines (stdout, notes);
    return 0;
}

/** Plays the bank of <content> for check and sheet; out is the sheet's PNG
    (none for check). Prints the table; the exit code. */
int playBank (const juce::String& command, const juce::StringArray& args, bool drawsSheet)
{
    juce::File content, out;
    BankCheck::Options options;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto value = i + 1 < args.size() ? args[i + 1] : juce::String();
        if (args[i] == "--content" && value.isNotEmpty())
            content = fileArgument (args[++i]);
        else if (args[i] == "--out" && value.isNotEmpty() && drawsSheet)
            out = fileArgument (args[++i]);
        else if (args[i] == "--sources" && value.isNotEmpty())
            options.recipes = fileArgument (args[++i]).getChildFile ("presets");
        else if (args[i] == "--only" && value.isNotEmpty())
            options.only.add (args[++i]);
        else if (args[i] == "--jobs" && value.containsOnly ("0123456789") && value.isNotEmpty())
            options.jobs = args[++i].getIntValue();
        else
            return usageError (command + ": unexpected '" + args[i] + "'");
    }
    if (content == juce::File() || (drawsSheet && out == juce::File()))
        return usageError (command + (drawsSheet ? " needs --content DIR and --out FILE.png" : " needs --content DIR"));
    if (! content.getChildFile ("Factory Presets").isDirectory())
        return usageError (command + ": no \"Factory Presets\" folder in " + content.getFullPathName());
    // options.recipes stays a default File when --sources is not given; when it is given, the
    // presets folder must exist.
    if (options.recipes != juce::File() && ! options.recipes.isDirectory())
        return usageError (command + ": no \"presets\" folder in " + options.recipes.getParentDirectory().getFullPathName());

    // The GUI side is set up before any render or drawing, since ContactSheet::draw needs it.
    juce::ScopedJuceInitialiser_GUI gui;
    // The name comes from getNonexistentChildFile, so it is not yet in use when chosen; the folder
    // is removed on every path below, including the early return.
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("talvora-bank", "");
    std::vector<BankCheck::Preset> presets;
    {
        // The redirection lasts only for this block, so BankCheck finds the factory presets in
        // <content> through ContentFolders while it runs.
        ScopedContentRoot redirected (root, content);
        if (! redirected.isReady())
        {
            root.deleteRecursively();
            std::fprintf (stderr, "talvora-factory: cannot point the content folder at %s\n", content.getFullPathName().toRawUTF8());
            return 1;
        }
        // Only sheet installs the picture hook, so check keeps no spectrograms.
        if (drawsSheet)
            options.picture = ContactSheet::picture;
        presets = BankCheck::run (ContentFolders::getFactoryPresetsFolder(), options);
    }
    root.deleteRecursively();

    // Both commands print the table before any sheet is drawn, and before the exit code is
    // decided.
    std::printf ("%s", BankCheck::formatTable (presets).toRawUTF8());
    if (drawsSheet)
    {
        const auto image = ContactSheet::draw (presets);
        // The lambda's PNG writer result is what decides whether the write counts as done.
        const bool written = writeFileAtomically (out, [&] (juce::OutputStream& stream)
        {
            return juce::PNGImageFormat().writeImageToStream (image, stream);
        });
        if (! written)
        {
            std::fprintf (stderr, "talvora-factory: cannot write %s\n", out.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf ("wrote %s (%d presets)\n", out.getFullPathName().toRawUTF8(), (int) presets.size());
    }
    // The second argument tells passes whether the whole bank was played, which the whole-bank
    // rules need; any broken rule gives exit code 1.
    return BankCheck::passes (presets, options.only.isEmpty()) ? 0 : 1;
}
}

juce::String getFactoryUsage()
{
    // The rule lines are built from the BankCheck constants, and the value list comes from
    // RecipeVocabulary::describeValues, so this text changes with them.
    return "usage:\n"
           "  talvora-factory build --sources resources/factory --out build/release/factory\n"
           "      Builds the factory content: <out>/Factory Presets (from presets/**/*.recipe),\n"
           "      <out>/Factory Models (from models/*.model) and <out>/Factory Samples (made by code),\n"
           "      each file written by the program's own writer. A wrong source stops the build\n"
           "      with 'file:line: message' on standard error (exit code 1). The build runs this\n"
           "      itself: its output is build/<tree>/factory.\n"
           "  talvora-factory check --content build/release/factory [--sources resources/factory]\n"
           "                        [--only TEXT]... [--jobs N]\n"
           "      The bank check: plays every factory preset of <content> (as the build left it)\n"
           "      through the real processor, each take fresh from the preset's load once the engine\n"
           "      has settled as a player's has before the first note (the played keys first), 48 kHz,\n"
           "      5 s: C3 at velocity 40, 100, 120 and 127 held 3 s, C1 and C5 at 127, the chord\n"
           "      C2 G2 C3 E3 G3 C4 (keys 48 55 60 64 67 72) at 127 held 4 s with the mod wheel (CC1)\n"
           "      held at 0, 64 and 127 from before the notes, and C1, C3 and C5 at 127 with the wheel\n"
           "      swept from 0 to 127 over the hold; and in one session C3 struck at velocity 1, 9, 17\n"
           "      ... 121 and 127, a touch every 1.5 s held 1 s. Prints one table: loudness (BS.1770 momentary,\n"
           "      LUFS), velocity range and colour change, the keys' evenness in loudness and peak,\n"
           "      peaks at every wheel position, DC, the wheel's effect (what it changes, the chord's\n"
           "      loudness and periodic swing at full wheel against rest, a note's swell over its own\n"
           "      loudest), the velocity sweep's worst steps, the note starts' step against the notes'\n"
           "      own motion and the closest other preset, each rule a preset breaks marked after its\n"
           "      line, then the median loudness, the closest pair and the timbre count. The rules:\n"
           "        peak        the chord (wheel at rest) over " + juce::String (BankCheck::chordCeilingDb, 0) + " dBFS, or C1, C3 or C5 over "
                                 + juce::String (BankCheck::noteCeilingDb, 0) + " dBFS\n"
           "        wheel-peak  the chord with the wheel at 64 or 127 over " + juce::String (BankCheck::chordCeilingDb, 0) + " dBFS\n"
           "        loud        C3 at 100 away from " + juce::String (BankCheck::targetLufs, 0) + " LUFS: within "
                                 + juce::String (BankCheck::matchedLu, 0) + " LU for Basses, Leads, Keys, Pads and Clouds,\n"
           "                    from " + juce::String (BankCheck::sparseBelowLu, 0) + " LU under to " + juce::String (BankCheck::matchedLu, 0) + " LU over for the rest\n"
           "        vel         a harder touch quieter, or C3's rise from 40 to 120 outside "
                                 + juce::String (BankCheck::velocityLeastDb, 0) + ".." + juce::String (BankCheck::velocityMostDb, 0) + " dB\n"
           "                    (not for Effects and Textures, nor a recipe's 'flat velocity')\n"
           "        keys        C1, C3, C5 more than " + juce::String (BankCheck::keySpreadDb, 0) + " LU apart, or C1 and C5 alike (not Effects, Textures)\n"
           "        key-peaks   their peaks more than " + juce::String (BankCheck::keySpreadDb, 0) + " dB apart (not Effects, Textures)\n"
           "        near        closer than " + juce::String (BankCheck::nearCopyDb, 0) + " dB to another preset\n"
           "        dc          DC over " + juce::String (BankCheck::dcCeilingDb, 0) + " dBFS in the chord at any wheel position\n"
           "        click       the first " + juce::String (BankCheck::onsetSamples) + " samples of C1, C3 or C5 step harder than the\n"
           "                    step 99 % of the held note's later steps stay under\n"
           "      and outside Effects:\n"
           "        wheel       the swept wheel changes C3 by less than " + juce::String (BankCheck::wheelLeastDb, 0) + " dB\n"
           "        wheel-lu    the chord at full wheel outside -" + juce::String (BankCheck::wheelQuieterLu, 0) + "/+"
                                 + juce::String (BankCheck::wheelLouderLu, 0) + " LU of the wheel at rest\n"
           "        wheel-swing the full wheel adds a periodic swing of " + juce::String (BankCheck::wheelSwingDb, 0) + " dB or more to the chord\n"
           "        swell       as the wheel sweeps up, C1, C3 or C5 rises more than " + juce::String (BankCheck::swellDb, 0) + " dB over the same\n"
           "                    note without the wheel once struck (a decayed note swelling back)\n"
           "        vel-steps   in the velocity sweep (its loudest 20 ms per touch), a touch more than "
                                 + juce::String (BankCheck::touchAgainstDb, 0) + " dB\n"
           "                    under the softer one before it, or a step that stands more than "
                                 + juce::String (BankCheck::touchUnevenDb, 0) + " dB out of\n"
           "                    the steps on either side\n"
           "      --sources lets the recipes' 'flat velocity' reasons count. --only keeps the presets\n"
           "      whose \"Folder/Name\" contains TEXT (ignoring case; give it again for more), every rule\n"
           "      judged on them (the timbre count only on the whole bank); --jobs sets how many renders\n"
           "      run at once (default: one per core). Exit code 1 when a rule breaks.\n"
           "  talvora-factory sheet --content build/release/factory --out bank.png [check's options]\n"
           "      The check, and the contact sheet: one PNG with a tile per preset, its folder,\n"
           "      name, the spectrograms and level envelopes of what the check plays (C3 at velocity\n"
           "      40 and 127, C1 and C5 at 127, the chord with the wheel at rest and full), and its\n"
           "      numbers, the rules it breaks in the accent colour.\n"
           "      Nothing in the home folder is read or written.\n"
           "  talvora-factory --help\n"
           "A recipe (UTF-8, one statement a line, '#' starts a comment) is the initial sound (the\n"
           "root's New Sound.recipe, which sets nothing) with values set on top of it, in the order\n"
           "written. Start from the recipe of a preset near the sound you want:\n"
           "  name = NAME               its file's name\n"
           "  folder = FOLDER           its folder (empty at the root): Basses, Leads, Keys, Pads, Clouds,\n"
           "                            Plucks, Textures or Effects, which sets the rules the check holds it to\n"
           "  model = MODEL             optional: a factory or built-in model, chosen as the model box\n"
           "                            does, which switches the clouds on\n"
           "  VALUE NAME = VALUE        an engine value by the name the editor and the host show (the\n"
           "                            host slot's name, e.g. 'VCF Cutoff = 5000'; the editor's switches\n"
           "                            without a slot by the words below), in its own units, as the\n"
           "                            editor sets it. A wave or a filter type is named as its box shows\n"
           "                            it ('VCO-1 Wave = Saw', 'VCF Type = LP 2 BP 2'); its number works\n"
           "                            too. A bare id is refused. Each value once; the stage values\n"
           "                            (Env-2 Stage On, Time, Level, Curve) once for each\n"
           "                            'Env-2 Stage = N' line, and they go to the stage chosen last.\n"
           "                            Env-2 has five stages, 0 to 4: give only those the sound uses.\n"
           "                            Once a recipe gives a stage, each stage it leaves out holds the\n"
           "                            level the stage before it reached (stage 0: 0 %) in no time, so\n"
           "                            a one-shot ending at 0 % after stage 1 gives stages 0 and 1.\n"
           "                            A recipe that gives none keeps the initial envelope.\n"
           "  learn VALUE NAME = CC     optional, any number of them: the value's host slot follows MIDI\n"
           "                            controller CC (1 is the mod wheel), kept with the preset. The\n"
           "                            controller moves the slot over its whole range, so the preset\n"
           "                            must keep the value at the slot's minimum (the wheel at rest),\n"
           "                            and the whole throw must stay musical (see the check's wheel rules).\n"
           "  level = DB                optional: the preset's level, its Main Volume (the header's VOLUME,\n"
           "                            -80 .. 6 dB), so MIX shows and sets only the dry/wet balance. With\n"
           "                            the drive on, the drive's setting is moved so its curve still sees\n"
           "                            the level it saw ahead of it, and Main Volume takes the rest\n"
           "  flat velocity = REASON    optional: why the preset plays every velocity alike (the bank\n"
           "                            check then leaves its velocity range alone)\n"
           "The values (name, range in the value's own units):\n"
           + RecipeVocabulary::describeValues() +
           "A wrong statement stops the build with 'file:line: message'.\n"
           "A model source: '#' comments and 32 times in ms.\n"
           "The tool is build/<tree>/tools/talvora-factory, e.g. build/release/tools/talvora-factory.\n";
}

int runFactoryCommand (const juce::StringArray& args)
{
    // With no arguments the usage text is printed and the exit code is 2; --help or -h prints it
    // with exit code 0.
    if (args.isEmpty() || args[0] == "--help" || args[0] == "-h")
    {
        std::printf ("%s", getFactoryUsage().toRawUTF8());
        return args.isEmpty() ? 2 : 0;
    }

    // The command word is dropped, so each handler sees only its own flags.
    const auto rest = juce::StringArray (args.begin() + 1, args.size() - 1);
    if (args[0] == "build")
        return build (rest);
    if (args[0] == "check")
        return playBank ("check", rest, false);
    if (args[0] == "sheet")
        return playBank ("sheet", rest, true);
    // Any other first word is a usage error with exit code 2.
    return usageError ("unknown command '" + args[0] + "'");
}
}
