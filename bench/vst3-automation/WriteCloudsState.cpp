// Writes the state of the engine's initial sound with the clouds switched
// on, for the VST3 automation bench:   talvora_clouds_state OUT.state

#include "engine/MEngine.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: talvora_clouds_state OUT.state\n");
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    juce::MemoryBlock state;
    {
        talvora::MEngine engine (nullptr);
        engine.setTalvoraActive (true);
        engine.saveStateToMemory (state);
    }
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    return out.replaceWithData (state.getData(), state.getSize()) ? 0 : 1;
}
