/*
 * Works out where presets, models and samples live, lists a folder's files in a fixed order, and
 * picks numbered names that are not taken yet. Factory folders hang off the common content root
 * and user folders off the user root. created() makes a missing folder on the way and returns it
 * whether or not that worked. getUnusedFileWithExtension reads a trailing number with
 * trailingNumber and counts up from it until a name is free.
 */
#include "engine/persistence/ContentFolders.h"

#include "engine/GlobalSettings.h"
#include "platform/ContentRoots.h"
#include "platform/PlainFile.h"

#include <algorithm>

namespace talvora
{
namespace
{
bool isMissing (const juce::File& folder)
{
    return folder.getFullPathName().isEmpty() || ! folder.exists();
}

juce::File created (const juce::File& folder)
{
    // The result of createDirectory is not checked; callers get the path either way.
    if (isMissing (folder))
        folder.createDirectory();
    return folder;
}
}

juce::File ContentFolders::getContentFolder()
{
    const auto folder = ContentRoots::getCommonContentFolder();
    if (isMissing (folder) && folder.createDirectory().failed())
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    return folder;
}

juce::File ContentFolders::getFactoryPresetsFolder() { return created (getContentFolder().getChildFile ("Factory Presets")); }
juce::File ContentFolders::getFactoryModelsFolder()  { return created (getContentFolder().getChildFile ("Factory Models")); }
juce::File ContentFolders::getFactorySamplesFolder() { return created (getContentFolder().getChildFile ("Factory Samples")); }

juce::File ContentFolders::getUserModelsFolder()
{
    return created (ContentRoots::getUserContentFolder().getChildFile ("User Models"));
}

juce::File ContentFolders::getUserPresetsFolder()
{
    if (GlobalSettings::userPresetsPath.getFullPathName().isNotEmpty())
        return GlobalSettings::userPresetsPath;
    return created (ContentRoots::getUserContentFolder().getChildFile ("User Presets"));
}

juce::Array<juce::File> ContentFolders::listFiles (const juce::File& folder, const juce::String& extension)
{
    juce::Array<juce::File> files;
    if (! folder.isDirectory())
        return files;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        if (! entry.isHidden() && file.getFileExtension().equalsIgnoreCase (extension) && isPlainFile (file))
            files.add (file);
    }
    // stable_sort keeps the iterator's order between names that differ only in case.
    std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFileName().toUpperCase().compare (b.getFileName().toUpperCase()) < 0;
    });
    return files;
}

//==============================================================================
namespace
{
/** The number formed by the name's trailing digits, negative when a minus sign
    comes right before them; 0 when there are none. */
juce::int64 trailingNumber (const juce::String& name)
{
    int start = name.length();
    while (start > 0 && juce::CharacterFunctions::isDigit (name[start - 1]))
        --start;
    if (start == name.length())
        return 0;
    const auto digits = name.substring (start);
    // More than 18 digits are read as half the int64 maximum, which leaves room for the n + 1
    // below.
    const auto value = digits.length() > 18 ? std::numeric_limits<juce::int64>::max() / 2
                                            : digits.getLargeIntValue();
    // Example: "Take-5" gives -5, "Take 10" gives 10, "Take" gives 0.
    return start > 0 && name[start - 1] == '-' ? -value : value;
}
}

juce::File getUnusedFileWithExtension (const juce::File& base, const juce::String& extension)
{
    const auto folder = base.getParentDirectory();
    auto n = trailingNumber (base.getFileNameWithoutExtension());
    auto candidate = base;
    // A name without a trailing number, or one ending in 0 or a negative number, gets " 1"
    // appended: "Take-5" becomes "Take-5 1".
    if (n < 1)
    {
        candidate = folder.getChildFile (base.getFileNameWithoutExtension() + " 1" + extension);
        n = 1;
    }

    // Gives up after a bounded number of renames and returns the last name untested.
    for (int step = 0; step < 102; ++step)
    {
        // An empty path is returned at once, since there is nothing to number.
        if (candidate.getFullPathName().isEmpty() || ! candidate.exists())
            return candidate;
        const auto name = candidate.getFileNameWithoutExtension()
                              .replace (juce::String (n), juce::String (n + 1));
        candidate = folder.getChildFile (name + extension);
        ++n;
    }
    return candidate;
}

juce::File getUnusedFile (const juce::File& base)
{
    return getUnusedFileWithExtension (base, {});
}
}
