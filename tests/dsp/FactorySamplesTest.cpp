/*
 * Tests FactorySamples, which loads a folder's audio files once, in name order ignoring case,
 * leaving out hidden files, subfolders, unreadable files and files whose headers or chunks claim
 * more data than they hold or use sample widths the reader cannot convert. DiracSource is tested
 * on top of it: bound to a loaded set on restart, it plays the first sample once at double level,
 * block by block. Test files are written into a TempFolder either with the framework's WAV and
 * AIFF writers or byte by byte.
 */
#include "engine/dsp/DiracSource.h"
#include "engine/dsp/FactorySamples.h"
#include "support/SignalAnalysis.h"
#include "support/TempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace talvora;
using namespace talvora::test;

namespace
{
/** Writes a mono 16-bit WAV whose every sample is `level`. */
void writeWav (const juce::File& file, int length, float level, int channels = 1)
{
    // Channel c is filled with level · (c + 1), so a stereo file's second channel is twice its
    // first.
    juce::AudioBuffer<float> buffer (channels, length);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), level * (float) (c + 1), length);

    // createOutputStream appends to an existing file, so any old one is removed first.
    file.deleteFile();
    file.getParentDirectory().createDirectory();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    ASSERT_NE (stream, nullptr);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, (unsigned int) channels, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    // On success the writer owns the stream, so the unique_ptr lets go of it; the writer finishes
    // the file when it is destroyed at the end of the function.
    stream.release();
    writer->writeFromAudioSampleBuffer (buffer, 0, length);
}
}

TEST (FactorySamples, ReadsAudioFilesInNameOrderIgnoringCase)
{
    TempFolder temp;
    writeWav (temp.folder.getChildFile ("beta.wav"), 300, 0.25f);
    writeWav (temp.folder.getChildFile ("Gamma.WAV"), 200, 0.5f, 2);   // upper-case extension
    writeWav (temp.folder.getChildFile ("alpha.wav"), 100, 0.125f);
    writeWav (temp.folder.getChildFile (".hidden.wav"), 50, 1.0f);
    writeWav (temp.folder.getChildFile ("sub/inner.wav"), 50, 1.0f);
    temp.write ("broken.wav", "not really a wave file");
    temp.write ("notes.txt", "hello");
    temp.endlessFiles ("pipe.wav", "zero.wav");   // neither is opened

    FactorySamples samples;
    EXPECT_FALSE (samples.isLoaded());
    EXPECT_EQ (samples.size(), 0);

    // Index 0 of the expected list is alpha, then beta, then Gamma: sorting ignores case.
    samples.loadOnce (temp.folder);
    ASSERT_TRUE (samples.isLoaded());
    ASSERT_EQ (samples.size(), 3);

    const struct { int length; int channels; float level; } expected[] = { { 100, 1, 0.125f }, { 300, 1, 0.25f }, { 200, 2, 0.5f } };
    for (int i = 0; i < 3; ++i)
    {
        const auto* sample = samples.get (i);
        ASSERT_NE (sample, nullptr);
        EXPECT_EQ (sample->getNumSamples(), expected[i].length) << i;
        EXPECT_EQ (sample->getNumChannels(), expected[i].channels) << i;
        // 16-bit samples hold the written level to within 1e-4.
        EXPECT_NEAR (sample->getSample (0, 10), expected[i].level, 1e-4f) << i;
    }
    // Gamma's second channel holds 2 · 0.5 = 1.
    EXPECT_NEAR (samples.get (2)->getSample (1, 10), 1.0f, 1e-4f);
    // Indexes outside 0..size-1 give nullptr.
    EXPECT_EQ (samples.get (3), nullptr);
    EXPECT_EQ (samples.get (-1), nullptr);

    // loaded once: later folders are never read
    writeWav (temp.folder.getChildFile ("aardvark.wav"), 100, 0.9f);
    samples.loadOnce (temp.folder);
    EXPECT_EQ (samples.size(), 3);
}

namespace
{
/** A WAV file of a bare header (PCM or extensible format chunk, data chunk)
    and `payload` bytes of audio, whatever the header claims. */
void writeWavHeader (const juce::File& file, int channels, int bits, uint32_t claimedDataBytes, int payload = 16,
                     bool extensible = false)
{
    // MemoryOutputStream writes integers little-endian, as RIFF needs.
    juce::MemoryOutputStream out;
    // Bytes per frame, e.g. 2 channels · 16 bits / 8 = 4.
    const auto blockAlign = (uint32_t) (channels * bits / 8);
    const int formatBytes = extensible ? 40 : 16;
    out.write ("RIFF", 4);
    // The RIFF size counts "WAVE" (4), the format chunk (8 + formatBytes) and the data chunk
    // header (8) plus the payload: 20 + formatBytes + payload.
    out.writeInt (20 + formatBytes + payload);
    out.write ("WAVEfmt ", 8);
    out.writeInt (formatBytes);
    // Format tag 1 is plain PCM, 0xfffe is WAVE_FORMAT_EXTENSIBLE.
    out.writeShort (extensible ? (short) (uint16_t) 0xfffe : (short) 1);
    out.writeShort ((short) channels);
    out.writeInt (44100);
    // Byte rate: sample rate times bytes per frame.
    out.writeInt ((int) (44100u * blockAlign));
    out.writeShort ((short) (uint16_t) blockAlign);
    out.writeShort ((short) bits);
    if (extensible)
    {
        out.writeShort (22);           // size of the extension
        out.writeShort ((short) bits); // valid bits
        out.writeInt (0);              // no speaker positions
        // The extensible chunk's 16-byte sub-format identifier.
        const uint8_t pcm[16] = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
        out.write (pcm, sizeof (pcm));
    }
    out.write ("data", 4);
    // The claimed data size is written as given, independent of the bytes that follow.
    out.writeInt ((int) claimedDataBytes);
    for (int i = 0; i < payload; ++i)
        out.writeByte (0);
    ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
}
}

