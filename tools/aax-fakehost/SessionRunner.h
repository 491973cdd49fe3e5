#pragma once

#include "RecordingHost.h"

#include <string>

/*  A host session with a loaded library: instance A plays a MIDI file, then
    the same under the master bypass; its two chunks go to instance B, which
    is compared with them (also after a change and a restore) and plays the
    same; every call the host objects receive is logged. */
namespace aaxhost
{
struct SessionOptions
{
    std::string midiFile;
    double sampleRate = 48000.0;
    int blockSize = 256;
    std::string stateFile;
    std::string outFile;
    std::string chunkDirectory;
    bool gui = false;

    /** The editor's screenshot: the WAV's path with the extension .png. */
    std::string screenshotFile() const
    {
        const auto dot = outFile.find_last_of ('.');
        const auto slash = outFile.find_last_of ('/');
        const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
        return (hasExtension ? outFile.substr (0, dot) : outFile) + ".png";
    }
};

/** What the library registered: the creation procedures and the process
    procedure, found in the registration's calls. */
struct RegisteredProcedures
{
    const void* createEffect = nullptr;
    const void* createGui = nullptr;
    const void* process = nullptr;

    static RegisteredProcedures find (const HostEnvironment& environment);
    bool complete() const { return createEffect != nullptr && process != nullptr; }
};

/** Runs the session; prints its log to stdout, answers true when every
    step succeeded and every host reference was given back. */
bool runSession (const RegisteredProcedures& procedures, const SessionOptions& options);

/** Prints every call the environment's objects received and the objects
    still holding references; true when none does. */
bool printCalls (const HostEnvironment& environment, const char* label);
}
