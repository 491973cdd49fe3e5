#include "platform/InstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace talvora
{
InstanceLock::InstanceLock (const juce::File& file)
{
    file.getParentDirectory().createDirectory();

    // Non-blocking, so a pipe under the file's name cannot hold the start up;
    // closed on exec, so a chooser or helper the program starts never keeps
    // the lock alive after the program has gone.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return;

    int result;
    do
        result = ::flock (fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);

    if (result == 0)
    {
        descriptor = fd;
        return;
    }
    heldElsewhere = errno == EWOULDBLOCK;
    ::close (fd);
}

InstanceLock::~InstanceLock()
{
    if (descriptor >= 0)
        ::close (descriptor);
}
}
