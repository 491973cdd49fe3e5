/*
 * Drives the real processor offline, block by block, the way a host would. collectMidi merges the
 * MIDI file, the notes and the controller moves into one time-sorted sequence. render then builds
 * a processor under the process-wide lock, with the test-tone switch set and settings saving off,
 * and loads any state before the host writes and the editor writes. It lets go of the lock to
 * play, handing each block and the events inside it to a sink. The buffer overload and renderToWav
 * differ only in their sink: one copies into a buffer sized up front, the other streams into a WAV
 * writer inside an atomic file write.
 */
#include "tools/talvora-render/OfflineRenderer.h"
#include "tools/talvora-render/EditorValueWrite.h"
#include "engine/GlissaroAudioProcessor.h"
#include "engine/GlobalSettings.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/persistence/StateSizeLimit.h"
#include "platform/AtomicFileWriter.h"
#include "platform/PlainFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>
#include <new>

namespace talvora
{
namespace
{
/** Sets a process-wide switch for one render and puts the old value back. */
class ScopedSwitch
{
public:
    // exchange stores the new value and returns the old one in one step, so the destructor puts
    // back exactly what was there before this render.
    ScopedSwitch (std::atomic<bool>& s, bool value) : target (s), previous (s.exchange (value)) {}
    ~ScopedSwitch() { target.store (previous); }

private:
    std::atomic<bool>& target;
    const bool previous;
};

// Reads at most maxStateBytes, then hands the bytes to the engine and turns each load answer into
// a one-line error; only the loaded answer returns true.
bool loadState (GlissaroAudioProcessor& processor, const juce::File& file, juce::String& error)
{
    const auto read = readPlainFile (file, maxStateBytes);
    if (! read.has_value())
    {
        error = "cannot read state file " + file.getFullPathName() + " (not a readable file of at most "
              + juce::String ((juce::int64) maxStateBytes) + " bytes)";
        return false;
    }
    const auto& data = *read;

    // The load the processor's state call forwards to (with its size and magic
    // checks), which also answers what it made of the data.
    const auto size = (int) juce::jmin (data.getSize(), (size_t) std::numeric_limits<int>::max());
    const auto result = processor.getEngine().loadStateFromMemory (data.getData(), size);
    const auto name = "--state " + file.getFullPathName() + ": ";
    switch (result)
    {
        case MEngine::StateLoad::loaded:
            return true;
        case MEngine::StateLoad::foreign:
            error = name + "not a Talvora state (" + juce::String ((juce::int64) data.getSize())
                  + " bytes, no state header)";
            return false;
        case MEngine::StateLoad::refused:
            error = name + "a state version this program cannot read ("
                  + juce::String ((int) juce::ByteOrder::littleEndianInt (data.begin() + 4)) + ")";
            return false;
        case MEngine::StateLoad::cutShort:
            error = name + "the state is cut short (the data ends before the sound does)";
            return false;
    }
    // Reached only for a result outside the four handled cases.
    return false;
}

/** Lets go of a held lock for its lifetime and takes it again at the end. */
class Unlocked
{
public:
    // Expects a lock that is held on entry. The lock is taken again when the enclosing scope ends
    // by any path, an early return included.
    explicit Unlocked (std::unique_lock<std::mutex>& l) : lock (l) { lock.unlock(); }
    ~Unlocked() { lock.lock(); }

private:
    std::unique_lock<std::mutex>& lock;
};

/** A host write: only to a slot the host may move; otherwise one line that
    says why and which editor value to set instead. */
bool writeHostValue (MEngine& engine, const RenderParam& param, juce::String& error)
{
    // Only a slot the engine reports as automatable is written; otherwise the error tells a free
    // slot from a named one.
    if (engine.isParameterAutomatable (param.index))
    {
        engine.setParameter (param.index, param.value);
        return true;
    }

    const auto prefix = "--param " + juce::String (param.index) + ": slot " + juce::String (param.index);
    const auto& slot = engine.getSlot (param.index);
    if (slot.isFree())
    {
        error = prefix + " is free; it sets nothing";
        return false;
    }

    // A slot flagged automatable that the engine still refuses is reported as blocked by "Full
    // Automation"; the hint points to --value with the slot's parameterId.
    const auto why = slot.automatable ? " is not automatable while \"Full Automation\" is off"
                                      : " is never automatable";
    error = prefix + " \"" + slot.name + "\"" + why + "; use --value " + juce::String (slot.parameterId) + "=VALUE";
    return false;
}
}

// A function-local static, made once on the first call and shared by every render in the process.
std::mutex& OfflineRenderer::processWideStateLock()
{
    static std::mutex lock;
    return lock;
}

bool OfflineRenderer::collectMidi (const RenderOptions& options, juce::MidiMessageSequence& sequence,
                                   juce::String& error)
{
    // A default File means no --midi was given, and only the notes and controller moves are used.
    if (options.midiFile != juce::File())
    {
        const auto cannotRead = "cannot read MIDI file " + options.midiFile.getFullPathName();
        const auto read = readPlainFile (options.midiFile, maxMidiFileBytes);
        if (! read.has_value())
        {
            error = cannotRead + " (not a readable file of at most " + juce::String ((juce::int64) maxMidiFileBytes)
                  + " bytes)";
            return false;
        }
        // false: the stream reads the block in place instead of copying it; the block lives until
        // the end of this scope.
        juce::MemoryInputStream in (*read, false);
        juce::MidiFile file;
        if (! file.readFrom (in))
        {
            error = cannotRead + " (not a MIDI file)";
            return false;
        }
        // After this the tracks' timestamps are in seconds, the same unit as the notes and
        // controller moves added below.
        file.convertTimestampTicksToSeconds();
        for (int t = 0; t < file.getNumTracks(); ++t)
            sequence.addSequence (*file.getTrack (t), 0.0);
    }

    for (const auto& note : options.notes)
    {
        // Each note becomes a note-on and a velocity-0 note-off on channel 1; e.g. 60:1.5:0.5:100
        // gives an on at 1.5 s and an off at 2.0 s.
        sequence.addEvent (juce::MidiMessage::noteOn (1, note.key, (juce::uint8) note.velocity).withTimeStamp (note.start));
        sequence.addEvent (juce::MidiMessage::noteOff (1, note.key, (juce::uint8) 0).withTimeStamp (note.start + note.length));
    }

    for (const auto& move : options.controllers)
        sequence.addEvent (juce::MidiMessage::controllerEvent (1, move.controller, move.value).withTimeStamp (move.time));

    // A file's tempo map can put an event at a time that is no number (a
    // tempo of 0); such an event has no place in the render.
    for (int i = sequence.getNumEvents(); --i >= 0;)
        if (! std::isfinite (sequence.getEventTime (i)))
            sequence.deleteEvent (i, false);

    // render walks the events once in order and stops at the first one beyond the current block,
    // so the sequence must be sorted by time.
    sequence.sort();
    return true;
}

bool OfflineRenderer::render (const RenderOptions& options, const BlockSink& sink, juce::String& error,
                              const BeforePlaying& beforePlaying)
{
    // The MIDI is collected before the lock is taken, so file reading does not hold up renders on
    // other threads.
    juce::MidiMessageSequence sequence;
    if (! collectMidi (options, sequence, error))
        return false;

    // Held while the processor is made, set up and deleted: see processWideStateLock.
    std::unique_lock<std::mutex> shared (processWideStateLock());
    // Declared before the processor: the engine's shut-down sees them.
    ScopedSwitch testTone (GlobalSettings::testTone, options.testTone);
    ScopedSwitch saving (GlobalSettings::saveSettingsFile, false);

    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    // With random blocks the processor is prepared for the largest block that can come, since no
    // block exceeds it.
    const int maxBlock = options.randomBlocks ? options.maxRandomBlock : options.blockSize;
    processor.setRateAndBufferSizeDetails (options.sampleRate, maxBlock);
    processor.setNonRealtime (true);
    processor.prepareToPlay (options.sampleRate, maxBlock);

    // The state is loaded after prepare and before the host writes, so the writes below land on
    // top of the loaded state.
    if (options.stateFile != juce::File() && ! loadState (processor, options.stateFile, error))
        return false;

    for (const auto& p : options.params)
        if (! writeHostValue (engine, p, error))
            return false;

    for (const auto& v : options.values)
        writeEditorValue (engine, v.id, v.value);

    {
        // Playing runs without the lock so that other threads can make and delete their processors
        // meanwhile. Any early return from this scope takes the lock again before the processor is
        // deleted at the end of the function.
        const Unlocked playing (shared);
        if (beforePlaying)
            beforePlaying (processor);

        if (options.waitClouds && ! waitForClouds (engine, error))
            return false;

        const auto totalSamples = getRenderLength (options);
        juce::AudioBuffer<float> block (2, maxBlock);
        juce::MidiBuffer midi;
        juce::Random random (options.seed);
        int nextEvent = 0;

        // Positions in 64 bits; events at or past the end are never reached.
        for (juce::int64 position = 0; position < totalSamples;)
        {
            // nextInt (max) yields 0..max-1, so random sizes run from 1 to maxRandomBlock.
            int n = options.randomBlocks ? 1 + random.nextInt (options.maxRandomBlock) : options.blockSize;
            // The last block is cut to what is left: 44100 samples in 512-sample blocks give 86
            // full blocks (44032 samples) and a final block of 68.
            n = (int) juce::jmin ((juce::int64) n, totalSamples - position);

            midi.clear();
            while (nextEvent < sequence.getNumEvents())
            {
                const auto& message = sequence.getEventPointer (nextEvent)->message;
                // Seconds become a rounded sample position: at 44100 Hz an event at 0.0101 s lands
                // on 445.41, so on sample 445.
                const double at = std::round (message.getTimeStamp() * options.sampleRate);
                // An event at or past this block's end stays in the sequence for a later block.
                if (at >= (double) (position + n))
                    break;
                // The offset is relative to the block start, and a rounded time before it is
                // clamped to 0.
                midi.addEvent (message, (int) juce::jmax (0.0, at - (double) position));
                ++nextEvent;
            }

            // With avoidReallocating set, the buffer keeps the room it was made with for maxBlock;
            // n never exceeds maxBlock.
            block.setSize (2, n, false, false, true);
            block.clear();
            processor.processBlock (block, midi);
            if (! sink (block))
            {
                // An error set by the sink itself is kept; only a silent refusal gets this generic
                // line.
                if (error.isEmpty())
                    error = "the rendered audio could not be stored";
                return false;
            }
            position += n;
        }
    }

    processor.releaseResources();
    return true;
}

bool OfflineRenderer::render (const RenderOptions& options, juce::AudioBuffer<float>& result, juce::String& error,
                              const BeforePlaying& beforePlaying)
{
    try
    {
        // The whole render is allocated up front, clamped to the int range; a failed allocation
        // becomes an error line instead of an exception.
        result.setSize (2, (int) juce::jmin (getRenderLength (options), (juce::int64) std::numeric_limits<int>::max()));
    }
    catch (const std::bad_alloc&)
    {
        error = "not enough memory for " + juce::String (options.seconds) + " s of audio";
        return false;
    }

    int written = 0;
    return render (options, [&] (const juce::AudioBuffer<float>& block)
    {
        const int n = block.getNumSamples();
        // A block that would run past the buffer's end makes the sink return false, which stops
        // the render.
        if (n > result.getNumSamples() - written)
            return false;
        for (int ch = 0; ch < 2; ++ch)
            result.copyFrom (ch, written, block, ch, 0, n);
        written += n;
        return true;
    }, error, beforePlaying);
}

bool OfflineRenderer::waitForClouds (MEngine& engine, juce::String& error, int timeoutMs)
{
    // No message loop runs here, so the work left for the message thread is run by hand before the
    // full re-render is requested.
    engine.runDeferredWork();
    engine.requestStampedFullRender (true);

    const auto start = juce::Time::getMillisecondCounter();
    while (! engine.getPool().isSettled())
    {
        // The millisecond counter is unsigned 32-bit, so the subtraction gives the right elapsed
        // time even across its wrap-around.
        if (juce::Time::getMillisecondCounter() - start > (juce::uint32) timeoutMs)
        {
            error = "the delay clouds did not finish rendering";
            return false;
        }
        juce::Thread::sleep (5);
    }
    return true;
}

namespace
{
/** The WAV writer owns the stream it is given: this one forwards to ours. */
struct ForwardingStream : juce::OutputStream
{
    // The WAV writer deletes the stream it is given; this wrapper is what it deletes, so the
    // stream of the atomic write stays owned by its writer.
    explicit ForwardingStream (juce::OutputStream& t) : target (t) {}
    void flush() override { target.flush(); }
    bool setPosition (juce::int64 p) override { return target.setPosition (p); }
    juce::int64 getPosition() override { return target.getPosition(); }
    bool write (const void* d, size_t n) override { return target.write (d, n); }
    juce::OutputStream& target;
};

// 32 bits gives float samples; the defaults make the stereo float format used by renderToWav.
std::unique_ptr<juce::AudioFormatWriter> createWavWriter (juce::OutputStream& out, double sampleRate,
                                                          int numChannels = 2, int bitsPerSample = 32)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatWriter> (
        wav.createWriterFor (new ForwardingStream (out), sampleRate, (unsigned int) numChannels, bitsPerSample, {}, 0));
}
}

