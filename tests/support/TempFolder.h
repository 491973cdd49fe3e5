#pragma once

#include <juce_core/juce_core.h>

namespace talvora::test
{
/** A fresh folder under the system's temporary folder, deleted with everything in it. */
struct TempFolder
{
    juce::TemporaryFile temp { "talvora" };
    juce::File folder = temp.getFile();

    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }

    /** Creates an empty file (or keeps an existing one) at the relative path. */
    juce::File touch (const juce::String& relativePath) const
    {
        auto file = folder.getChildFile (relativePath);
        file.create();
        return file;
    }

    juce::File write (const juce::String& relativePath, const juce::String& text) const
    {
        auto file = folder.getChildFile (relativePath);
        file.replaceWithText (text, false, false, nullptr);
        return file;
    }
};
}
