#include "engine/MEngine.h"
#include "engine/parameters/EngineKeyTuning.h"
#include "engine/GlobalSettings.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/persistence/StateStream.h"
#include "engine/voices/VoiceManager.h"
#include "engine/dsp/FactorySamples.h"
#include "engine/dsp/WavetableBank.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

namespace talvora
{

MEngine::MEngine (juce::AudioProcessor* owner, MillisecondClock& c)
    : processor (owner), clock (c)
{
    // What the voices' oscillators share exists before the first voice.
    wavetables = std::make_unique<WavetableBank>();
    wavetables->useShared (44100.0f);
    factorySamples = std::make_unique<FactorySamples>();
    keyTuning = std::make_unique<EngineKeyTuning> (tuningIndex, tuningRoot);

    voiceManager = std::make_unique<VoiceManager> (*this);
    midiCollector.reset (44100.0001);
    testTone.setAmplitude (0.5f);
    testTone.setFrequency (440.0);
    for (auto& level : outputLevel)
        level.store (0.0f);

    // The stored preferences: the voices are allocated from the process-wide
    // voice count, all of them taking part in allocation until a stored sound
    // says otherwise, and the preset browser's folder scans start. The initial
    // sound is what `sound` holds from its construction.
    loadSettings();

    pool = std::make_unique<MTalvoraPool> (*this);

    for (auto& slot : slots)
        slot.reset();
    for (auto& value : hostValues)
        value.store (0.0f);

    keyboardState.reset();
    // Room for a full editor queue plus a note-off on every channel and key.
    editorMidiBuffer.ensureSize (16 * (EditorMidiQueue::capacity + 16 * 128));
    markParametersChanged();

    // The model table comes before the parameters: "Talv-Type" ranges over it.
    loadModels();
    createParameters();
    findStaleSlotsOfWrites();
    publishedEngineValues.fill (std::numeric_limits<float>::quiet_NaN());   // every slot is normalised once
    staleHostSlots.set();
    updatePublishedHostValues();
    scanInitialPresetFolder();
}

MEngine::~MEngine()
{
    if (prepared)
        shutdown();
    // A device that never started never prepared the engine; it is detached all the same.
    detachStandaloneAudio();
    pool.reset();
    voiceManager.reset();
}

//==============================================================================
void MEngine::prepare (double newRate, int newBlockSize)
{
    // A rate that is no positive number (a host not yet set up) keeps the
    // current one: NaN never finished building the wavetables, and 0 or
    // below played silence.
    if (! (std::isfinite (newRate) && newRate > 0.0))
        newRate = sampleRate.load();

    blockSize = newBlockSize;

    const bool rateChanged = ! prepared || (float) newRate != sampleRate.load();
    if (rateChanged)
    {
        // A reconfiguration like any other (a host may prepare on one thread
        // while the editor resets the clouds on another). No render may read
        // the rate or the wavetables while they change: the pool drains its
        // worker first and queues nothing until then.
        ScopedBusy scopedBusy (busy);
        MTalvoraPool::RenderHold renderHold (*pool);
        busy.setFadeSamples ((int) (newRate * fadeMilliseconds / 1000.0));
        sampleRate.store ((float) newRate);
        masterGainRamp.samplesPerMs = (float) (newRate / 1000.0);
        midiCollector.reset (newRate);
        changeSound ([newRate] (SoundSettings& sound)
        {
            for (auto& env1 : sound.env1)
                env1.sampleRate = (float) newRate;
        });
        rebuildWavetables (newRate);
        pool->setSampleRate (newRate);
        voiceManager->setSampleRate (newRate);
    }

    FixedBufferSizeConverter::prepare (newBlockSize);
    testTone.prepareToPlay (fixedBlockSize, newRate);
    testTone.setFrequency (440.0);
    deviceMidi.ensureSize (4096);
    heldMidi.ensureSize (16 * PendingMidiQueue::capacity);

    if (! prepared)
    {
        loadFactorySamples();
        prepared = true;
    }
    else if (! rateChanged)
    {
        startTimerIfPossible();
        return;
    }

    if (pool != nullptr)
    {
        {
            // Every cloud starts again at the new rate, the clouds on or off.
            ScopedBusy scopedBusy (busy);
            resetClouds();
        }
        if (talvoraActive.load())
            pool->requestRenderAll();
    }

    startTimerIfPossible();
}

void MEngine::startTimerIfPossible()
{
    // Without a message loop (tests, the offline renderer) nothing would ever
    // call the timer back; timerTick() is driven directly there.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr && ! isTimerRunning())
        startTimer (timerIntervalMs);
}

//==============================================================================
void MEngine::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    noteAudioThread();
    const bool offline = isRenderingOffline();
    renderingOffline.store (offline);
    // An offline render is the same every time. The values this thread wrote
    // before the block are applied first (the timer may have taken them
    // already, or not), so the block's renders and the cloud reset they ask
    // for never depend on when the timer ran. The render carries out that
    // reset itself, at this point of the audio (after this block has faded
    // out), and waits for the clouds.
    const auto waitsBegin = offline ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
    if (offline)
        applyAudioThreadValues();
    const bool resetDue = offline && talvoraResetPending.load();
    if (offline)
        waitForOfflineClouds (midi);

