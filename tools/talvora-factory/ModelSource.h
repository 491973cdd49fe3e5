#pragma once

#include "engine/persistence/ModelFile.h"

#include <juce_core/juce_core.h>
#include <optional>

namespace talvora
{
/** A factory model's source: "#" comments, then exactly 32 delay times in
    ms (0..10000), separated by commas, spaces or line ends. Its name is the
    file's base name. */
struct ModelSource
{
    juce::File file;
    juce::String name;
    ModelFile::Times times {};

    /** Reads and checks a source; every complaint goes to errors as "file:line: message". */
    static std::optional<ModelSource> read (const juce::File& file, juce::StringArray& errors);

    /** Every "*.model" directly in the folder, sorted by name. */
    static juce::Array<juce::File> find (const juce::File& modelsFolder);
};
}
