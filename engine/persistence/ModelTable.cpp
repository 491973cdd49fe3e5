/*
 * Keeps the model rows, their names and their source paths on the message thread, and hands a copy
 * to the render threads. Every public change to the rows ends in publish(). publish() copies all
 * 64 rows into a PublishedRecord and then stores the model count, so readers take a row from the
 * published copy through readPublishedTimes. rebuild() starts over from the two built-in rows and
 * the folders' files. applyStoredTimes() keeps a row's earlier times aside while a stored sound
 * overrides them.
 */
#include "engine/persistence/ModelTable.h"

#include "engine/persistence/ContentFolders.h"
#include "platform/AtomicFileWriter.h"

#include <cmath>

namespace talvora
{
namespace
{
constexpr ModelTable::Times steady {
    1324.61f, 2307.78f, 3571.93f, 4233.11f, 5799.21f, 7122.67f, 8451.57f, 9578.37f,
    754.155f, 1108.47f, 1792.43f, 2049.77f, 2713.97f, 3029.79f, 3576.31f, 3904.84f,
    197.337f, 309.751f, 453.791f, 672.359f, 891.721f, 979.137f, 1171.01f, 1408.51f,
    45.739f,  96.571f,  165.527f, 232.759f, 375.115f, 417.447f, 503.717f, 661.911f };

// The same four groups of eight in reverse group order.
constexpr ModelTable::Times fastPaced {
    45.739f,  96.571f,  165.527f, 232.759f, 375.115f, 417.447f, 503.717f, 661.911f,
    197.337f, 309.751f, 453.791f, 672.359f, 891.721f, 979.137f, 1171.01f, 1408.51f,
    754.155f, 1108.47f, 1792.43f, 2049.77f, 2713.97f, 3029.79f, 3576.31f, 3904.84f,
    1324.61f, 2307.78f, 3571.93f, 4233.11f, 5799.21f, 7122.67f, 8451.57f, 9578.37f };
}

const ModelTable::Times& ModelTable::getSteadyTimes() noexcept { return steady; }
const ModelTable::Times& ModelTable::getFastPacedTimes() noexcept { return fastPaced; }

ModelTable::ModelTable()
{
    rebuild ({});
}

void ModelTable::add (const juce::String& name, const juce::String& path, const Times& values)
{
    // The new row goes at the index of the next name, so callers must make sure the table is below
    // maxModels first; loadModel does this.
    const auto row = (size_t) names.size();
    times[row] = values;
    rowReplaced[row] = false;
    names.add (name);
    files.add (path);
}

void ModelTable::rebuild (const juce::Array<juce::File>& folders)
{
    for (auto& row : times)
        row.fill (0.0f);
    rowReplaced.fill (false);
    names.clear();
    files.clear();

    // The built-ins always take rows 0 and 1, before any file.
    add ("steady", {}, steady);
    add ("fast-paced", {}, fastPaced);

    for (const auto& folder : folders)
        for (const auto& file : ContentFolders::listFiles (folder, ".txt"))
            loadModel (file);
    publish();
}

int ModelTable::loadModel (const juce::File& file)
{
    if (names.size() >= maxModels)
        return -1;
    const auto values = ModelFile::read (file);
    if (! values)
        return -1;
    add (file.getFileNameWithoutExtension(), file.getFullPathName(), *values);
    // Publishes on every load, so during rebuild readers can see the table grow file by file
    // before the final publish.
    publish();
    return names.size() - 1;
}

int ModelTable::saveModel (int index, const juce::File& file, const juce::Array<juce::File>& folders, bool& writeFailed)
{
    // Checked before the write, which creates the file, to tell a new file from an overwritten
    // one.
    const bool existed = file.existsAsFile();

    writeFailed = ! writeFileAtomically (file, [&] (juce::OutputStream& out)
    {
        if (index < 0 || index >= maxModels)
            return true;
        return out.writeText (ModelFile::format (times[(size_t) index]), false, false, nullptr);
    });
    if (writeFailed)
        return -1;
    if (existed)
        return index;

    rebuild (folders);
    return files.indexOf (file.getFullPathName());
}

void ModelTable::applyStoredTimes (int index, const juce::String& storedName, const float* stored, int storedCount)
{
    if (! juce::isPositiveAndBelow (index, maxModels))
        return;
    const auto row = (size_t) index;
    // A matching name means the row's own times apply: a replaced row gets its kept times back.
    if (storedName == getModelName (index))
    {
        if (rowReplaced[row])
            times[row] = rowsBeforeStoredTimes[row];
        rowReplaced[row] = false;
        publish();
        return;
    }
    // Kept only on the first replacement, so a second mismatched sound cannot overwrite the
    // original row with the first sound's times.
    if (! rowReplaced[row])
        rowsBeforeStoredTimes[row] = times[row];
    rowReplaced[row] = true;
    // Example: 40 stored times write all 32; 10 write only the first 10, and the other 22 keep
    // their current values.
    const int n = juce::jlimit (0, numTimes, storedCount);
    for (int i = 0; i < n; ++i)
        times[row][(size_t) i] = stored[i];
    publish();
}

void ModelTable::randomise (int index, juce::Random& random)
{
    if (index < 0 || index >= maxModels)
        return;
    for (auto& t : times[(size_t) index])
    {
        // nextFloat lies in [0, 1), so each step lies in [-5, 5) ms.
        t += (random.nextFloat() - 0.5f) * 10.0f;
        // Reflects at the ends: -3 becomes 3 and 10002 becomes 9998.
        if (t < 0.0f)
            t = -t;
        else if (t > maxTimeMs)
            t = 2.0f * maxTimeMs - t;
        // A time that was far outside the range before the step (read from a
        // file or a stored sound) is brought inside it.
        t = std::isfinite (t) ? juce::jlimit (0.0f, maxTimeMs, t) : 0.0f;
    }
    publish();
}

void ModelTable::setTimes (int row, const Times& values)
{
    if (! juce::isPositiveAndBelow (row, maxModels))
        return;
    times[(size_t) row] = values;
    publish();
}

void ModelTable::setTime (int row, int index, float value)
{
    if (! juce::isPositiveAndBelow (row, maxModels) || ! juce::isPositiveAndBelow (index, numTimes))
        return;
    times[(size_t) row][(size_t) index] = value;
    publish();
}

bool ModelTable::readPublishedTimes (int row, Times& out) const noexcept
{
    return juce::isPositiveAndBelow (row, maxModels)
        && publishedRows.readPart (out, (size_t) row * sizeof (Times));
}

void ModelTable::publish() noexcept
{
    publishedRows.publish (times);
    // The count is stored after the rows.
    numModels.store (names.size());
}

juce::String ModelTable::getModelName (int index) const
{
    // An index past the named rows, including an unused row that applyStoredTimes filled, reads as
    // "no name".
    return juce::isPositiveAndBelow (index, names.size()) ? names[index] : juce::String ("no name");
}

juce::String ModelTable::getModelFile (int index) const
{
    return juce::isPositiveAndBelow (index, files.size()) ? files[index] : juce::String();
}
}
