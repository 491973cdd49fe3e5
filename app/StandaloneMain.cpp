// The program entry of TalvoraStandalone: the framework's application main
// runs the single-instance test (a second start hands over to the running
// program and ends) and the message loop.

#include "app/TalvoraApplication.h"

namespace
{
juce::JUCEApplicationBase* createTalvoraApplication()
{
    return talvora::createApplication();
}
}

int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &createTalvoraApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
