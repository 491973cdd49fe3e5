#pragma once

#include <cstdlib>
#include <string>

namespace talvora::test
{
/** Points the home folder and every settings and content root of the
    product into base, for a test or fuzzing process that must never touch
    the real ones. Call before anything reads them. */
inline void redirectRoots (const std::string& base)
{
    setenv ("HOME", (base + "/home").c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    setenv ("TALVORA_CONFIG_DIR", (base + "/config/Mirsk/Talvora").c_str(), 1);
    setenv ("TALVORA_DOCUMENTS_DIR", (base + "/documents").c_str(), 1);
    setenv ("TALVORA_APPDATA_DIR", (base + "/appdata").c_str(), 1);
}
}