bool OfflineRenderer::renderToWav (const RenderOptions& options, juce::String& error)
{
    // Kept apart from the result of the file write, so the error below can tell a failed render
    // from a failed write.
    bool rendered = false;
    const bool ok = writeFileAtomically (options.output, [&] (juce::OutputStream& out)
    {
        auto writer = createWavWriter (out, options.sampleRate);
        if (writer == nullptr)
            return false;
        rendered = render (options, [&] (const juce::AudioBuffer<float>& block)
        {
            return writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
        }, error);
        // The writer completes the header when it is deleted.
        writer.reset();
        return rendered;
    });

    // The error is replaced only when the render succeeded, so the write failed, or when no
    // message was set; a render's own error is kept.
    if (! ok && (rendered || error.isEmpty()))
        error = "cannot write " + options.output.getFullPathName();
    return ok;
}

bool OfflineRenderer::writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                                juce::String& error, int bitsPerSample)
{
    const bool ok = writeFileAtomically (file, [&] (juce::OutputStream& out)
    {
        auto writer = createWavWriter (out, sampleRate, audio.getNumChannels(), bitsPerSample);
        // False on either a writer that could not be made or a failed sample write, and the atomic
        // write then gives up.
        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            return false;
        return true;
    });

    if (! ok)
        error = "cannot write " + file.getFullPathName();
    return ok;
}
}
