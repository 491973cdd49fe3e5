#include "platform/PlainFile.h"

#include <filesystem>

namespace talvora
{
bool isPlainFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return false;
    std::error_code error;
    return std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error) && ! error;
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
