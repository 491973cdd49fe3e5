/*
 * Tests ModelFile, which turns a row of 32 times into text as four lines of eight values and
 * parses it back, and ModelTable, which holds two built-in models plus models loaded from folders,
 * up to 64 rows. The ModelFile tests cover what the parser accepts and refuses, the writer's exact
 * output and independence from the C numeric locale. The ModelTable tests cover folder rebuilds,
 * the row limit, saving, failed writes, times stored with a sound and the bounded random walk.
 * Each test writes into its own TempFolder, so it starts from empty folders.
 */
#include "engine/persistence/ModelTable.h"

#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace talvora
{
namespace
{
using test::TempFolder;

// Builds one value line of eight consecutive numbers from first to first + 7, separated by ", "
// and ended by a newline.
juce::String line (float first)
{
    juce::StringArray values;
    for (int i = 0; i < 8; ++i)
        values.add (juce::String (first + (float) i));
    return values.joinIntoString (", ") + "\n";
}

// The four lines hold 1–8, 11–18, 21–28 and 31–38, so position 8 reads 11 and position 31 reads
// 38.
const juce::String fourLines = line (1) + line (11) + line (21) + line (31);
}

TEST (ModelFileTest, ParsesEveryValueLineAndRefusesMalformedText)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool accepted;
        // Positions index the parsed array of 32 times; refused cases list none, so nothing is
        // dereferenced for them.
        std::vector<std::pair<int, float>> expected; // position, value
    };
    // In the accepted cases, missing lines leave zeros, and a line of 32 keeps only its first
    // eight values (position 8 is 0). Unreadable pieces read as 0, while a leading number with a
    // unit reads as that number ("12ms" gives 12). A piece still counts when it is empty, and
    // empty text yields all zeros. The refused cases are fewer than eight pieces, a line of only
    // spaces, and a fifth value line.
    const std::vector<Case> cases {
        { "writer's four lines", fourLines, true, { { 0, 1.0f }, { 8, 11.0f }, { 31, 38.0f } } },
        { "CRLF and CR endings", line (1).replace ("\n", "\r\n") + line (11).replace ("\n", "\r"), true, { { 8, 11.0f }, { 16, 0.0f } } },
        { "blank lines between", line (1) + "\n\n" + line (11), true, { { 8, 11.0f } } },
        { "one line of 32 keeps eight", line (1).trimEnd() + ", " + line (9).trimEnd() + ", " + line (17).trimEnd() + ", " + line (25), true, { { 7, 8.0f }, { 8, 0.0f }, { 31, 0.0f } } },
        { "units, letters, nan, inf, overflow read as number or 0", " 12ms, abc, nan, inf, -inf, 1e99, -3.5e2, +4\n", true, { { 0, 12.0f }, { 1, 0.0f }, { 2, 0.0f }, { 3, 0.0f }, { 4, 0.0f }, { 5, 0.0f }, { 6, -350.0f }, { 7, 4.0f } } },
        { "empty pieces count", ",,,,,,,\n", true, { { 0, 0.0f } } },
        { "seven pieces", "1, 2, 3, 4, 5, 6, 7\n", false, {} },
        { "line of spaces", line (1) + "   \n", false, {} },
        { "fifth value line", fourLines + line (41), false, {} },
        { "empty text", "", true, { { 0, 0.0f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto times = ModelFile::parse (c.text);
        // ASSERT ends this case before an empty optional could be dereferenced below.
        ASSERT_EQ (times.has_value(), c.accepted);
        for (const auto& [position, value] : c.expected)
            EXPECT_EQ ((*times)[(size_t) position], value) << "position " << position;
    }
}

TEST (ModelFileTest, WriterTextOfSteadyIsExact)
{
    // The writer keeps up to six significant digits, so 1234.5678 becomes "1234.57" and 10000
    // carries no decimal point.
    const juce::String expected =
        "1324.61, 2307.78, 3571.93, 4233.11, 5799.21, 7122.67, 8451.57, 9578.37\n"
        "754.155, 1108.47, 1792.43, 2049.77, 2713.97, 3029.79, 3576.31, 3904.84\n"
        "197.337, 309.751, 453.791, 672.359, 891.721, 979.137, 1171.01, 1408.51\n"
        "45.739, 96.571, 165.527, 232.759, 375.115, 417.447, 503.717, 661.911\n";
    EXPECT_EQ (ModelFile::format (ModelTable::getSteadyTimes()), expected);
    EXPECT_EQ (ModelFile::formatValue (10000.0f), "10000");
    EXPECT_EQ (ModelFile::formatValue (0.5f), "0.5");
    EXPECT_EQ (ModelFile::formatValue (1234.5678f), "1234.57");

    // A round trip through the writer's text must return bit-identical floats, so six digits are
    // enough for these built-in values.
    const auto back = ModelFile::parse (ModelFile::format (ModelTable::getFastPacedTimes()));
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (*back, ModelTable::getFastPacedTimes());
}

namespace
{
/** Switches LC_NUMERIC to a comma-decimal locale built into a temporary
    folder while it lives; isActive() is false when none can be built. */
class CommaDecimalLocale
{
public:
    // Compiles the de_DE locale with localedef into the temporary folder and points LOCPATH at it.
    // If the tool cannot start or takes longer than 60 seconds, the constructor returns with
    // active still false.
    CommaDecimalLocale()
    {
        juce::ChildProcess build;
        const juce::StringArray command { "localedef", "-i", "de_DE", "-f", "UTF-8",
                                          temp.folder.getChildFile ("de_DE.UTF-8").getFullPathName() };
        if (! build.start (command, 0) || ! build.waitForProcessToFinish (60000))
            return;

        setenv ("LOCPATH", temp.folder.getFullPathName().toRawUTF8(), 1);
        // The switch counts as active only when setlocale accepts the name.
        active = std::setlocale (LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }

    // Restores LC_NUMERIC to "C" and clears LOCPATH, so later tests in the same process see the
    // default again.
    ~CommaDecimalLocale()
    {
        std::setlocale (LC_NUMERIC, "C");
        unsetenv ("LOCPATH");
    }

    bool isActive() const noexcept { return active; }

private:
    // The folder must outlive the locale switch because it holds the compiled locale files.
    TempFolder temp;
    bool active = false;
};
}

TEST (ModelFileTest, NumbersIgnoreTheProcessLocale)
{
    CommaDecimalLocale locale;
    if (! locale.isActive())
        GTEST_SKIP() << "no comma-decimal locale could be built";
    // The probe proves the C library now formats 0.5 with a comma, so the checks below really
    // exercise the comma locale.
    char probe[16];
    std::snprintf (probe, sizeof (probe), "%g", 0.5);
    ASSERT_STREQ (probe, "0,5") << "the locale is in force";

    const auto text = ModelFile::format (ModelTable::getSteadyTimes());
    EXPECT_TRUE (text.startsWith ("1324.61, 2307.78, ")) << text;
    const auto back = ModelFile::parse (text);
    ASSERT_TRUE (back.has_value());
    for (size_t i = 0; i < ModelTable::getSteadyTimes().size(); ++i)
        EXPECT_NEAR ((*back)[i], ModelTable::getSteadyTimes()[i], 0.01f) << i;
}

TEST (ModelTableTest, BuiltInModelsAndNames)
{
    // A fresh table holds only the two built-ins. Indices outside the table name "no name", and
    // built-in models have an empty file path.
    ModelTable table;
    EXPECT_EQ (table.getNumModels(), 2);
    EXPECT_EQ (table.getModelName (0), "steady");
    EXPECT_EQ (table.getModelName (1), "fast-paced");
    EXPECT_EQ (table.getModelName (64), "no name");
    EXPECT_EQ (table.getModelName (-1), "no name");
    EXPECT_EQ (table.getModelFile (0), "");
    EXPECT_EQ (table.getTimes (1)[0], 45.739f);
    EXPECT_EQ (table.getTimes (1)[24], 1324.61f);
}

TEST (ModelTableTest, RebuildSortsFilesIgnoringCaseAndSkipsOthers)
{
    // Rebuild must read the factory folder before the user folder and sort within a folder
    // ignoring case, so A precedes b. It skips other extensions, hidden files, subfolders and
    // files that fail to parse.
    TempFolder factory, user;
    factory.write ("b.TXT", line (2));
    factory.write ("A.txt", line (1));
    factory.write ("broken.txt", "1, 2\n");
    factory.write ("notes.md", line (5));
    factory.write (".hidden.txt", line (6));
    factory.folder.getChildFile ("sub").createDirectory();
    factory.folder.getChildFile ("sub/c.txt").replaceWithText (line (7));
    user.write ("mine.txt", line (3));

    ModelTable table;
    table.rebuild ({ factory.folder, user.folder });
    ASSERT_EQ (table.getNumModels(), 5);
    EXPECT_EQ (table.getModelName (2), "A");
    EXPECT_EQ (table.getModelName (3), "b");
    EXPECT_EQ (table.getModelName (4), "mine");
    EXPECT_EQ (table.getModelFile (4), user.folder.getChildFile ("mine.txt").getFullPathName());
    EXPECT_EQ (table.getTimes (3)[0], 2.0f);
    // Row 5 lies past the five models and reads as zeros.
    EXPECT_EQ (table.getTimes (5)[0], 0.0f);
}

TEST (ModelTableTest, RefusedFileLeavesNothingForTheNextShortFile)
{
    TempFolder folder;
    ModelTable table;
    // Three good lines, then a bad one: refused after filling part of the free row.
    EXPECT_EQ (table.loadModel (folder.write ("bad.txt", line (1) + line (11) + line (21) + "x\n")), -1);
    EXPECT_EQ (table.getTimes (2)[0], 0.0f);
    EXPECT_EQ (table.loadModel (folder.write ("short.txt", line (50))), 2);
    EXPECT_EQ (table.getTimes (2)[0], 50.0f);
    EXPECT_EQ (table.getTimes (2)[8], 0.0f);
    EXPECT_EQ (table.getTimes (2)[16], 0.0f);

    // Folders, missing files, endless files, oversized files and an empty File are each refused,
    // and none adds a row, so the count stays at 3.
    EXPECT_EQ (table.loadModel (folder.folder), -1);
    EXPECT_EQ (table.loadModel (folder.folder.getChildFile ("missing.txt")), -1);
    for (const auto& endless : folder.endlessFiles ("pipe.txt", "zero.txt"))
        EXPECT_EQ (table.loadModel (endless), -1);
    // A large text file is not read, even when what it holds would parse.
    EXPECT_EQ (table.loadModel (folder.write ("large.txt", fourLines + juce::String::repeatedString ("\n", (int) ModelFile::maxFileSize))), -1);
    EXPECT_EQ (table.loadModel (juce::File()), -1);
    EXPECT_EQ (table.getNumModels(), 3);
}

TEST (ModelTableTest, HoldsAtMostSixtyFourModels)
{
    TempFolder factory, user;
    for (int i = 0; i < 40; ++i)
        factory.write ("f" + juce::String (i).paddedLeft ('0', 2) + ".txt", line ((float) i));
    for (int i = 0; i < 22; ++i)
        user.write ("u" + juce::String (i).paddedLeft ('0', 2) + ".txt", line ((float) i));

    ModelTable table;
    table.rebuild ({ factory.folder, user.folder });
    EXPECT_EQ (table.getNumModels(), 64);
    EXPECT_EQ (table.getModelName (63), "u21");
    EXPECT_EQ (table.loadModel (user.write ("extra.txt", line (1))), -1);
    EXPECT_EQ (table.getNumModels(), 64);
}

TEST (ModelTableTest, SaveWritesTheGivenModel)
{
    TempFolder user, elsewhere;
    ModelTable table;
    table.rebuild ({ user.folder });

    // failed starts true to show that a successful save clears it.
    bool failed = true;
    const auto steadyFile = user.folder.getChildFile ("My Steady.txt");
    // Saving into a model folder rebuilds the table, and the new file is found at row 2.
    EXPECT_EQ (table.saveModel (0, steadyFile, { user.folder }, failed), 2);
    EXPECT_FALSE (failed);
    EXPECT_EQ (steadyFile.loadFileAsString(), ModelFile::format (ModelTable::getSteadyTimes()));
    EXPECT_EQ (table.getModelName (2), "My Steady");

    // Over the existing file of another model: the given index, table untouched.
    EXPECT_EQ (table.saveModel (1, steadyFile, { user.folder }, failed), 1);
    EXPECT_EQ (table.getTimes (2), ModelTable::getSteadyTimes());
    EXPECT_EQ (steadyFile.loadFileAsString(), ModelFile::format (ModelTable::getFastPacedTimes()));

    // A new file outside the model folders rebuilds and is not found.
    EXPECT_EQ (table.saveModel (1, elsewhere.folder.getChildFile ("x.txt"), { user.folder }, failed), -1);
    // The write succeeded, so failed stays false; -1 only reports that the file is not in the
    // table.
    EXPECT_FALSE (failed);
    EXPECT_TRUE (elsewhere.folder.getChildFile ("x.txt").existsAsFile());
}

TEST (ModelTableTest, FailedSaveKeepsTheOldFile)
{
    TempFolder user;
    const auto file = user.write ("keep.txt", line (7));
    ModelTable table;
    bool failed = false;
    {
        // A model's text is longer than 16 bytes: the write fails as on a full disk.
        test::ScopedFileSizeLimit fullDisk (16);
        ASSERT_TRUE (fullDisk.isApplied());
        EXPECT_EQ (table.saveModel (0, file, { user.folder }, failed), -1);
    }
    EXPECT_TRUE (failed);
    // The failed save must leave the old content intact, and keep.txt must be the only file left
    // in the folder.
    EXPECT_EQ (file.loadFileAsString(), line (7));
    EXPECT_EQ (user.folder.getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file is left";
}

// Times stored under another model's name overwrite the row, but the row as it was before the
// first foreign sound is kept. Naming the row's own model again restores that copy.
TEST (ModelTableTest, StoredTimesOfAnotherModelAreUndoneWhenTheModelIsNamedAgain)
{
    ModelTable table;
    auto edited = ModelTable::getSteadyTimes();
    edited[3] = 123.0f; // an unsaved edit
    table.setTimes (0, edited);

    ModelTable::Times stored {};
    stored.fill (7.0f);
    // A count of 40 exceeds the 32 times, and all 32 become 7.
    table.applyStoredTimes (0, "old hall", stored.data(), 40);
    EXPECT_EQ (table.getTimes (0), stored);
    EXPECT_EQ (table.getModelName (0), "steady");

    // A second foreign sound does not lose the row as it was.
    stored.fill (9.0f);
    // Only the first four times take 9, so position 4 keeps 7 from the first foreign sound.
    table.applyStoredTimes (0, "other", stored.data(), 4);
    EXPECT_EQ (table.getTimes (0)[3], 9.0f);
    EXPECT_EQ (table.getTimes (0)[4], 7.0f);

    table.applyStoredTimes (0, "steady", stored.data(), 32);
    // The restored row is the edited one with 123, not the built-in times and not the 7s.
    EXPECT_EQ (table.getTimes (0), edited);

    // An unused row takes the times; an index outside the table changes nothing.
    table.applyStoredTimes (10, "gone", stored.data(), 32);
    EXPECT_EQ (table.getTimes (10)[0], 9.0f);
    table.applyStoredTimes (64, "gone", stored.data(), 32);
    table.applyStoredTimes (-1, "gone", stored.data(), 32);
    EXPECT_EQ (table.getTimes (1), ModelTable::getFastPacedTimes());
}

TEST (ModelTableTest, RandomWalkStaysWithinFiveMsAndReflects)
{
    ModelTable table;
    // A fixed seed makes the walk repeat identically on each run.
    juce::Random random (1234);
    const auto before = table.getTimes (0);
    table.randomise (0, random);
    for (int i = 0; i < ModelTable::numTimes; ++i)
    {
        // Each time must move by a step that is nonzero and smaller than 5 ms.
        EXPECT_LT (std::abs (table.getTimes (0)[(size_t) i] - before[(size_t) i]), 5.0f);
        EXPECT_NE (table.getTimes (0)[(size_t) i], before[(size_t) i]);
    }

    // row is a reference, so it shows each randomise result without another getTimes call.
    const auto& row = table.getTimes (0);
    for (int round = 0; round < 200; ++round)
    {
        table.setTime (0, 0, 0.5f);
        table.setTime (0, 1, 9999.5f);
        table.randomise (0, random);
        EXPECT_GE (row[0], 0.0f);
        EXPECT_LE (row[1], 10000.0f);
    }

    // Times from a model file or a stored sound may lie far outside the range
    // (or be no number at all): the walk brings them back inside it.
    table.setTime (0, 0, 25000.0f);
    table.setTime (0, 1, -3.0f);
    table.setTime (0, 2, std::numeric_limits<float>::quiet_NaN());
    table.setTime (0, 3, std::numeric_limits<float>::infinity());
    table.randomise (0, random);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_GE (row[(size_t) i], 0.0f) << i;
        EXPECT_LE (row[(size_t) i], ModelTable::maxTimeMs) << i;
    }
}
}
