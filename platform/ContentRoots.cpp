/*
 * Works out the settings, data and content folders from environment variables, falling back to the
 * platform's home, documents and application-data locations. An override counts only when it is
 * set to an absolute path.
 */
#include "platform/ContentRoots.h"

#include <cstdlib>

namespace talvora
{
namespace
{
juce::String environment (const char* name)
{
    // An unset variable gives an empty string, which callers treat as absent.
    if (const char* value = std::getenv (name))
        return juce::String::fromUTF8 (value);
    return {};
}

juce::File fromEnvironment (const char* name, const juce::File& fallback)
{
    const auto value = environment (name);
    // A relative value is ignored, and the fallback is used instead.
    if (value.isNotEmpty() && juce::File::isAbsolutePath (value))
        return juce::File (value);
    return fallback;
}

juce::File home()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}
}

juce::File ContentRoots::getSettingsFolder()
{
    // TALVORA_CONFIG_DIR is used exactly as given, whereas the XDG_CONFIG_HOME result has two
    // subfolders appended.
    const auto explicitDir = environment ("TALVORA_CONFIG_DIR");
    if (explicitDir.isNotEmpty() && juce::File::isAbsolutePath (explicitDir))
        return juce::File (explicitDir);
    return fromEnvironment ("XDG_CONFIG_HOME", home().getChildFile (".config"))
        .getChildFile ("Mirsk").getChildFile ("Talvora");
}

juce::File ContentRoots::getCommonApplicationDataRoot()
{
    // Without XDG_DATA_HOME, the root is .local/share under the home folder.
    return fromEnvironment ("XDG_DATA_HOME", home().getChildFile (".local/share"));
}

juce::File ContentRoots::getUserDocumentsRoot()
{
    return fromEnvironment ("TALVORA_DOCUMENTS_DIR",
                            juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
}

juce::File ContentRoots::getUserApplicationDataRoot()
{
    return fromEnvironment ("TALVORA_APPDATA_DIR",
                            juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
}

juce::File ContentRoots::getCommonContentFolder()
{
    // Common and user content add the same two subfolders, under the data root and the documents
    // root respectively.
    return getCommonApplicationDataRoot().getChildFile ("Mirsk").getChildFile ("Talvora");
}

juce::File ContentRoots::getUserContentFolder()
{
    return getUserDocumentsRoot().getChildFile ("Mirsk").getChildFile ("Talvora");
}
}
