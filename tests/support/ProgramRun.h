#pragma once

#include <juce_core/juce_core.h>

namespace talvora::test
{
/** What a program of ours printed and answered. */
struct ProgramRun
{
    int exitCode = -1;
    juce::String output;
};

/** Runs a program to its end; the time bound only stops a hung program
    (exit code -1), no behaviour depends on it. */
inline ProgramRun runProgram (const juce::StringArray& command, int flags = juce::ChildProcess::wantStdOut,
                              int boundMs = 600000)
{
    ProgramRun run;
    juce::ChildProcess process;
    if (! process.start (command, flags))
        return run;
    run.output = process.readAllProcessOutput();
    run.exitCode = process.waitForProcessToFinish (boundMs) ? (int) process.getExitCode() : -1;
    return run;
}
}
