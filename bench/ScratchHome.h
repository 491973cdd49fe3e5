#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace talvora::bench
{
/** Points every settings and content root of the process at a fresh folder
    under /tmp for as long as it lives, so an engine a benchmark builds starts
    from the defaults and saves its settings there, never in the home folder. */
class ScratchHome
{
public:
    ScratchHome()
    {
        char pattern[] = "/tmp/talvora-bench-XXXXXX";
        if (const char* root = mkdtemp (pattern))
            base = root;
        if (base.empty())
            return;
        for (const auto& [name, folder] : { std::pair { "HOME", "/home" }, { "XDG_CONFIG_HOME", "/config" },
                                            { "XDG_DATA_HOME", "/data" }, { "TALVORA_CONFIG_DIR", "/config/Mirsk/Talvora" },
                                            { "TALVORA_DOCUMENTS_DIR", "/documents" }, { "TALVORA_APPDATA_DIR", "/appdata" } })
            setenv (name, (base + folder).c_str(), 1);
    }

    ~ScratchHome()
    {
        if (! base.empty())
            juce::File (base).deleteRecursively();
    }

    bool isReady() const noexcept { return ! base.empty(); }

private:
    std::string base;
};
}
