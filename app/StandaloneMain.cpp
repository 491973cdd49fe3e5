// The program entry of TalvoraStandalone: the framework's application main
// starts the application, whose start ends at once while another program runs
// with the same settings folder, and runs the message loop.

#include "app/TalvoraApplication.h"

#include <cstdio>

namespace
{
juce::JUCEApplicationBase* createTalvoraApplication()
{
    return talvora::createApplication();
}
}

int main (int argc, char* argv[])
{
    // The program's diagnostics (the missing audio device among them) go out
    // line by line, also into a file or a pipe, and not only once it ends.
    std::setvbuf (stdout, nullptr, _IOLBF, 0);
    juce::JUCEApplicationBase::createInstance = &createTalvoraApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
