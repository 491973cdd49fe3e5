#include "platform/AtomicFileWriter.h"

namespace talvora
{
bool writeFileAtomically (const juce::File& target,
                          const std::function<bool (juce::OutputStream&)>& write)
{
    if (! target.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temp (target);
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk())
            return false;
        if (! write (out))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}
}
