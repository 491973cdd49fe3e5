// Writes the states the VST3 automation bench loads: the engine's initial
// sound with 16 voices, with the clouds off and on.
//   talvora_bench_states OFF.state ON.state

#include "engine/MEngine.h"
#include "engine/voices/VoiceManager.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: talvora_bench_states OFF.state ON.state\n");
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    for (int clouds = 0; clouds < 2; ++clouds)
    {
        juce::MemoryBlock state;
        {
            talvora::MEngine engine (nullptr);
            engine.getVoiceManager().setMaxVoices (16);
            engine.setNumVoices (16);
            engine.setTalvoraActive (clouds == 1);
            engine.saveStateToMemory (state);
        }
        const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1 + clouds]);
        if (! out.replaceWithData (state.getData(), state.getSize()))
            return 1;
    }
    return 0;
}
