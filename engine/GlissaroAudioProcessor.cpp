/*
 * Connects the host's plug-in interface to the engine. The constructor creates the engine and
 * registers one host parameter for each engine slot. Each block passes the host's tempo and a
 * pacing judgement to the engine before rendering. State, bypass, the program name and the editor
 * are forwarded to the engine.
 */
#include "engine/GlissaroAudioProcessor.h"
#include "engine/HostParameter.h"
#include "ui/editor/GlissaroAudioProcessorEditor.h"

#include <chrono>

namespace talvora
{
namespace
{
    // The VST2 host callback's process-level question and its "unknown" answer.
    constexpr juce::int32 getCurrentProcessLevelOpcode = 23;
    constexpr int processLevelUnknown = 0;
}

GlissaroAudioProcessor::GlissaroAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      paceClock ([] { return (std::int64_t) std::chrono::duration_cast<std::chrono::nanoseconds> (
                          std::chrono::steady_clock::now().time_since_epoch()).count(); })
{
    // The engine is created before the parameters because each one is constructed from it.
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
    pace.prepare (sampleRate);
    // A value of -1 marks the process level as unasked, so the first block after preparing asks
    // the host again.
    hostProcessLevel.store (-1);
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

    // The judgement is made fresh for each block, before it renders. It is true only when the
    // host's level is unknown and the pace says so.
    engine->setOfflineByPace (judgeHostPace (buffer.getNumSamples()));
    engine->process (buffer, midi);
    // The pace is told how long the engine's last offline wait took, but only for blocks that
    // judgeHostPace actually paced.
    if (pacing)
        pace.blockWaited (engine->getLastOfflineWaitNs());
}

bool GlissaroAudioProcessor::judgeHostPace (int numSamples)
{
    // A host that says it renders offline, or says anything at all, is taken at its word.
    pacing = false;
    // With no callback, or with a host that declares non-realtime rendering, pacing is skipped and
    // the answer is false.
    if (hostCallback == nullptr || isNonRealtime())
        return false;
    // Asked from the audio thread, as the answer is about the calling thread.
    if (hostProcessLevel.load() < 0)
        hostProcessLevel.store ((int) hostCallback (getCurrentProcessLevelOpcode, 0, 0, nullptr, 0.0f));
    // Any answer other than unknown ends the judgement with false. Only an unknown level relies on
    // the clock.
    if (hostProcessLevel.load() != processLevelUnknown)
        return false;
    pacing = true;
    // The pace receives the current steady-clock time in nanoseconds and the length of this block.
    return pace.blockStarts (paceClock(), numSamples);
}

void GlissaroAudioProcessor::handleVstHostCallbackAvailable (std::function<VstHostCallbackType>&& callback)
{
    hostCallback = std::move (callback);
}

void GlissaroAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    engine->processBypassed (buffer, midi);
}

const juce::String GlissaroAudioProcessor::getProgramName (int)
{
    const auto name = engine->getPresetName();
    // An empty preset name falls back to the plug-in's own name.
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
