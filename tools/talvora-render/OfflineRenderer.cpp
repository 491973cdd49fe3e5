#include "tools/talvora-render/OfflineRenderer.h"
#include "engine/GlissaroAudioProcessor.h"
#include "engine/GlobalSettings.h"
#include "engine/MTalvoraPool.h"
#include "platform/AtomicFileWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace talvora
{
namespace
{
bool collectMidi (const RenderOptions& options, juce::MidiMessageSequence& sequence, juce::String& error)
{
    if (options.midiFile != juce::File())
    {
        juce::FileInputStream in (options.midiFile);
        juce::MidiFile file;
        if (! in.openedOk() || ! file.readFrom (in))
        {
            error = "cannot read MIDI file " + options.midiFile.getFullPathName();
            return false;
        }
        file.convertTimestampTicksToSeconds();
        for (int t = 0; t < file.getNumTracks(); ++t)
            sequence.addSequence (*file.getTrack (t), 0.0);
    }

    for (const auto& note : options.notes)
    {
        sequence.addEvent (juce::MidiMessage::noteOn (1, note.key, (juce::uint8) note.velocity).withTimeStamp (note.start));
        sequence.addEvent (juce::MidiMessage::noteOff (1, note.key, (juce::uint8) 0).withTimeStamp (note.start + note.length));
    }

    sequence.sort();
    return true;
}
}

bool OfflineRenderer::render (const RenderOptions& options, juce::AudioBuffer<float>& result, juce::String& error,
                              const std::function<void (GlissaroAudioProcessor&)>& beforePlaying)
{
    juce::MidiMessageSequence sequence;
    if (! collectMidi (options, sequence, error))
        return false;

    const bool previousTestTone = GlobalSettings::testTone.load();
    GlobalSettings::testTone.store (options.testTone);

    GlissaroAudioProcessor processor;
    const int maxBlock = options.randomBlocks ? options.maxRandomBlock : options.blockSize;
    processor.setRateAndBufferSizeDetails (options.sampleRate, maxBlock);
    processor.setNonRealtime (true);
    processor.prepareToPlay (options.sampleRate, maxBlock);

    if (options.stateFile != juce::File())
    {
        juce::MemoryBlock data;
        if (! options.stateFile.loadFileAsData (data))
        {
            error = "cannot read state file " + options.stateFile.getFullPathName();
            GlobalSettings::testTone.store (previousTestTone);
            return false;
        }
        processor.setStateInformation (data.getData(), (int) data.getSize());
    }

    auto& parameters = processor.getParameters();
    for (const auto& p : options.params)
        parameters[p.index]->setValue (p.value);

    if (beforePlaying)
        beforePlaying (processor);

    if (options.waitClouds && ! waitForClouds (processor.getEngine(), error))
    {
        GlobalSettings::testTone.store (previousTestTone);
        return false;
    }

    const auto totalSamples = (int) std::llround (options.seconds * options.sampleRate);
    result.setSize (2, totalSamples);
    result.clear();

    juce::AudioBuffer<float> block (2, maxBlock);
    juce::MidiBuffer midi;
    juce::Random random (options.seed);
    int nextEvent = 0;

    for (int position = 0; position < totalSamples;)
    {
        int n = options.randomBlocks ? 1 + random.nextInt (options.maxRandomBlock) : options.blockSize;
        n = juce::jmin (n, totalSamples - position);

        midi.clear();
        while (nextEvent < sequence.getNumEvents())
        {
            const auto& message = sequence.getEventPointer (nextEvent)->message;
            const auto sample = (int) std::llround (message.getTimeStamp() * options.sampleRate);
            if (sample >= position + n)
                break;
            midi.addEvent (message, juce::jmax (0, sample - position));
            ++nextEvent;
        }

        block.setSize (2, n, false, false, true);
        block.clear();
        processor.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            result.copyFrom (ch, position, block, ch, 0, n);
        position += n;
    }

    processor.releaseResources();
    GlobalSettings::testTone.store (previousTestTone);
    return true;
}

bool OfflineRenderer::waitForClouds (MEngine& engine, juce::String& error, int timeoutMs)
{
    engine.runDeferredWork();
    engine.requestStampedFullRender (true);

    const auto start = juce::Time::getMillisecondCounter();
    while (! engine.getPool().isSettled())
    {
        if (juce::Time::getMillisecondCounter() - start > (juce::uint32) timeoutMs)
        {
            error = "the delay clouds did not finish rendering";
            return false;
        }
        juce::Thread::sleep (5);
    }
    return true;
}

bool OfflineRenderer::writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                                juce::String& error)
{
    const bool ok = writeFileAtomically (file, [&] (juce::OutputStream& out)
    {
        juce::WavAudioFormat wav;
        // The writer owns the stream it is given; hand it a forwarding stream.
        struct Forward : juce::OutputStream
        {
            explicit Forward (juce::OutputStream& t) : target (t) {}
            void flush() override { target.flush(); }
            bool setPosition (juce::int64 p) override { return target.setPosition (p); }
            juce::int64 getPosition() override { return target.getPosition(); }
            bool write (const void* d, size_t n) override { return target.write (d, n); }
            juce::OutputStream& target;
        };
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new Forward (out), sampleRate, 2, 32, {}, 0));
        if (writer == nullptr)
            return false;
        return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    });

    if (! ok)
        error = "cannot write " + file.getFullPathName();
    return ok;
}
}
