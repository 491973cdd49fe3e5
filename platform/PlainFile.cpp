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
}
