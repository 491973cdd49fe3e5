/*
 * Turns a model source file into a ModelSource. SourceText supplies the lines, strips the
 * comments, parses the numbers strictly and formats the "file:line" complaints. read keeps going
 * past the first problem, so one pass reports them all. A source is returned only when this call
 * added no complaint, and find lists the files a caller then reads one by one.
 */
#include "tools/talvora-factory/ModelSource.h"
#include "tools/talvora-factory/SourceText.h"

#include "engine/persistence/ModelTable.h"

namespace talvora
{
std::optional<ModelSource> ModelSource::read (const juce::File& file, juce::StringArray& errors)
{
    juce::StringArray lines;
    if (! SourceText::readLines (file, lines, errors))
        return std::nullopt;

    ModelSource source;
    source.file = file;
    source.name = file.getFileNameWithoutExtension();
    // Complaints already in errors belong to earlier files, so counting from here makes read fail
    // only on its own complaints.
    const int errorsBefore = errors.size();
    if (! SourceText::isPlainName (source.name))
        errors.add (SourceText::where (file, 0, "the name holds a control character or a backslash"));
    int count = 0, lastLine = 0;

    for (int i = 0; i < lines.size(); ++i)
    {
        const int line = i + 1;
        juce::StringArray pieces;
        // Commas, spaces and tabs all separate times, so "1, 2 3" gives three pieces; the empty
        // pieces that ", " leaves are removed next.
        pieces.addTokens (SourceText::withoutComment (lines[i]), ", \t", "");
        pieces.removeEmptyStrings();
        for (const auto& piece : pieces)
        {
            double ms = 0.0;
            lastLine = line;
            if (! SourceText::parseNumber (piece, ms))
                errors.add (SourceText::where (file, line, "\"" + piece + "\" is not a number of ms"));
            else if (ms < 0.0 || ms > (double) ModelTable::maxTimeMs)
                errors.add (SourceText::where (file, line, juce::String (ms) + " ms is outside 0..10000 ms"));
            else if (count < ModelFile::numTimes)
                source.times[(size_t) count] = (float) ms;
            ++count;
        }
    }

    if (count != ModelFile::numTimes)
        errors.add (SourceText::where (file, lastLine, juce::String (count) + " times; a model has exactly 32"));

    if (errors.size() != errorsBefore)
        return std::nullopt;
    return source;
}

juce::Array<juce::File> ModelSource::find (const juce::File& modelsFolder)
{
    // false searches only the folder itself; sorting gives the same order whatever order the file
    // system lists them in.
    auto files = modelsFolder.findChildFiles (juce::File::findFiles, false, "*.model");
    files.sort();
    return files;
}
}
