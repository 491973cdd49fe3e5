#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>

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

    /** Names that are no plain files: a named pipe (opening it to read waits
        for a writer) and a link to /dev/zero (reading it never ends). */
    juce::Array<juce::File> endlessFiles (const juce::String& pipeName, const juce::String& zeroName) const
    {
        const auto pipe = folder.getChildFile (pipeName), zero = folder.getChildFile (zeroName);
        ::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644);
        juce::File ("/dev/zero").createSymbolicLink (zero, true);
        return { pipe, zero };
    }
};
}
