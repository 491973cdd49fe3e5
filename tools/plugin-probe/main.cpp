// plugin-probe: loads a VST3 plug-in the way a host does and prints what the
// host sees: the plug-in's name, its buses and every parameter as
// "index<TAB>id<TAB>name<TAB>default<TAB>steps<TAB>automatable".
// With --state-roundtrip it instead sets a few parameters, keeps the
// plug-in's state, loads it into a second instance and prints the largest
// difference of the two renders of the same notes ("state-difference-db").
// With --editor [--state FILE] it loads the state file (if any), opens the
// plug-in's editor on the desktop as a host does and prints its size
// ("editor<TAB>WIDTHxHEIGHT"); it needs an X display.
// Used by the tests to check what hosts see of the built bundle.

#include "BareDisplay.h"
#include "engine/persistence/StateSizeLimit.h"
#include "platform/PlainFile.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr double probeRate = 44100.0;
constexpr int probeBlock = 512;

std::unique_ptr<juce::AudioPluginInstance> createInstance (juce::VST3PluginFormat& format,
                                                           const juce::PluginDescription& type)
{
    juce::String error;
    auto instance = format.createInstanceFromDescription (type, probeRate, probeBlock, error);
    if (instance == nullptr)
        std::fprintf (stderr, "plugin-probe: cannot create the plug-in: %s\n", error.toRawUTF8());
    return instance;
}

/** Renders 1 s of three notes, one released halfway, both channels in a row per block. */
std::vector<float> renderNotes (juce::AudioPluginInstance& instance)
{
    instance.setPlayConfigDetails (0, 2, probeRate, probeBlock);
    instance.prepareToPlay (probeRate, probeBlock);
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, probeBlock);
    const int blocks = (int) probeRate / probeBlock;
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        if (b == 0)
            for (int key : { 57, 60, 64 })
                midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
        if (b == blocks / 2)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        instance.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.insert (out.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + probeBlock);
    }
    instance.releaseResources();
    return out;
}

void renderSilence (juce::AudioPluginInstance& instance)
{
    instance.setPlayConfigDetails (0, 2, probeRate, probeBlock);
    instance.prepareToPlay (probeRate, probeBlock);
    juce::AudioBuffer<float> buffer (2, probeBlock);
    juce::MidiBuffer midi;
    instance.processBlock (buffer, midi);
    instance.releaseResources();
}

/** Sets the parameters whose names are given to normalised values. */
void setParameters (juce::AudioPluginInstance& instance)
{
    const std::pair<const char*, float> values[] = {
        { "VCF Cutoff", 0.35f }, { "VCF Reson", 0.4f }, { "VCO-1 Wave", 0.2f }, { "VCO Mix", 0.3f },
        { "Env-1 Attack", 0.05f }, { "Drive Active", 1.0f }, { "Drive", 0.7f }, { "Main Volume", 0.8f } };
    for (auto* p : instance.getParameters())
        for (const auto& [name, value] : values)
            if (p->getName (1024) == name)
                p->setValueNotifyingHost (value);
}

int stateRoundTrip (juce::VST3PluginFormat& format, const juce::PluginDescription& type)
{
    auto original = createInstance (format, type);
    auto restored = createInstance (format, type);
    if (original == nullptr || restored == nullptr)
        return 1;

    // Parameter changes reach a VST3 plug-in with its next process call.
    setParameters (*original);
    renderSilence (*original);
    juce::MemoryBlock state;
    original->getStateInformation (state);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    renderSilence (*restored);

    const auto a = renderNotes (*original);
    const auto b = renderNotes (*restored);

    // From 0.2 s on: the master gain ramps to the loaded volume before.
    const size_t from = (size_t) (0.2 * probeRate) / probeBlock * probeBlock * 2;
    double difference = 0.0, level = 0.0;
    for (size_t i = from; i < a.size() && i < b.size(); ++i)
    {
        difference = std::max (difference, (double) std::abs (a[i] - b[i]));
        level = std::max (level, (double) std::abs (a[i]));
    }
    const auto toDb = [] (double g) { return 20.0 * std::log10 (std::max (g, 1e-30)); };
    std::printf ("state-bytes\t%d\n", (int) state.getSize());
    std::printf ("peak-db\t%.1f\n", toDb (level));
    std::printf ("state-difference-db\t%.1f\n", toDb (difference));
    return 0;
}

int showEditor (juce::VST3PluginFormat& format, const juce::PluginDescription& type, const juce::File& stateFile)
{
    auto instance = createInstance (format, type);
    if (instance == nullptr)
        return 1;
    if (stateFile != juce::File())
    {
        const auto state = talvora::readPlainFile (stateFile, talvora::maxStateBytes);
        if (! state.has_value())
        {
            std::fprintf (stderr, "plugin-probe: cannot read %s\n", stateFile.getFullPathName().toRawUTF8());
            return 1;
        }
        // A JUCE host keeps a VST3 plug-in's state as the component's stream
        // in an XML wrapper; the file is that stream.
        juce::XmlElement wrapper ("VST3PluginState");
        wrapper.createNewChildElement ("IComponent")->addTextElement (state->toBase64Encoding());
        juce::MemoryBlock hostState;
        juce::AudioProcessor::copyXmlToBinary (wrapper, hostState);
        instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    if (editor == nullptr)
    {
        std::fprintf (stderr, "plugin-probe: the plug-in opened no editor\n");
        return 1;
    }
    editor->addToDesktop (0);
    editor->setVisible (true);
    // Lets the plug-in's view attach to the window and settle its size.
    juce::Timer::callAfterDelay (300, [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    juce::MessageManager::getInstance()->runDispatchLoop();
    std::printf ("editor\t%dx%d\n", editor->getWidth(), editor->getHeight());
    editor.reset();
    instance.reset();
    return 0;
}
}

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    const bool roundTrip = args.size() == 2 && args[0] == "--state-roundtrip";
    const bool editorMode = (args.size() == 2 || args.size() == 4) && args[0] == "--editor"
                            && (args.size() == 2 || args[1] == "--state");
    if (args.size() != 1 && ! roundTrip && ! editorMode)
    {
        std::fprintf (stderr, "usage: plugin-probe [--state-roundtrip | --editor [--state FILE]] PATH.vst3\n");
        return 2;
    }

    // An X server without a window manager (Xvfb) lacks atoms JUCE's windows use.
    if (editorMode && ! talvora::prepareBareXDisplay())
    {
        std::fprintf (stderr, "plugin-probe: cannot open the X display\n");
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, juce::String::fromUTF8 (argv[argc - 1]));
    if (types.isEmpty())
    {
        std::fprintf (stderr, "plugin-probe: no plug-in found in %s\n", argv[argc - 1]);
        return 1;
    }

    if (roundTrip)
        return stateRoundTrip (format, *types[0]);
    if (editorMode)
        return showEditor (format, *types[0],
                           args.size() == 4 ? juce::File::getCurrentWorkingDirectory().getChildFile (args[2]) : juce::File());

    auto instance = createInstance (format, *types[0]);
    if (instance == nullptr)
        return 1;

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
