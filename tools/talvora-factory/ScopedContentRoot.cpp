/*
 * Redirects the content, documents, config and app-data roots by setting environment variables
 * while the object lives. The destructor gives each variable back its earlier value, or unsets it
 * if it had none. The two-argument form also links the content folder to existing content, and
 * ready records whether that worked.
 */
#include "tools/talvora-factory/ScopedContentRoot.h"

#include "platform/ContentRoots.h"

#include <cstdlib>

namespace talvora
{
ScopedContentRoot::ScopedContentRoot (const juce::File& r) : root (r)
{
    root.createDirectory();
    redirect ("XDG_DATA_HOME", root.getChildFile ("data"));
    redirect ("TALVORA_DOCUMENTS_DIR", root.getChildFile ("documents"));
    redirect ("TALVORA_CONFIG_DIR", root.getChildFile ("config"));
    redirect ("TALVORA_APPDATA_DIR", root.getChildFile ("appdata"));
}

ScopedContentRoot::ScopedContentRoot (const juce::File& r, const juce::File& existingContent)
    : ScopedContentRoot (r)
{
    // The link goes where ContentRoots now finds content under the redirected roots, so the
    // delegated constructor must have redirected them first.
    const auto link = getContentFolder();
    ready = link.getParentDirectory().createDirectory().wasOk()
         && existingContent.createSymbolicLink (link, true);
}

ScopedContentRoot::~ScopedContentRoot()
{
    for (const auto& [variable, value] : previous)
    {
        if (value.has_value())
            setenv (variable.c_str(), value->c_str(), 1);
        else
            unsetenv (variable.c_str());
    }
}

juce::File ScopedContentRoot::getContentFolder() const
{
    return ContentRoots::getCommonContentFolder();
}

void ScopedContentRoot::redirect (const char* variable, const juce::File& folder)
{
    // Only the first value seen is kept, so redirecting a variable twice still restores the value
    // it had before the object existed.
    if (previous.count (variable) == 0)
    {
        const char* value = std::getenv (variable);
        previous[variable] = value != nullptr ? std::optional<std::string> (value) : std::nullopt;
    }
    setenv (variable, folder.getFullPathName().toRawUTF8(), 1);
}
}
