#include "platform/AtomicFileWriter.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace talvora
{
namespace
{
/** Forwards to the file stream and remembers how far into the file anything was
    written, also for writers that go back to fill in a header at the end. */
class ExtentTrackingStream : public juce::OutputStream
{
public:
    explicit ExtentTrackingStream (juce::FileOutputStream& fileStream) : file (fileStream) {}

    void flush() override { file.flush(); }
    bool setPosition (juce::int64 position) override { return file.setPosition (position); }
    juce::int64 getPosition() override { return file.getPosition(); }

    bool write (const void* data, size_t numBytes) override
    {
        const bool ok = file.write (data, numBytes);
        extent = std::max (extent, file.getPosition());
        return ok;
    }

    juce::int64 getExtent() const noexcept { return extent; }

private:
    juce::FileOutputStream& file;
    juce::int64 extent = 0;
};

/** The file a link leads to (through a few links at most), or the file itself. */
juce::File followLinks (juce::File file)
{
    for (int i = 0; i < 16 && file.isSymbolicLink(); ++i)
        file = file.getLinkedTarget();
    return file;
}

/** The permission bits of a file, or nothing when it cannot be asked. */
std::optional<std::filesystem::perms> permissionsOf (const juce::File& file)
{
    std::error_code error;
    const auto status = std::filesystem::status (file.getFullPathName().toStdString(), error);
    if (error || ! std::filesystem::exists (status))
        return std::nullopt;
    return status.permissions();
}

/** No one may write the file, or this process may not (the rename that swaps
    in the new file would ignore both: it asks only the folder). */
bool isReadOnly (const juce::File& file, std::filesystem::perms permissions)
{
    using P = std::filesystem::perms;
    return ! file.hasWriteAccess() || (permissions & (P::owner_write | P::group_write | P::others_write)) == P::none;
}
}

bool writeFileAtomically (const juce::File& requested,
                          const std::function<bool (juce::OutputStream&)>& write)
{
    // The rename that swaps the new file in would remove an empty folder in
    // its place, and replace a link with a plain file: a folder is refused,
    // and a link keeps leading to the file, which is the one replaced.
    if (requested.isDirectory())
        return false;
    const auto target = followLinks (requested);
    // A read-only file stays as it is; a file that is replaced keeps its permissions.
    const auto oldPermissions = target.existsAsFile() ? permissionsOf (target) : std::nullopt;
    if (oldPermissions && isReadOnly (target, *oldPermissions))
        return false;
    if (! target.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temp (target);
    juce::int64 extent = 0;
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk())
            return false;
        ExtentTrackingStream tracked (out);
        if (! write (tracked))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
        extent = tracked.getExtent();
    }

    // The stream's flush does not report a short write (a full disk or a file
    // size limit), so the temporary file's size is checked before it replaces
    // the old file.
    if (temp.getFile().getSize() != extent)
        return false;
    if (oldPermissions)
    {
        std::error_code error;
        std::filesystem::permissions (temp.getFile().getFullPathName().toStdString(), *oldPermissions, error);
    }
    return temp.overwriteTargetFileWithTemporary();
}
}
