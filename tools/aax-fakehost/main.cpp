// aax-fakehost LIBRARY [--midi FILE --rate HZ --block N [--state FILE] --out WAV [--chunks DIR]]:
// loads an AAX plug-in library the way an AAX host does, registers it against
// a recording stand-in host and prints what the plug-in described, every call
// the host received and the exports' answers. With --out it also runs a
// session: instance A plays the MIDI file into the WAV and again under the
// master bypass, its chunks go to instance B, which compares them (also after
// a change and a restore) and plays them. Exits 0 when every step
// succeeds, the module may be unloaded and every host reference the plug-in
// took was given back. --gui then embeds a fresh instance's editor in an X11
// window of the host's own and writes what it shows beside the WAV (.png).

#include "EditorSession.h"
#include "SessionRunner.h"

#include <cstdio>
#include <cstdlib>
#include <string>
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
int run (const Exports& exports, const aaxhost::SessionOptions* session)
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

    bool sessionOk = true;
    if (session != nullptr)
    {
        const auto procedures = aaxhost::RegisteredProcedures::find (environment);
        sessionOk = procedures.complete() && aaxhost::runSession (procedures, *session);
        if (session->gui)
            sessionOk = aaxhost::runEditorSession (procedures, session->sampleRate, session->screenshotFile()) && sessionOk;
        std::printf ("session: %s\n", sessionOk ? "ok" : "failed");
    }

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

    return registration == 0 && unload == 0 && unbalanced.empty() && sessionOk ? 0 : 1;
}

/** Reads the session options after the library; false on a bad line. */
bool parseSession (int argc, char** argv, aaxhost::SessionOptions& options)
{
    for (int i = 2; i < argc; i += 2)
    {
        if (std::string (argv[i]) == "--gui")
        {
            options.gui = true;
            --i;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--midi")
            options.midiFile = value;
        else if (name == "--rate")
            options.sampleRate = std::atof (value.c_str());
        else if (name == "--block")
            options.blockSize = std::atoi (value.c_str());
        else if (name == "--state")
            options.stateFile = value;
        else if (name == "--out")
            options.outFile = value;
        else if (name == "--chunks")
            options.chunkDirectory = value;
        else
            return false;
    }
    return ! options.outFile.empty() && ! options.midiFile.empty() && options.sampleRate > 0.0
           && options.blockSize > 0 && options.blockSize <= 1024;
}
}

int main (int argc, char** argv)
{
    aaxhost::SessionOptions session;
    if (argc < 2 || (argc > 2 && ! parseSession (argc, argv, session)))
    {
        std::fprintf (stderr, "usage: aax-fakehost LIBRARY [--midi FILE --rate HZ --block N (1..1024) [--state FILE] "
                              "--out WAV [--chunks DIR] [--gui]]\n");
        return 2;
    }

    void* library = dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        std::fprintf (stderr, "aax-fakehost: %s\n", dlerror());
        return 2;
    }

    Exports exports;
    const int code = findAll (library, exports) ? run (exports, argc > 2 ? &session : nullptr) : 2;
    dlclose (library);
    return code;
}