TEST (FactorySamples, HeadersClaimingMoreThanTheFileHoldsAreSkipped)
{
    // A file is kept only if its header describes data it really holds in a form the loader
    // accepts. The last case is 8-bit mono, so bytes equal samples: it holds maxLength + 1 samples
    // and is dropped for length, not for a false claim.
    const struct { const char* name; int channels, bits; uint32_t claimed; int payload; bool kept; bool extensible = false; } cases[] = {
        { "fits.wav", 2, 16, 16, 16, true },
        { "extensible stereo.wav", 2, 16, 16, 16, true, true },
        { "extensible with 300 channels.wav", 300, 16, 16, 16, false, true },
        { "huge length.wav", 2, 16, 0xfffffff0u, 16, false },
        { "half a gigabyte.wav", 1, 16, 512u << 20, 16, false },
        { "more than it holds.wav", 1, 16, 64, 16, false },
        { "no channels.wav", 0, 16, 16, 16, false },
        { "65535 channels.wav", 65535, 16, 0xfffffff0u, 16, false },
        { "no bits.wav", 2, 0, 16, 16, false },
        { "over a minute at 192 kHz.wav", 1, 8, (uint32_t) FactorySamples::maxLength + 1, (int) FactorySamples::maxLength + 1, false },
    };

    for (const auto& c : cases)
    {
        // Each case gets its own folder and loader, and the trace names the failing case.
        SCOPED_TRACE (c.name);
        TempFolder temp;
        writeWavHeader (temp.folder.getChildFile (c.name), c.channels, c.bits, c.claimed, c.payload, c.extensible);
        FactorySamples samples;
        samples.loadOnce (temp.folder);
        EXPECT_EQ (samples.size(), c.kept ? 1 : 0);
    }
}

