// aax-fakehost LIBRARY: loads an AAX plug-in library the way an AAX host
// does, registers it against a recording stand-in host and prints what the
// plug-in described, every call the host received and the exports' answers.
// Exits 0 when registration succeeds, the module may be unloaded and every
// host reference the plug-in took was given back.

#include "RecordingHost.h"

#include <cstdio>
#include <dlfcn.h>

namespace
{
using RegisterPlugin = ACFRESULT (*) (IACFUnknown*, IACFPluginDefinition**);
using RegisterComponent = ACFRESULT (*) (IACFUnknown*, const acfUID*, IACFUnknown**);
using GetClassFactory = ACFRESULT (*) (IACFUnknown*, const acfUID*, const acfUID*, void**);
using HostCall = ACFRESULT (*) (IACFUnknown*);
using GetSDKVersion = ACFRESULT (*) (uint64_t*);

struct Exports
{
    RegisterPlugin registerPlugin = nullptr;
    RegisterComponent registerComponent = nullptr;
    GetClassFactory getClassFactory = nullptr;
    HostCall canUnloadNow = nullptr;
    HostCall startup = nullptr;
    HostCall shutdown = nullptr;
    GetSDKVersion getSDKVersion = nullptr;
};

template <typename Function>
bool find (void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function> (dlsym (library, name));
    if (function == nullptr)
        std::fprintf (stderr, "aax-fakehost: missing export %s\n", name);
    return function != nullptr;
}

bool findAll (void* library, Exports& exports)
{
    const bool found[] = {
        find (library, "ACFRegisterPlugin", exports.registerPlugin),
        find (library, "ACFRegisterComponent", exports.registerComponent),
        find (library, "ACFGetClassFactory", exports.getClassFactory),
        find (library, "ACFCanUnloadNow", exports.canUnloadNow),
        find (library, "ACFStartup", exports.startup),
        find (library, "ACFShutdown", exports.shutdown),
        find (library, "ACFGetSDKVersion", exports.getSDKVersion),
    };
    for (const bool each : found)
        if (! each)
            return false;
    return true;
}

/** Talks to the library; answers the tool's exit code. */
int run (const Exports& exports)
{
    aaxhost::HostEnvironment environment;
    IACFUnknown* host = environment.host().unknown();

    uint64_t version = 0;
    const ACFRESULT versionResult = exports.getSDKVersion (&version);
    std::printf ("sdk version: %d 0x%016llx\n", int (versionResult), (unsigned long long) version);
    std::printf ("startup: %d\n", int (exports.startup (host)));

    IACFUnknown* component = host;
    const ACFRESULT componentResult = exports.registerComponent (host, nullptr, &component);
    std::printf ("register component: %d %s\n", int (componentResult), component == nullptr ? "null" : "set");
    void* factory = host;
    const ACFRESULT factoryResult = exports.getClassFactory (host, nullptr, nullptr, &factory);
    std::printf ("class factory: %d %s\n", int (factoryResult), factory == nullptr ? "null" : "set");

    IACFPluginDefinition* definition = nullptr;
    const ACFRESULT registration = exports.registerPlugin (host, &definition);
    std::printf ("registration: %d\n", int (registration));
    std::printf ("plug-in definition: %s\n", definition != nullptr ? "received" : "none");
    if (definition != nullptr)
        definition->Release();

    std::printf ("calls:\n");
    for (const auto& call : environment.calls)
        std::printf ("  %s\n", call.describe().c_str());

    const ACFRESULT unload = exports.canUnloadNow (host);
    std::printf ("can unload now: %d\n", int (unload));
    std::printf ("shutdown: %d\n", int (exports.shutdown (nullptr)));

    const auto unbalanced = environment.unbalancedObjects();
    for (const auto& object : unbalanced)
        std::printf ("unbalanced: %s\n", object.c_str());
    std::printf ("references: %s\n", unbalanced.empty() ? "balanced" : "unbalanced");

    return registration == 0 && unload == 0 && unbalanced.empty() ? 0 : 1;
}
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: aax-fakehost LIBRARY\n");
        return 2;
    }

    void* library = dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        std::fprintf (stderr, "aax-fakehost: %s\n", dlerror());
        return 2;
    }

    Exports exports;
    const int code = findAll (library, exports) ? run (exports) : 2;
    dlclose (library);
    return code;
}
