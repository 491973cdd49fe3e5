#pragma once

#include "engine/persistence/ModelFile.h"
#include "engine/PublishedRecord.h"

#include <juce_core/juce_core.h>
#include <array>
#include <atomic>

namespace talvora
{
/** The delay-time models of the Talvora cloud: up to 64 rows of 32 times in ms.
    Rows 0 and 1 are the built-in "steady" and "fast-paced"; the rest come from
    model files. The sound's "Talv-Type" names the row the clouds play.

    The table is built and changed on the message thread, which publishes the
    rows whole after every change; the render threads read a row from what
    was published (readPublishedTimes), never the table being changed. */
class ModelTable
{
public:
    static constexpr int maxModels = 64;
    static constexpr int numTimes = ModelFile::numTimes;
    using Times = ModelFile::Times;
    /** The longest delay time a model is meant to hold, in ms (the shortest is 0). */
    static constexpr float maxTimeMs = 10000.0f;

    ModelTable();

    /** Empties the table, adds the two built-in models, then every model file
        of the given folders (each listed in sorted order); files that fail or
        do not fit are left out. */
    void rebuild (const juce::Array<juce::File>& folders);

    /** Adds one model file; its index, or -1 when the file is missing, unreadable,
        malformed or the table is full. A refused file changes nothing. */
    int loadModel (const juce::File& file);

    /** Writes the model at index to the file through a temporary file, so a
        failed write keeps the old file. A file that existed keeps the table as
        it is and gives index; a new one rebuilds the table from the
        folders and gives the index the file got there, -1 when it lies
        elsewhere. writeFailed tells a failed write apart from -1 for that. */
    int saveModel (int index, const juce::File& file, const juce::Array<juce::File>& folders, bool& writeFailed);

    /** The delay times a stored sound carries for its model. When the stored
        name differs from the model's name the sound was made with other times:
        the first min(count, 32) of them replace the row (index 0..63, also an
        unused one) and the row as it was is kept aside. When a later sound names
        the model correctly, the kept row comes back. */
    void applyStoredTimes (int index, const juce::String& storedName, const float* stored, int storedCount);

    /** Moves every time of the model at index by less than 5 ms, reflected into 0..10000. */
    void randomise (int index, juce::Random& random);

    /** Any thread: the number of models published. */
    int getNumModels() const noexcept { return numModels.load(); }
    juce::String getModelName (int index) const;
    juce::String getModelFile (int index) const;

    /** Message thread: the row as the table holds it. */
    const Times& getTimes (int row) const noexcept { return times[(size_t) juce::jlimit (0, maxModels - 1, row)]; }
    /** Message thread: replaces a row (0..63), or one time of it, and publishes. */
    void setTimes (int row, const Times& values);
    void setTime (int row, int index, float value);

    /** Any thread (the render worker): the row as last published; false
        (out untouched) for a row outside 0..63. Never waits for the writer. */
    bool readPublishedTimes (int row, Times& out) const noexcept;

    static const Times& getSteadyTimes() noexcept;
    static const Times& getFastPacedTimes() noexcept;

private:
    using Rows = std::array<Times, maxModels>;

    void add (const juce::String& name, const juce::String& path, const Times& values);
    /** After every change: the rows and then their count go to the readers. */
    void publish() noexcept;

    std::array<Times, maxModels> times {};
    std::array<Times, maxModels> rowsBeforeStoredTimes {};
    std::array<bool, maxModels> rowReplaced {};
    juce::StringArray names, files;
    PublishedRecord<Rows> publishedRows;
    std::atomic<int> numModels { 0 };
};
}