namespace
{
/** A sound 100-sample mono file written by the framework's own WAV or AIFF
    writer, then one more chunk appended: `type`, claiming `claimed` bytes,
    followed by `payload` bytes (no pad byte). */
void writeWithExtraChunk (const juce::File& file, bool aiff, const char* type, uint32_t claimed, int payload)
{
    // Writes a silent 100-sample mono file into memory.
    juce::MemoryBlock bytes;
    {
        juce::AudioBuffer<float> buffer (1, 100);
        buffer.clear();
        // The writer takes ownership of this stream; leaving the inner scope destroys both and
        // completes the file in bytes.
        auto* out = new juce::MemoryOutputStream (bytes, false);
        std::unique_ptr<juce::AudioFormat> format;
        if (aiff)
            format = std::make_unique<juce::AiffAudioFormat>();
        else
            format = std::make_unique<juce::WavAudioFormat>();
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (out, 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (buffer, 0, 100);
    }

    // Writes a 32-bit field into the block, big-endian for AIFF and little-endian for WAV.
    const auto put32 = [aiff] (juce::MemoryBlock& block, size_t offset, uint32_t value)
    {
        auto* p = static_cast<uint8_t*> (block.getData()) + offset;
        for (int i = 0; i < 4; ++i)
            p[i] = (uint8_t) (value >> (aiff ? 24 - 8 * i : 8 * i));
    };
    // The new chunk starts where the framework's file ended.
    const auto end = bytes.getSize();
    bytes.append (type, 4);
    // The type already appended is kept, and setSize adds the 4-byte size field and the payload,
    // zero-filled.
    bytes.setSize (end + 8 + (size_t) payload, true);
    put32 (bytes, end + 4, claimed);
    // Offset 4 is the outer RIFF or FORM size field, which excludes its own 8-byte header.
    put32 (bytes, 4, (uint32_t) bytes.getSize() - 8); // the outer chunk holds the new one
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}
}

TEST (FactorySamples, MetadataChunksClaimingMoreThanTheFileHoldsAreSkipped)
{
    // The framework's readers allocate (and walk) a metadata chunk's claimed
    // length before reading it: a few bytes could cost gigabytes and minutes.
    const struct { const char* name; bool aiff; const char* type; uint32_t claimed; int payload; bool kept; } cases[] = {
        { "sampler chunk that fits.wav", false, "smpl", 60, 60, true },
        { "odd chunk without its pad byte.wav", false, "junk", 3, 3, true },
        { "sampler chunk of 3.7 GB.wav", false, "smpl", 0xe0e8e8e8u, 60, false },
        { "sampler chunk one byte too long.wav", false, "smpl", 61, 60, false },
        { "cue chunk of a gigabyte.wav", false, "cue ", 1u << 30, 16, false },
        { "broadcast chunk of 2 GB.wav", false, "bext", 0x80000000u, 16, false },
        { "instrument chunk that fits.aiff", true, "INST", 20, 20, true },
        { "instrument chunk of 3.7 GB.aiff", true, "INST", 0xe0e8e8e8u, 20, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder temp;
        writeWithExtraChunk (temp.folder.getChildFile (c.name), c.aiff, c.type, c.claimed, c.payload);
        FactorySamples samples;
        samples.loadOnce (temp.folder);
        ASSERT_EQ (samples.size(), c.kept ? 1 : 0);
        // A kept file must still have its 100 samples.
        if (c.kept)
        {
            EXPECT_EQ (samples.get (0)->getNumSamples(), 100);
        }
    }
}

TEST (FactorySamples, AiffOfSampleWidthsTheReaderCannotConvertIsSkipped)
{
    // One channel of 3-bit samples makes the reader's frame zero bytes wide,
    // and reading divides by that width (a crash, not an error). One of
    // 65532-bit samples makes a frame wider than the reader's buffer, and
    // reading never ends.
    const struct { const char* name; uint8_t bitsHigh, bitsLow; } cases[] = {
        { "three bits.aiff", 0, 3 },
        { "65532 bits.aiff", 0xff, 0xfc },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A bare AIFF of a FORM header and a COMM chunk; only the sample-size field changes
        // between cases.
        const uint8_t bytes[] = { 'F', 'O', 'R', 'M', 0, 0, 0, 0x3e, 'A', 'I', 'F', 'F', 'C', 'O', 'M', 'M', 0, 0, 0, 0x12,
                                  0, 1, 0, 0, 0x0a, 0xf8, c.bitsHigh, c.bitsLow, 0x40, 0x0e, 0xac, 0x44, 0x5d, 0, 0, 0xd9, 0, 0, 0 };
        TempFolder temp;
        ASSERT_TRUE (temp.folder.getChildFile (c.name).replaceWithData (bytes, sizeof (bytes)));
        FactorySamples samples;
        samples.loadOnce (temp.folder);
        EXPECT_EQ (samples.size(), 0);
    }
}

TEST (FactorySamples, MissingFolderLoadsNothingOnce)
{
    TempFolder temp;
    FactorySamples samples;
    // A folder that doesn't exist still marks the set loaded, with no samples.
    samples.loadOnce (temp.folder.getChildFile ("nowhere"));
    EXPECT_TRUE (samples.isLoaded());
    EXPECT_EQ (samples.size(), 0);

    DiracSource dirac;
    dirac.setSamples (&samples);
    dirac.restart();
    float out[64];
    // The buffer is prefilled with 1 so a silent result shows render wrote zeros.
    std::fill (out, out + 64, 1.0f);
    dirac.render (out);
    EXPECT_EQ (peak (out, 64), 0.0);
}

TEST (DiracSource, PlaysTheFirstSampleOnceAtDoubleLevel)
{
    TempFolder temp;
    writeWav (temp.folder.getChildFile ("first.wav"), 1000, 0.25f);
    writeWav (temp.folder.getChildFile ("second.wav"), 5000, 0.5f);

    FactorySamples samples;
    DiracSource dirac;
    dirac.setSamples (&samples);

    // Restarting before the samples load leaves the source unbound; it binds only on a restart
    // after loading.
    dirac.restart();   // not loaded yet: stays unbound and silent
    float out[64];
    std::fill (out, out + 64, 1.0f);
    dirac.render (out);
    EXPECT_EQ (peak (out, 64), 0.0);

    samples.loadOnce (temp.folder);
    dirac.restart();

    // 1000 samples: 15 blocks (960 samples) play, the rest never does
    for (int block = 0; block < 15; ++block)
    {
        dirac.render (out);
        EXPECT_NEAR (out[0], 0.5f, 1e-4f) << block;
        EXPECT_NEAR (out[63], 0.5f, 1e-4f) << block;
    }
    // After the sample ends the source renders silence.
    for (int block = 0; block < 3; ++block)
    {
        dirac.render (out);
        EXPECT_EQ (peak (out, 64), 0.0) << block;
    }

    // restart plays it again from the start; a copy carries binding and position
    dirac.restart();
    dirac.render (out);
    // The copy continues from sample 64 of the same sample.
    DiracSource copy = dirac;
    EXPECT_EQ (copy.getPosition(), 64);
    copy.render (out);
    EXPECT_NEAR (out[5], 0.5f, 1e-4f);
}