    const bool entered = busy.enterBlock (offline, resetDue);
    lastOfflineWaitNs = offline ? std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now() - waitsBegin).count()
                                : 0;
    if (! entered)
    {
        busy.silenceBlock (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
        holdBackMidi (midi);
        return;
    }

    passThroughKeyboardState (buffer, midi);
    processMidiBuffer (midi);
    applyAudioThreadValues();
    FixedBufferSizeConverter::process (buffer);
    busy.fadeBlock (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
    const bool silent = measureOutput (buffer);
    hostBlockCount.fetch_add (1);
    const bool fadedOut = busy.isFadedOut();
    busy.exitBlock (silent);

    if (resetDue && fadedOut && talvoraResetPending.exchange (false))
        resetTalvorasCounted();
}

void MEngine::waitForOfflineClouds (const juce::MidiBuffer& midi)
{
    if (! prepared)
        return;

    // What a recent change scheduled is asked for now, so every change of
    // the clouds' settings re-renders every key at its place in the audio;
    // a key that starts in this block waits for its cloud. A render then
    // always reads the settings of the last change before its note.
    requestStampedFullRender (true);
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        if (! message.isNoteOn())
            continue;
        // A render reads the sound when the worker starts it: one the sound
        // changed under since (a setting that does not re-render the clouds
        // by itself, say) is rendered again from this block's sound.
        const int key = message.getNoteNumber();
        for (;;)
        {
            while (! pool->isSettled (key))
            {
                pool->wakeScheduler();
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            }
            if (pool->isCurrent (key))
                break;
            pool->requestRenderAll();
        }
    }
}

void MEngine::processBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    noteAudioThread();
    buffer.clear();
    for (auto& level : outputLevel)
        level.store (0.0f);

    if (! busy.enterBlock())
    {
        holdBackMidi (midi);
        return;
    }

    passThroughKeyboardState (buffer, midi);
    processMidiBuffer (midi);
    applyAudioThreadValues();
    busy.exitBlock (true);
}

namespace
{
/** False for a channel message cut short or with a data byte above 127.
    Hosts may pass the bytes they received as they are; such a message is
    ignored instead of being read as a key, velocity or controller number
    past the MIDI range, or past its own end. */
bool isWellFormed (const juce::MidiMessage& message) noexcept
{
    const auto* raw = message.getRawData();
    const int size = message.getRawDataSize();
    if (size <= 0 || raw[0] < 0x80 || raw[0] >= 0xf0)
        return true;
    if (size < juce::MidiMessage::getMessageLengthFromFirstByte (raw[0]))
        return false;
    for (int i = 1; i < size; ++i)
        if (raw[i] >= 0x80)
            return false;
    return true;
}
}

void MEngine::holdBackMidi (juce::MidiBuffer& midi) noexcept
{
    const auto now = clock.now();
    for (const auto metadata : midi)
        if (const auto message = metadata.getMessage(); isWellFormed (message))
            pendingMidi.push (message, now);
}

void MEngine::passThroughKeyboardState (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    keyboardState.processNextMidiBuffer (midi, 0, juce::jmax (1, buffer.getNumSamples()), true);
}

void MEngine::processMidiBuffer (juce::MidiBuffer& midi)
{
    // MIDI kept back while the engine was busy goes first, in arrival order.
    if (! pendingMidi.isEmpty())
    {
        heldMidi.clear();
        pendingMidi.drain (clock.now(), [this] (const juce::MidiMessage& m) { heldMidi.addEvent (m, 0); });
        // The keyboard display follows the held notes too (under its own lock).
        keyboardState.processNextMidiBuffer (heldMidi, 0, 1, false);
        for (const auto metadata : heldMidi)
            handleMidiMessage (metadata.getMessage());
        heldMidi.clear();
    }

    // Then what the editor played since the last block: the keyboard state
    // shows it as it would incoming MIDI (under the state's own lock, which
    // also guards its listener list). The buffer's room was reserved at
    // construction, so adding to it allocates nothing.
    editorMidiBuffer.clear();
    editorMidi.drain ([this] (const juce::MidiMessage& message) { editorMidiBuffer.addEvent (message, 0); });
    if (! editorMidiBuffer.isEmpty())
    {
        keyboardState.processNextMidiBuffer (editorMidiBuffer, 0, 1, false);
        for (const auto metadata : editorMidiBuffer)
        {
            const auto message = metadata.getMessage();
            pendingMidi.forgetDroppedNote (message);
            handleMidiMessage (message);
        }
        editorMidiBuffer.clear();
    }

    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        if (! isWellFormed (message))
            continue;
        pendingMidi.forgetDroppedNote (message);
        handleMidiMessage (message);
    }
    midi.clear();
}

