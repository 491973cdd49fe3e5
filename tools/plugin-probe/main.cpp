// plugin-probe: loads a VST3 plug-in the way a host does and prints what the
// host sees: the plug-in's name, its buses and every parameter as
// "index<TAB>id<TAB>name<TAB>default<TAB>steps<TAB>automatable".
// Used by the tests to check what hosts see of the built bundle.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: plugin-probe PATH.vst3\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, juce::String::fromUTF8 (argv[1]));
    if (types.isEmpty())
    {
        std::fprintf (stderr, "plugin-probe: no plug-in found in %s\n", argv[1]);
        return 1;
    }

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 44100.0, 512, error);
    if (instance == nullptr)
    {
        std::fprintf (stderr, "plugin-probe: cannot create the plug-in: %s\n", error.toRawUTF8());
        return 1;
    }

    std::printf ("name\t%s\n", instance->getName().toRawUTF8());
    std::printf ("instrument\t%d\n", types[0]->isInstrument ? 1 : 0);
    std::printf ("inputs\t%d\noutputs\t%d\n", instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());

    int index = 0;
    for (auto* p : instance->getParameters())
    {
        juce::String id;
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            id = hosted->getParameterID();
        std::printf ("param\t%d\t%s\t%s\t%.6f\t%d\t%d\n", index++, id.toRawUTF8(), p->getName (1024).toRawUTF8(),
                     (double) p->getDefaultValue(), p->getNumSteps(), p->isAutomatable() ? 1 : 0);
    }

    instance.reset();
    return 0;
}
