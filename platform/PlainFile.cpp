/*
 * readPlainFile asks isPlainFile first, then checks the size before opening and again after
 * reading; resolvedFile canonicalises a path, returning it unchanged when that fails.
 */
#include "platform/PlainFile.h"

#include <filesystem>
#include <limits>

namespace talvora
{
bool isPlainFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return false;
    std::error_code error;
    // Failure reported through error counts as not plain.
    return std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error) && ! error;
}

std::optional<juce::MemoryBlock> readPlainFile (const juce::File& file, size_t maxBytes)
{
    if (! isPlainFile (file) || (juce::uint64) file.getSize() > maxBytes)
        return std::nullopt;
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return std::nullopt;
    juce::MemoryBlock bytes;
    // Reading one byte past the limit reveals a file that grew after its size was checked.
    in.readIntoMemoryBlock (bytes, (ssize_t) juce::jmin (maxBytes + 1, (size_t) std::numeric_limits<ssize_t>::max()));
    if (bytes.getSize() > maxBytes || in.getStatus().failed())
        return std::nullopt;
    return bytes;
}

juce::File resolvedFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return file;
    std::error_code error;
    const auto real = std::filesystem::canonical (file.getFullPathName().toStdString(), error);
    return error ? file : juce::File (juce::String (real.string()));
}
}
