#include "platform/InstanceLock.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace talvora;

// The standalone program runs once per settings folder: a second lock on the
// same file is refused while the first is held, a lock on another folder's
// file is not, and nothing but a live holder keeps the lock: neither the file
// a holder leaves behind (as a killed program does) nor a program it started.
TEST (InstanceLock, OnlyALiveHolderOfTheSameFileKeepsOthersOut)
{
    test::TempFolder temp;
    const auto file = temp.folder.getChildFile ("settings/instance.lock");
    {
        InstanceLock first (file);
        ASSERT_TRUE (first.isLocked());
        EXPECT_FALSE (first.isHeldElsewhere());

        InstanceLock second (file);
        EXPECT_FALSE (second.isLocked());
        EXPECT_TRUE (second.isHeldElsewhere());

        InstanceLock otherFolder (temp.folder.getChildFile ("other settings/instance.lock"));
        EXPECT_TRUE (otherFolder.isLocked());
    }
    ASSERT_TRUE (file.existsAsFile());

    // posix_spawn returns once the program runs (after its exec), so what it
    // inherited is settled when the holder lets go.
    pid_t started = -1;
    {
        InstanceLock holder (file);
        ASSERT_TRUE (holder.isLocked()) << "the file left behind holds no lock";
        char sleepName[] = "sleep", forever[] = "600";
        char* arguments[] = { sleepName, forever, nullptr };
        ASSERT_EQ (posix_spawnp (&started, "sleep", nullptr, nullptr, arguments, environ), 0);
    }
    InstanceLock next (file);
    EXPECT_TRUE (next.isLocked()) << "the program the holder started kept the lock";
    kill (started, SIGKILL);
    waitpid (started, nullptr, 0);

    // Where no lock can be made, nobody is said to hold it: the program starts.
    InstanceLock nowhere (temp.write ("plain file", "x").getChildFile ("instance.lock"));
    EXPECT_FALSE (nowhere.isLocked());
    EXPECT_FALSE (nowhere.isHeldElsewhere());
}
