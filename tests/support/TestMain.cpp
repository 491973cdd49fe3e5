// Test entry point: every settings and content root is redirected into a fresh
// temporary folder before any test runs, so no test touches the real home.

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
    setenv ("HOME", (base + "/home").c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    setenv ("TALVORA_CONFIG_DIR", (base + "/config/Mirsk/Talvora").c_str(), 1);
    setenv ("TALVORA_DOCUMENTS_DIR", (base + "/documents").c_str(), 1);
    setenv ("TALVORA_APPDATA_DIR", (base + "/appdata").c_str(), 1);
    setenv ("TALVORA_TEST_ROOT", base.c_str(), 1);

    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();

    std::string command = "rm -rf '" + base + "'";
    (void) std::system (command.c_str());
    return result;
}
