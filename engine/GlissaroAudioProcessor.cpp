#include "engine/GlissaroAudioProcessor.h"
#include "engine/HostParameter.h"
#include "ui/editor/GlissaroAudioProcessorEditor.h"

namespace talvora
{
GlissaroAudioProcessor::GlissaroAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    engine = std::make_unique<MEngine> (this);
    for (int slot = 0; slot < MEngine::numSlots; ++slot)
        addParameter (new HostParameter (*engine, slot));
}

GlissaroAudioProcessor::~GlissaroAudioProcessor()
{
    engine.reset();
}

bool GlissaroAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.inputBuses.isEmpty()
        && layouts.outputBuses.size() == 1
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void GlissaroAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine->prepare (sampleRate, maximumExpectedSamplesPerBlock);
}

void GlissaroAudioProcessor::releaseResources()
{
    engine->releaseResources();
}

void GlissaroAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (auto* head = getPlayHead())
        if (auto position = head->getPosition())
            if (auto tempo = position->getBpm())
                engine->checkHostTempo (*tempo);

    engine->process (buffer, midi);
}

void GlissaroAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    engine->processBypassed (buffer, midi);
}

const juce::String GlissaroAudioProcessor::getProgramName (int)
{
    const auto name = engine->getPresetName();
    return name.isNotEmpty() ? name : getName();
}

juce::AudioProcessorEditor* GlissaroAudioProcessor::createEditor()
{
    return new GlissaroAudioProcessorEditor (*this);
}

void GlissaroAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    engine->saveStateToMemory (destData);
}

void GlissaroAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Size and magic are checked before anything is stopped or waited for,
    // so foreign data never interrupts the sound.
    engine->loadStateFromMemory (data, sizeInBytes);
}
}
