// Test entry point: every settings and content root is redirected into a fresh
// temporary folder before any test runs, so no test touches the real home.

#include "support/RedirectedRoots.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

int main (int argc, char** argv)
{
    char pattern[] = "/tmp/talvora-tests-XXXXXX";
    const char* root = mkdtemp (pattern);
    if (root == nullptr)
        return 1;

    const std::string base (root);
    talvora::test::redirectRoots (base);
    setenv ("TALVORA_TEST_ROOT", base.c_str(), 1);

    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();

    std::string command = "rm -rf '" + base + "'";
    (void) std::system (command.c_str());
    return result;
}
