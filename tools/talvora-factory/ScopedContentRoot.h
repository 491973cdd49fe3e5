#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <string>

namespace talvora
{
/** Points the program's content, documents, settings and application-data
    roots into a folder of its own while it lives, so an engine made meanwhile
    reads and writes factory content there and nothing in the real home
    folder. The content folder is <root>/data/Mirsk/Talvora; the second form
    makes it a link to an existing content folder (the build's output), which
    the engine then reads as its factory content. The previous roots come
    back afterwards. */
class ScopedContentRoot
{
public:
    explicit ScopedContentRoot (const juce::File& root);
    ScopedContentRoot (const juce::File& root, const juce::File& existingContent);
    ~ScopedContentRoot();

    ScopedContentRoot (const ScopedContentRoot&) = delete;
    ScopedContentRoot& operator= (const ScopedContentRoot&) = delete;

    /** Where the engine finds its factory folders now. */
    juce::File getContentFolder() const;
    /** False when the link to the existing content could not be made. */
    bool isReady() const noexcept { return ready; }

private:
    void redirect (const char* variable, const juce::File& folder);

    juce::File root;
    std::map<std::string, std::optional<std::string>> previous;
    bool ready = true;
};
}
