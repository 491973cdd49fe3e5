#include "platform/AtomicFileWriter.h"

namespace talvora
{
bool writeFileAtomically (const juce::File& target,
                          const std::function<bool (juce::OutputStream&)>& write)
{
    if (! target.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temp (target);
    juce::int64 written = 0;
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk())
            return false;
        if (! write (out))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
        written = out.getPosition();
    }

    // The stream's flush does not report a short write (a full disk or a file
    // size limit), so the temporary file is checked before it replaces the old one.
    if (temp.getFile().getSize() != written)
        return false;
    return temp.overwriteTargetFileWithTemporary();
}
}
