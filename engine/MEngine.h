#pragma once

#include "engine/AudioBusyGuard.h"
#include "engine/AudioThreadValues.h"
#include "engine/persistence/ContentFolders.h"
#include "engine/midi/EditorMidiQueue.h"
#include "engine/midi/MidiFilter.h"
#include "engine/persistence/ModelTable.h"
#include "engine/parameters/ParameterSlot.h"
#include "engine/PendingHostValues.h"
#include "engine/midi/PendingMidiQueue.h"
#include "engine/persistence/PresetList.h"
#include "engine/PublishedRecord.h"
#include "engine/parameters/SoundSettings.h"
#include "engine/persistence/StateSections.h"
#include "engine/WriterGate.h"
#include "engine/dsp/AdsrEnvelope.h"
#include "engine/dsp/DriveEffect.h"
#include "engine/dsp/FixedBufferSizeConverter.h"
#include "engine/dsp/GainRamp.h"
#include "engine/dsp/SignalContext.h"
#include "engine/dsp/StageEnvelope.h"
#include "platform/MillisecondClock.h"
#include "platform/SettingsStore.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <bitset>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace talvora
{
class EngineKeyTuning;
class FactorySamples;
class MTalvora;
class MTalvoraPool;
class VoiceManager;
class WavetableBank;
struct OscillatorResources;

/** The synthesizer: every sound setting, the parameter table, the voices, the
    render pool of the delay clouds and the meters, and the audio rendering.

    It is the standalone program's device callback, a change broadcaster (the
    editor re-reads its values when it broadcasts), a 40 ms timer and a
    fixed-block converter whose render call produces exactly 64 stereo samples.
    It knows nothing of plug-in formats: the processor forwards host calls. */
class MEngine : public juce::AudioIODeviceCallback,
                public juce::ChangeBroadcaster,
                public juce::Timer,
                public FixedBufferSizeConverter,
                public SignalContext,
                private MidiFilterTarget
{
public:
    static constexpr int numSlots = 128;
    static constexpr int timerIntervalMs = 40;
    static constexpr uint32_t fullRenderDelayMs = 1000;

    /** processor: the host-facing owner, told of parameter changes and gestures
        (may be null for an engine used on its own). */
    explicit MEngine (juce::AudioProcessor* processor, MillisecondClock& clock = MillisecondClock::system());
    ~MEngine() override;

    //==========================================================================
    // Audio path
    void prepare (double sampleRate, int blockSize);
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    /** Bypass: silence and zero meters, but MIDI is still handled under the same
        busy rules as process(). */
    void processBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void processMidiBuffer (juce::MidiBuffer& midi);
    /** From the audio thread, or from the message thread with pitch-wheel
        messages only (the editor's pitch-bend controls). */
    void handleMidiMessage (const juce::MidiMessage& message);
    /** Message thread: a note the editor plays (the on-screen keyboard). It
        reaches the audio thread through a lock-free queue and is handled at
        the start of the next block that runs, as incoming MIDI is; the
        keyboard state shows it from then on. False when it was lost (the
        queue was full because no block ran for a long time). */
    bool postEditorMidi (const juce::MidiMessage& message) noexcept { return editorMidi.push (message); }

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override {}

    /** Host-tempo check, before process(): a changed tempo while the LFO is
        synced re-renders the clouds. Only a finite tempo above 0 counts. */
    void checkHostTempo (double tempo);

    //==========================================================================
    // Parameters (host slots)
    float getParameter (int slot);
    void setParameter (int slot, float value);
    juce::String getParameterName (int slot) const;
    juce::String getParameterLabel (int slot) const;
    /** The current value with its unit, as the editor shows it. */
    juce::String getParameterText (int slot);
    /** The text of a host value of the slot, without the unit (hosts add
        the label): switches and named selectors by their state names. */
    juce::String getParameterValueText (int slot, float normalised) const;
    /** The host value of a typed text: a state name of a switch or named
        selector, or the leading number in the slot's own unit. */
    float getParameterValueForText (int slot, const juce::String& text) const;
    float getParameterDefaultValue (int slot) const;
    int getParameterNumSteps (int slot) const;
    bool isParameterAutomatable (int slot) const;
    ParameterSlot& getSlot (int slot) noexcept { return slots[(size_t) slot]; }
    float getCachedHostValue (int slot) const noexcept { return hostValues[(size_t) slot].load(); }

    //==========================================================================
    // Engine operations (the message thread, a host thread's state load):
    // reconfigurations of voices and clouds take turns, never under a block.
    void setNumVoices (int n);
    int getNumVoices() const noexcept;
    void setTalvoraActive (bool on);
    /** Resets every cloud to the current settings; nothing while the clouds
        are switched off (nothing sounds from them then). */
    void resetTalvoras();
    void markParametersChanged() noexcept { parametersChanged.store (1); }

    // SignalContext: what the voices' and clouds' control generators read.
    double getSampleRate() const noexcept override { return sampleRate.load(); }
    bool isTalvoraActive() const noexcept override { return talvoraActive.load(); }
    float getRenderMs() const noexcept override { return publishedRenderMs.load(); }

    //==========================================================================
    // What every oscillator of the engine shares (voices and clouds)
    /** The bank, the samples and the key tuning, as the oscillators take them. */
    OscillatorResources getOscillatorResources() const noexcept;

    /** Points the oscillators at the process-wide wavetables for a sample
        rate, built by the first engine that asks for the rate (nothing happens
        when they read that rate already). The bank's tables change under the
        readers, so nothing may render from it meanwhile: the voices are held
        off by the busy flag, and the render pool's worker must have drained
        before this is called. */
    void rebuildWavetables (double rate);
    /** Reads the factory samples once; later calls do nothing. */
    void loadFactorySamples();

    void shutdown();

    /** The 40 ms timer's work: a full re-render one second after the last
        cloud-affecting change. Public so tests can drive it with their clock. */
    void timerTick();
    /** The full re-render that cloud-affecting changes stamp: asked for once
        the stamp is older than fullRenderDelayMs, or at once with evenIfRecent
        (an offline render that must not wait). Message thread. */
    void requestStampedFullRender (bool evenIfRecent);
    void timerCallback() override { timerTick(); }

    /** Stops every sounding voice at once and zeroes the meters. */
    void releaseResources();

    /** True when the host state starts like one of our state streams. */
    static bool looksLikeState (const void* data, int sizeInBytes) noexcept;

    //==========================================================================
    // The state stream: the whole sound as host state and preset file content
    // (message thread).
    void writeState (juce::OutputStream& out);
    /** Reads a stream whose magic the caller has read; false only for a
        version newer than this program writes. */
    bool readState (StateStream::Reader& in, StateReadContext& context);
    /** The same from a stream (a preset file). */
    bool readState (juce::InputStream& in, StateReadContext& context);
    /** The host's state: the stream, the block exactly as long as it. */
    void saveStateToMemory (juce::MemoryBlock& destination);
    /** What a host state load made of its data. */
    enum class StateLoad
    {
        loaded,     // read whole
        foreign,    // too short for a header or not our magic: ignored
        refused,    // a version this program cannot read: nothing changed
        cutShort    // read, but the data ended before the stream did
    };
    /** The host's state load: foreign data is ignored; otherwise the voices
        stop, queued renders finish and the stream is read without telling
        the host. */
    StateLoad loadStateFromMemory (const void* data, int sizeInBytes);
    /** Waits until the render pool has no queued render job. */
    void waitForQueuedRenders();

    //==========================================================================
    // Presets and models (message thread)
    void loadModels();
    int loadModel (const juce::File& file);
    /** Writes the current model; its index, or -1 when the file lies outside
        the model folders or could not be written (the user is told then). */
    int saveModel (const juce::File& file);
    void randomiseModel();
    juce::String getModelName (int index) const { return models.getModelName (index); }
    juce::String getModelFile (int index) const { return models.getModelFile (index); }

    void setPresetFolder (const juce::File& folder);
    /** Writes the current sound to the file; the file then is the current preset. */
    bool savePreset (const juce::File& file);
    /** Loads a preset file without telling the user; false when it was refused. */
    bool loadPresetFile (const juce::File& file);
    /** Loads entry index of the preset list; a failure is shown to the user. */
    bool loadPreset (int index);
    juce::String getPresetName() const { return presets.getPresetName(); }
    void setCurrentPreset (const juce::File& file) { presets.setCurrentPreset (file); }
    juce::String getCurrentPresetPath() const { return presets.getCurrentPresetPath(); }
    /** The first preset list: the current folder, or the factory presets when none is set. */
    void scanInitialPresetFolder();

    static juce::File getContentFolder() { return ContentFolders::getContentFolder(); }
    static juce::File getFactoryPresetsFolder() { return ContentFolders::getFactoryPresetsFolder(); }
    static juce::File getFactoryModelsFolder() { return ContentFolders::getFactoryModelsFolder(); }
    static juce::File getFactorySamplesFolder() { return ContentFolders::getFactorySamplesFolder(); }
    static juce::File getUserModelsFolder() { return ContentFolders::getUserModelsFolder(); }
    static juce::File getUserPresetsFolder() { return ContentFolders::getUserPresetsFolder(); }

    ModelTable models;
    PresetList presets;

    //==========================================================================
    // Fields other parts read or write
    AudioBusyGuard busy;
    std::atomic<int> parametersChanged { 0 };
    std::array<std::atomic<float>, 2> outputLevel {};
    std::atomic<bool> midiActivity { false };
    std::atomic<int> midiChannel { 0 };
    bool keyboardVisible = true, editorVisible = true, presetsVisible = false, delaysVisible = false;
    std::atomic<bool> talvoraActive { false };
    std::atomic<int> pitchWheel { 8192 };
    std::atomic<float> bpm { 120.0f };
    std::atomic<float> sampleRate { 44100.0f };
    int blockSize = 0;
    std::atomic<uint32_t> renderStamp { 0 };
    std::atomic<int> hostBlockCount { 0 };
    std::atomic<int> renderedBlockCount { 0 };
    bool prepared = false;
    /** The settings file could not be read, so shut-down leaves it as it is
        until a setting is saved on purpose. */
    bool settingsFileUnreadable = false;
    bool standaloneAudio = false;
    bool gestureOpen = false;
    /** LFO tempo sync (ParameterId 41). */
    std::atomic<bool> lfoSync { false };

    juce::MidiKeyboardState keyboardState;
    juce::MidiMessageCollector midiCollector;
    std::unique_ptr<juce::AudioDeviceManager> deviceManager;

    //==========================================================================
    // The parameter table: slot 0..71 carry engine values, 72..127 are free.
    void addParameter (int id, const juce::String& name, float min, float max, float defaultValue,
                       float step, int curve, bool rendersTalvora, bool automatable);
    void createParameters();
    /** The first slot bound to the id, or null. */
    ParameterSlot* getParameterSlot (int id) noexcept;
    /** Number of loaded models; the maximum of "Talv-Type". */
    int getNumModels() const noexcept;

    // Editor writes: wrapped in a host gesture and reported to the host for
    // automatable slots (the host's own value is not written back).
    void setValueNotifyingHost (int id, float value, int subIndex);

    /** Told, in call order, of every editor write and every re-render request
        to the render pool, so the editor's tests can see what a control asked
        for, and of the exchanges of finished renders, so a test can hold one
        half done. Tests only: null in the product. Called on the calling thread. */
    struct TestObserver
    {
        virtual ~TestObserver() = default;
        virtual void valueSetNotifyingHost (int id, float value, int subIndex) = 0;
        virtual void renderRequested (bool continuousChange) = 0;
        virtual void renderAllRequested() = 0;
        /** The audio thread has claimed the key's finished render and is
            about to exchange it in. */
        virtual void renderClaimed (int /*key*/) {}
    };
    std::atomic<TestObserver*> testObserver { nullptr };
    void beginParameterGesture (int slot);
    void endParameterGesture (int slot);
    /** Sends every automatable slot's current value to the host. */
    void updateHostParameters();

    // The value map: every ParameterId in its own unit, with its effects.
    /** The editor's write; not on the audio thread (host writes come through
        setParameter). It is in the sound when this returns if the writers'
        gate is free; otherwise it is left for the writer inside, in the
        order it came, and getValue answers it until it is published. Only a
        full queue of waiting values, or a voice count or clouds switch (they
        need this thread), waits for the gate. */
    void setValue (int id, float value, int subIndex);
    /** The published sound's value, or an editor write of it not yet published. */
    float getValue (int id, int subIndex);

    /** Work that host automation and MIDI learn leave for the message thread
        (cloud resets, change messages). Called by the 40 ms timer. */
    void runDeferredWork();
    /** A change message from any thread (the render worker after a render):
        the 40 ms timer sends it on the message thread. */
    void requestChangeMessageFromAnyThread() noexcept { changeMessagePending.store (true); }

    /** Applies a sustain-pedal change asked for by the message thread. Audio thread. */
    void applySustainRequest() noexcept;

    //==========================================================================
    // The sound settings. Writers change a draft one at a time and publish it
    // whole; every reader copies what was published, so none sees a value
    // torn or half of a write that changes several fields.
    /** The published sound, from any thread; never waits for a writer. The
        voices and the block on the audio thread read getAudioSound instead. */
    SoundSettings getSound() const noexcept { return publishedSound.read().sound; }
    /** Counts the sound's publications; read before getSound(), it is never
        newer than the sound read. */
    std::uint32_t getSoundCount() const noexcept { return soundCount.load(); }
    /** Audio thread: its own copy of the published sound, brought up to date
        first. Should writers keep reusing the copies while it reads, it keeps
        the copy it has, and the voices take the settings again next block. */
    const SoundSnapshot& getAudioSound() noexcept;
    /** Changes the sound as edit (SoundSettings&) does and publishes it. It
        waits while another writer is inside, so never call it on the audio
        thread. The sounding voices take it when parameters are marked changed. */
    template <typename Edit>
    void changeSound (Edit&& edit)
    {
        editDraft ([&edit] (SoundSnapshot& draft, WriteEffects&) { edit (draft.sound); });
    }

    /** A writer waits in changeSound, setValue or a state load for another
        one to leave the sound (tests and diagnostics). */
    bool isSoundWriterWaiting() const noexcept { return soundWriters.hasWaitingWriter(); }

    /** How often each effect of the value map has run (for diagnostics and tests). */
    struct EffectCounts
    {
        std::atomic<int> changeMessages { 0 };
        std::atomic<int> talvoraResets { 0 };
        std::atomic<int> envelopeUpdates { 0 };
    };
    EffectCounts effectCounts;

    //--------------------------------------------------------------------------
    // Stored preferences (the settings store stands in for the registry).
    /** Reads the store into the process-wide GlobalSettings and this engine's
        own fields, allocates the voices, sets the polyphony and starts the
        folder scans of the preset browser. */
    void loadSettings();
    void loadSettings (const SettingsStore& store);
    /** Writes every setting back (the standalone-only ones in the standalone),
        also over a settings file that could not be read. */
    void saveSettings();
    void saveSettings (SettingsStore& store);
    /** The keyboard range for 25, 49, 61 or 88 keys; any other count gives 36..84. */
    static void setNumberOfKeys (int n);
    /** "Sorted Notes": notes by descending play-recency rank, each followed by ",". */
    void parseSortedNotes (const juce::String& text);
    juce::String formatSortedNotes() const;
    /** The 128 keys, most recently played first (keys started in the same
        block by ascending key). The array form allocates nothing. */
    void getKeysByRecency (std::vector<int>& keys) const;
    void getKeysByRecency (std::array<int, 128>& keys) const noexcept;
    /** "Number of Keys" changed: every voice stops and the render pool gets
        new clouds for the new key range, then renders them (message thread). */
    void changeNumberOfKeys (int n);
    /** The standalone's device state: user app data/Talvora/AudioAndMidiSettings.xml. */
    static juce::File getAudioSettingsFile();
    void saveAudioSettings();

    //--------------------------------------------------------------------------
    // The standalone program's own devices (message thread).
    /** Creates the device manager with this engine as its audio callback,
        restores the saved device state (or opens the default devices, with
        every MIDI input switched on at the first start) and hands the
        messages of every MIDI input to the MIDI collector. Without any
        device the program runs silent; standard output says so. */
    void initialiseStandaloneAudio();
    /** Takes this engine and its MIDI collector off the device manager's
        callbacks; nothing of the engine is called from a device after it. */
    void detachStandaloneAudio();

    /** Tuning table row (0 equal temperament, 1..8) and root pitch class (0 = C). */
    std::atomic<int> tuningIndex { 0 };
    std::atomic<int> tuningRoot { 0 };

    /** Sub-folder lists of the factory and user preset folders for the preset
        browser, each filled by its own time-slice thread. */
    std::unique_ptr<juce::TimeSliceThread> factoryFolderThread, userFolderThread;
    std::unique_ptr<juce::DirectoryContentsList> factoryFolderList, userFolderList;

    //==========================================================================
    // Parts the editor and the tests reach
    VoiceManager& getVoiceManager() noexcept { return *voiceManager; }
    MTalvoraPool& getPool() noexcept { return *pool; }
    /** The key's playable cloud, or null (audio thread). */
    MTalvora* getTalvora (int key) noexcept;
    /** The host renders offline: the processor's non-real-time mode, or the
        host's pace says so (setOfflineByPace). */
    bool isRenderingOffline() const noexcept
    {
        return (processor != nullptr && processor->isNonRealtime()) || offlineByPace.load();
    }
    /** The processor judged from the pace of a host that cannot say so that it renders offline (audio thread, before process). */
    void setOfflineByPace (bool offline) noexcept { offlineByPace.store (offline); }
    /** How long the last process() waited for its offline render, in nanoseconds (audio thread). */
    std::int64_t getLastOfflineWaitNs() const noexcept { return lastOfflineWaitNs; }

    /** The index (0..127) of the first slot bound to the id, or -1. */
    int getSlotIndex (int id) const noexcept;

    //--------------------------------------------------------------------------
    // Envelope previews for the editor's displays (message thread only).
    /** Env-1 record `record` (0 or 1) shaped so that attack, decay and release
        span numBlocks blocks: one value in 0..1 per 64-sample block into dst. */
    void renderEnvelopePreview (float* dst, int numBlocks, int record);
    /** Env-2 with its five stage times scaled to span numBlocks blocks and no
        early delay: one value per 64-sample block into dst. Leaves dst alone
        when every stage time is zero. */
    void renderTalvoraEnvelopePreview (float* dst, int numBlocks);

private:
    void processFixedBlock (float** channels, int numChannels, int numSamples) override;
    void startFolderScans();
    /** Env-2 stage values go to the selected stage, every other id to sub-index 0. */
    static int getHostSubIndex (const SoundSettings& sound, int id) noexcept;
    /** The host's value is reached through the processor's parameter object. */
    juce::AudioProcessorParameter* getHostParameter (int slot) const noexcept;
    /** What a write asks for beyond the sound itself. It is carried out once
        the new sound is published and the writers' gate is open again, so
        the clouds and voices it reaches read the new sound, and nothing slow
        runs while other writers are kept out. */
    struct WriteEffects
    {
        bool markChanged = false;
        bool changeMessage = false, deferredChangeMessage = false;
        bool talvoraReset = false, deferredTalvoraReset = false;
        bool renderAll = false;
        /** Host writes of slots that shape the clouds: one request each. */
        int continuousRenders = 0;
        int talvoraActive = -1;         // -1: unchanged, else the new switch
        int numVoices = noVoiceCount;
        static constexpr int noVoiceCount = -1000000;
    };

    /** Whether the host values waiting at the gate go into the draft before
        an edit (they came before it) or after it (a state load: they came
        while it was read, and the host-value cache it restores must agree
        with them). */
    enum class WaitingValues
    {
        before,
        after
    };
    /** Which host slots an edit may have moved: any of them, or those it
        marked stale itself (an edit of single values). */
    enum class EditedSlots
    {
        any,
        marked
    };
    /** Inside the writers' gate: edit (SoundSnapshot& draft, WriteEffects&)
        changes the draft, which is then published; then the effects run.
        Editor writes posted before it are in the draft before the edit,
        whichever the waiting values. */
    template <typename Edit>
    void editDraft (Edit&& edit, WaitingValues waiting = WaitingValues::before, EditedSlots edited = EditedSlots::any)
    {
        soundWriters.enter();
        editInside (std::forward<Edit> (edit), waiting, edited);
    }
    /** editDraft with the gate already taken; leaves it. */
    template <typename Edit>
    void editInside (Edit&& edit, WaitingValues waiting, EditedSlots edited)
    {
        WriteEffects effects;
        std::vector<std::pair<int, float>> hostValuesAfter;
        takeEarlierWrites (effects, waiting == WaitingValues::after ? &hostValuesAfter : nullptr);
        edit (soundDraft, effects);
        if (edited == EditedSlots::any)
            staleHostSlots.set();
        if (waiting == WaitingValues::after)
        {
            for (const auto& [slot, value] : hostValuesAfter)
                applyHostValue (slot, value, effects);
            takePendingWrites (effects, everyWaitingValue);
        }
        publishDraft();
        leaveSoundWriters (effects);
        runEffects (effects);
    }
    static constexpr std::uint32_t everyWaitingValue = 0xffffffffu;
    /** Inside the gate: the tempo change and at most maxValues host values
        and editor writes that waited, in the order they came; true when the
        draft changed. */
    bool takePendingWrites (WriteEffects& effects, std::uint32_t maxValues);
    /** Inside the gate, before an edit: the waiting values (with
        hostValuesAfter, only the editor writes among them: the host values
        go there, to follow the edit), then every editor write posted before
        now, should one sit behind a value another thread is still posting. */
    void takeEarlierWrites (WriteEffects& effects, std::vector<std::pair<int, float>>* hostValuesAfter);
    /** Inside the gate: an editor write into the draft, unless a host value
        of its slot newer than it is there (deferEffects: its effects that
        need the message thread are left to it, as a host value's). */
    bool applyEditorValue (const PendingHostValues::Edit& write, bool deferEffects, WriteEffects& effects);
    /** An editor write of the id may run its effects on the thread that
        applies it (a voice count or the clouds switched need the writer's own). */
    static bool canBePosted (int id) noexcept;
    /** Whether an editor write of the id with this sub-index changes what the
        id's host slot holds in the sound. */
    static bool landsOnHostSlot (const SoundSettings& sound, int id, int subIndex) noexcept;
    /** For a save: the editor's writes left for the writer inside are
        published first (not on the audio thread, which never waits). */
    void settleEditorWrites();
    /** Any thread, never waiting: the waiting host values and tempo change
        are applied now when the gate is free, else by the writer inside (on
        the audio thread, its own values and a bounded few of the others). */
    void applyPendingWrites();
    /** Audio thread, before a block's first render: its own values written
        since the last block, and a few of the others that wait. */
    void applyAudioThreadValues();
    /** Inside the gate, after taking waiting values: publishes the draft when they changed it. */
    void finishTaking (bool changed) noexcept;
    /** Inside the gate: the normalised value in the draft of each
        automatable slot marked stale, for getParameter (which then reads
        one float). */
    void updatePublishedHostValues() noexcept;
    /** The part of the sound a value is kept in; a value read back reads
        only its own part, and a write changes only its own part. */
    enum class SoundPart
    {
        levels,
        envelope1,
        envelope2,
        filter,
        lfo,
        oscillators,
        clouds,
        /** Read from the engine's own state rather than the sound. */
        outside,
        count
    };
    static SoundPart soundPartOf (int id) noexcept;
    /** Whether writing one value of the part may move what another reads
        (the mix and the wet level, a synced LFO's rate and its factors, the
        stage slots and the stage selected, the two oscillators). */
    static bool valuesMoveEachOther (SoundPart part) noexcept;
    /** Fills staleAfterWrite and slotsOutsideTheSound from the slot table. */
    void findStaleSlotsOfWrites() noexcept;
    /** Inside the gate: a write of id is in the draft. */
    void markStale (int id) noexcept
    {
        if (id >= 0 && id < (int) staleAfterWrite.size())
            staleHostSlots |= staleAfterWrite[(size_t) id];
    }
    /** The thread that runs the blocks (the last one that called process). */
    bool isAudioThread() const noexcept;
    void noteAudioThread() noexcept;
    /** Inside the gate: one host value, as setParameter describes it. */
    bool applyHostValue (int slot, float value, WriteEffects& effects);
    void publishDraft() noexcept;
    /** Opens the gate; a host value posted meanwhile is applied and published
        by this writer when the gate can be taken again, else by the writer
        that has it (the audio thread leaves it to the others and the timer). */
    void leaveSoundWriters (WriteEffects& effects);
    void runEffects (const WriteEffects& effects);

    /** Inside the gate: one value into the sound being written. */
    void writeSound (SoundSnapshot& draft, int id, float value, int subIndex, bool fromHost, WriteEffects& effects);
    static bool writeEnvelopeValue (SoundSettings& sound, int id, float value);
    float readValue (const SoundSettings& sound, int id, int subIndex) const;
    static float readEnvelopeValue (const SoundSettings& sound, int id, int subIndex) noexcept;
    /** What readValue would answer after writing value: the setter's rounding
        and conversions without its effects. */
    float getValueAfterWrite (const SoundSettings& sound, int id, float value, int subIndex) const;
    /** The model a "Talv-Type" value selects, or -1 when none is loaded there. */
    int modelIndexOf (float value) const noexcept;
    void setModelIndex (SoundSettings& sound, float value, bool fromHost, WriteEffects& effects) const noexcept;
    /** The polyphony a voice count gives: 1 or more, at most the allowed and allocated voices. */
    int polyphonyFor (int n) const noexcept;
    void updateSyncedLfoRate (SoundSettings& sound) const noexcept;
    void requestChangeMessage (bool deferred);
    void requestTalvoraReset (bool deferred);
    void postChangeMessage();
    void resetTalvorasCounted();
    /** Inside a reconfiguration: the pool's clouds and the voices' rings. */
    void resetClouds();
    /** Inside the gate: sounding voices take Env-1 record `record` at their
        next block: record 0 after an edit, record 1 after a state is read. */
    void countEnvelopeChange (SoundSnapshot& draft, int record) noexcept;

    /** The output fades to the silence of a reconfiguration and back over this long. */
    static constexpr double fadeMilliseconds = 5.0;
    /** The last block was rendered offline (isRenderingOffline). */
    std::atomic<bool> renderingOffline { false };
    std::atomic<bool> offlineByPace { false };
    std::int64_t lastOfflineWaitNs = 0;
    std::atomic<bool> changeMessagePending { false };
    std::atomic<bool> talvoraResetPending { false };
    /** A state was read: the block takes its drive and volume without a glide. */
    std::atomic<bool> soundLoaded { false };
    /** -1 none, else the pedal state (0 up, 1 down) the audio thread is to take. */
    std::atomic<int> sustainRequest { -1 };

    // MidiFilterTarget
    int getMidiChannelFilter() const noexcept override { return midiChannel.load(); }
    int getLowestKey() const noexcept override;
    int getHighestKey() const noexcept override;
    void setMidiActivity() noexcept override { midiActivity.store (true); }
    void startNote (const juce::MidiMessage&) noexcept override;
    void releaseNote (const juce::MidiMessage&) noexcept override;
    void holdNoteOff (const juce::MidiMessage&) noexcept override;
    bool isSustainDown() const noexcept override;
    bool isKeyHeldOnChannel (int key, int channel) const noexcept override;
    void setSustain (bool down) noexcept override;
    void setPitchWheel (int value) noexcept override;
    int getSlotController (int slot) const noexcept override;
    void setSlotController (int slot, int controller) noexcept override;
    void setSlotFromController (int slot, float normalised) noexcept override;

    void passThroughKeyboardState (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void holdBackMidi (juce::MidiBuffer& midi) noexcept;
    /** Stores the block's peaks for the meters; true when it is silent. */
    bool measureOutput (const juce::AudioBuffer<float>& buffer) noexcept;
    /** Offline render, before a block: the full re-render a change scheduled
        is asked for at once, and the clouds of the keys the block starts are
        waited for. */
    void waitForOfflineClouds (const juce::MidiBuffer& midi);
    void startTimerIfPossible();
    void stampRenderChange() noexcept;

    juce::AudioProcessor* processor = nullptr;
    MillisecondClock& clock;

    std::unique_ptr<WavetableBank> wavetables;
    std::unique_ptr<FactorySamples> factorySamples;
    std::unique_ptr<EngineKeyTuning> keyTuning;
    WriterGate soundWriters;
    std::atomic<std::thread::id> audioThread {};
    /** The sound the writer inside soundWriters changes; nobody else touches it. */
    SoundSnapshot soundDraft;
    PublishedRecord<SoundSnapshot> publishedSound;
    std::atomic<std::uint32_t> soundCount { 0 };
    /** Host values that came while another writer was inside. */
    PendingHostValues pendingHostValues;
    /** Host values the audio thread wrote, until they are published. */
    AudioThreadValues audioValues;
    /** How far the audio thread's values are in audioSound (copied or laid over). */
    std::uint32_t audioValuesInCopy = 0;
    /** Audio thread: its values were laid over audioSound since the last block. */
    bool audioValuesLaidOver = false;
    /** Audio thread: where in audioValues each slot's last value went; until
        it is published, getParameter on that thread answers it. */
    std::array<std::uint32_t, numSlots> audioValuePositions {};
    /** What getParameter answers for an automatable slot: its normalised
        value in the published sound. The engine values they were made from
        are the writer's own (inside the gate). */
    std::array<std::atomic<float>, numSlots> publishedHostValues {};
    std::array<float, numSlots> publishedEngineValues {};
    using SlotSet = std::bitset<(size_t) numSlots>;
    /** For each ParameterId, the automatable slots a write of it may move. */
    std::array<SlotSet, 109> staleAfterWrite {};
    /** The automatable slots read from outside the sound: stale at every publish. */
    SlotSet slotsOutsideTheSound;
    /** The writer's own: slots whose value in the draft may differ from
        publishedHostValues. */
    SlotSet staleHostSlots;
    /** The host tempo moved while the LFO is synced: the rate follows it. */
    std::atomic<bool> tempoChangePending { false };
    /** "Talv-Render" of the published sound, for the control generators. */
    std::atomic<float> publishedRenderMs { TalvoraSettings().renderMs };
    /** The audio thread's copy of the sound and the publish count it is of. */
    SoundSnapshot audioSound;
    uint32_t audioSoundCount = 0;
    std::unique_ptr<VoiceManager> voiceManager;
    juce::ToneGeneratorAudioSource testTone;
    std::array<ParameterSlot, numSlots> slots;
    std::array<std::atomic<float>, numSlots> hostValues {};
    std::unique_ptr<MTalvoraPool> pool;
    juce::MidiBuffer deviceMidi;
    /** MIDI kept back while busy, on its way into the next block. */
    juce::MidiBuffer heldMidi;
    PendingMidiQueue pendingMidi;
    EditorMidiQueue editorMidi;
    juce::MidiBuffer editorMidiBuffer;
    /** The drive on the mixed voices, then the master gain ("Main Volume"). */
    DriveEffect drive;
    GainRamp masterGainRamp { 1.0f };
    /** The envelopes the previews render with; message thread only. */
    std::array<AdsrEnvelope, 2> previewEnv1;
    StageEnvelope previewEnv2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MEngine)
};
}