void MEngine::handleMidiMessage (const juce::MidiMessage& message)
{
    filterMidiMessage (message, *this);
}

bool MEngine::measureOutput (const juce::AudioBuffer<float>& buffer) noexcept
{
    // Below this the output counts as silent: a reconfiguration needs no fade.
    constexpr float silentPeak = 1.0e-6f;
    bool silent = true;
    const int channels = juce::jmin (2, buffer.getNumChannels());
    for (int ch = 0; ch < channels; ++ch)
    {
        const float peak = buffer.hasBeenCleared() ? 0.0f : buffer.getMagnitude (ch, 0, buffer.getNumSamples());
        outputLevel[(size_t) ch].store (peak);
        silent = silent && ! (peak > silentPeak);
    }
    return silent;
}

void MEngine::audioDeviceIOCallbackWithContext (const float* const*, int,
                                                float* const* outputChannelData, int numOutputChannels,
                                                int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    juce::AudioBuffer<float> buffer (outputChannelData, numOutputChannels, numSamples);
    deviceMidi.clear();
    midiCollector.removeNextBlockOfMessages (deviceMidi, numSamples);
    process (buffer, deviceMidi);

    for (int ch = 0; ch < numOutputChannels; ++ch)
        if (auto* out = outputChannelData[ch])
            juce::FloatVectorOperations::clip (out, out, -1.0f, 1.0f, numSamples);
}

void MEngine::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    prepare (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples());
    midiCollector.reset (device->getCurrentSampleRate());
}

//==============================================================================
void MEngine::processFixedBlock (float** channels, int numChannels, int numSamples)
{
    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::clear (channels[ch], numSamples);

    if (GlobalSettings::testTone.load())
    {
        juce::AudioBuffer<float> toneBuffer (channels, numChannels, numSamples);
        testTone.getNextAudioBlock (juce::AudioSourceChannelInfo (toneBuffer));
        return;
    }

    applySustainRequest();
    // The flag first, then the sound: a writer publishes before it raises
    // the flag, so the copy taken here holds every change the flag stands for.
    const bool loaded = soundLoaded.exchange (false);
    bool changed = parametersChanged.exchange (0) != 0;
    const auto& sound = getAudioSound().sound;
    if (loaded)
    {
        // A loaded sound starts at its own drive and volume: gliding there
        // from the previous sound's would make its first notes louder or
        // softer than every later one.
        drive.takeNextSettingsAtOnce();
        masterGainRamp.setTarget (sound.masterGain, true);
    }
    changed = std::exchange (audioValuesLaidOver, false) || changed;
    if (changed)
    {
        // Switched on, the drive starts at its value: the value it stood at
        // when last on (or a fresh instance's 0) means nothing any more.
        if (sound.drive.active && ! drive.isActive())
            drive.takeNextSettingsAtOnce();
        drive.setSettings (sound.drive);
        voiceManager->markParametersChanged();
    }

    if (masterGainRamp.target != sound.masterGain)
        masterGainRamp.setTarget (sound.masterGain, false);

    // The one place finished clouds are exchanged in (besides a note start).
    // Offline, a render finishes at the machine's pace: it is exchanged in
    // only by the note start that waited for it, so a note that finds its key
    // still read plays what the last such start left, the same in every export.
    if (! renderingOffline.load())
        pool->swapRendered();
    voiceManager->renderVoices (channels, numChannels, numSamples);
    drive.process (channels);
    masterGainRamp.processStereo (channels);
    renderedBlockCount.fetch_add (1);
}

//==============================================================================
void MEngine::checkHostTempo (double tempo)
{
    if (! std::isfinite (tempo) || tempo <= 0.0 || ! lfoSync.load())
        return;

    const auto t = (float) tempo;
    if (std::abs (t - bpm.load()) < 0.00001f)
        return;

    bpm.store (t);
    // The synced rate follows in the sound, written by whoever holds the
    // writers' gate; this thread (the audio thread) never waits for it.
    tempoChangePending.store (true);
    applyPendingWrites();
    pool->requestRender (true);
    stampRenderChange();
    markParametersChanged();
}

void MEngine::stampRenderChange() noexcept
{
    // 0 means "no change pending", so a change at counter 0 is stamped as 1.
    const auto now = clock.now();
    renderStamp.store (now == 0 ? 1u : now);
}

void MEngine::timerTick()
{
    // Host values left waiting when the audio thread held the writers' gate
    // (it applies only a few), then the cloud resets and change messages that
    // host automation or MIDI learn asked for on the audio thread are carried
    // out here, on the message thread.
    applyPendingWrites();
    // An offline render carries out the cloud resets and full re-renders
    // itself, at their place in the audio.
    if (renderingOffline.load())
    {
        if (changeMessagePending.exchange (false))
            postChangeMessage();
        return;
    }
    runDeferredWork();
    requestStampedFullRender (false);
}

void MEngine::requestStampedFullRender (bool evenIfRecent)
{
    auto stamp = renderStamp.load();
    if (stamp == 0)
        return;

    // Unsigned difference: correct across the counter's wrap after 49 days.
    if (! evenIfRecent && (uint32_t) (clock.now() - stamp) <= fullRenderDelayMs)
        return;

    if (renderStamp.compare_exchange_strong (stamp, 0))
        pool->requestRenderAll();
}

//==============================================================================
int MEngine::getNumVoices() const noexcept { return voiceManager->polyphony; }

void MEngine::setNumVoices (int n)
{
    // A count that leaves the polyphony as it is (more voices than are
    // allocated, say) changes nothing and keeps the audio running.
    ScopedTurn turn (busy);
    const int newPolyphony = juce::jmax (1, polyphonyFor (n));
    if (newPolyphony == voiceManager->polyphony)
        return;

    ScopedBusy scopedBusy (busy);
    const int sounding = voiceManager->getNumSoundingVoices();
    if (sounding > newPolyphony)
        voiceManager->stopVoices (sounding - newPolyphony);
    voiceManager->polyphony = newPolyphony;
    voiceManager->roundRobin = 0;
}

int MEngine::polyphonyFor (int n) const noexcept
{
    return n < 1 ? 1 : juce::jmin (n, GlobalSettings::maxVoices.load(), voiceManager->getNumAllocatedVoices());
}

void MEngine::releaseResources()
{
    // Hosts may call this while a block still runs on the audio thread.
    ScopedBusy scopedBusy (busy);
    voiceManager->stopVoices (0);
    for (auto& level : outputLevel)
        level.store (0.0f);
}

void MEngine::shutdown()
{
    stopTimer();

    detachStandaloneAudio();

    pool->stop();
    testTone.releaseResources();
    if (! settingsFileUnreadable)
        saveSettings();
    prepared = false;
}

bool MEngine::looksLikeState (const void* data, int sizeInBytes) noexcept
{
    if (data == nullptr || sizeInBytes < 8)
        return false;
    StateStream::Reader reader (data, (size_t) sizeInBytes);
    return (uint32_t) reader.readInt() == StateStream::magic;
}

//==============================================================================
int MEngine::getLowestKey() const noexcept { return GlobalSettings::lowestKey.load(); }
int MEngine::getHighestKey() const noexcept { return GlobalSettings::highestKey.load(); }
void MEngine::startNote (const juce::MidiMessage& m) noexcept { voiceManager->noteOn (m); }
void MEngine::releaseNote (const juce::MidiMessage& m) noexcept { voiceManager->noteOff (m); }
bool MEngine::isKeyHeldOnChannel (int key, int channel) const noexcept { return voiceManager->isKeyHeldOnChannel (key, channel); }
void MEngine::holdNoteOff (const juce::MidiMessage& m) noexcept { voiceManager->holdNoteOff (m); }
bool MEngine::isSustainDown() const noexcept { return voiceManager->isSustainDown(); }
void MEngine::setSustain (bool down) noexcept { voiceManager->setSustain (down); }

void MEngine::setPitchWheel (int value) noexcept
{
    pitchWheel.store (value);
    markParametersChanged();
}

int MEngine::getSlotController (int slot) const noexcept
{
    return slots[(size_t) slot].midiController.load (std::memory_order_relaxed);
}

void MEngine::setSlotController (int slot, int controller) noexcept
{
    slots[(size_t) slot].midiController.store (controller);
}

void MEngine::setSlotFromController (int slot, float normalised) noexcept
{
    setParameter (slot, normalised);
}
}
