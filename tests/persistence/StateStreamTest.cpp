/*
 * Tests StateStream's writer and reader: the byte layout of a header and each item type, the
 * refusal of foreign or newer headers, reads past the end that give zero values and leave the
 * reader exhausted, and guarded float reads that keep a fallback value.
 */
#include "engine/persistence/StateStream.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace talvora
{
namespace
{
juce::MemoryBlock sample()
{
    juce::MemoryOutputStream out;
    StateStream::Writer writer (out);
    writer.writeHeader();
    writer.writeString (juce::String::fromUTF8 ("Pad \xc3\xa9"));
    writer.writeInt (-7);
    writer.writeFloat (1.5f);
    writer.writeBool (true);
    writer.writeString ("");
    return out.getMemoryBlock();
}
}

TEST (StateStreamTest, WritesLittleEndianItemsAndReadsThemBack)
{
    const auto block = sample();
    const auto* b = static_cast<const std::uint8_t*> (block.getData());
    // Sizes: 4 bytes of magic, 4 of version, "Pad é" as 6 UTF-8 bytes plus a terminating zero (7),
    // an int32 (4), a float (4), a bool (1), and an empty string that is only its terminator (1).
    ASSERT_EQ (block.getSize(), 4u + 4 + 7 + 4 + 4 + 1 + 1);
    EXPECT_EQ (b[0], 0x2c);
    EXPECT_EQ (b[1], 0x9e);
    EXPECT_EQ (b[2], 0xb4);
    EXPECT_EQ (b[3], 0xf2);
    // The low byte of the version comes right after the magic, so the current version is 29.
    EXPECT_EQ (b[4], 29);

    StateStream::Reader reader (block.getData(), block.getSize());
    int version = 0;
    ASSERT_TRUE (reader.readHeader (version));
    EXPECT_EQ (version, 29);
    EXPECT_EQ (reader.readString(), juce::String::fromUTF8 ("Pad \xc3\xa9"));
    EXPECT_EQ (reader.readInt(), -7);
    EXPECT_EQ (reader.readFloat(), 1.5f);
    EXPECT_TRUE (reader.readBool());
    EXPECT_EQ (reader.readString(), "");
    EXPECT_TRUE (reader.isExhausted());
}

TEST (StateStreamTest, RefusesForeignAndNewerStreams)
{
    // Older versions are accepted and version 30 is refused. The last value has the header's magic
    // bytes in reverse order when JUCE writes it little-endian, and it is refused.
    for (const auto& [magic, version, accepted] : std::vector<std::tuple<std::uint32_t, int, bool>> {
             { StateStream::magic, 29, true }, { StateStream::magic, 1, true },
             { StateStream::magic, 30, false }, { 0x2c9eb4f2u, 29, false } })
    {
        juce::MemoryOutputStream out;
        out.writeInt ((int) magic);
        out.writeInt (version);
        StateStream::Reader reader (out.getData(), out.getDataSize());
        int read = -1;
        EXPECT_EQ (reader.readHeader (read), accepted) << version;
    }
}

TEST (StateStreamTest, ReadingPastTheEndGivesZerosAtEveryCut)
{
    const auto block = sample();
    // The full item sequence is read from every prefix of the sample, including an empty one and
    // the whole block. Afterwards the reader must be exhausted, and each further read gives zero,
    // false or "".
    for (size_t cut = 0; cut <= block.getSize(); ++cut)
    {
        StateStream::Reader reader (block.getData(), cut);
        int version = 0;
        reader.readHeader (version);
        reader.readString();
        reader.readInt();
        reader.readFloat();
        reader.readBool();
        reader.readString();
        EXPECT_TRUE (reader.isExhausted()) << cut;
        EXPECT_EQ (reader.readInt(), 0);
        EXPECT_EQ (reader.readFloat(), 0.0f);
        EXPECT_FALSE (reader.readBool());
        EXPECT_EQ (reader.readString(), "");
    }

    // A cut inside an int32 swallows the bytes that are left.
    const std::uint8_t three[] = { 1, 2, 3 };
    StateStream::Reader reader (three, sizeof (three));
    EXPECT_EQ (reader.readInt(), 0);
    EXPECT_TRUE (reader.isExhausted());

    // A null buffer with a nonzero size is read as empty.
    StateStream::Reader empty (nullptr, 10);
    EXPECT_EQ (empty.readString(), "");
    EXPECT_TRUE (empty.isExhausted());
}

TEST (StateStreamTest, GuardedReadsKeepCurrentValues)
{
    juce::MemoryOutputStream out;
    StateStream::Writer writer (out);
    writer.writeFloat (std::numeric_limits<float>::quiet_NaN());
    writer.writeFloat (std::numeric_limits<float>::infinity());
    writer.writeFloat (-2.0f);
    StateStream::Reader reader (out.getData(), out.getDataSize());
    // NaN and infinity are each replaced by the fallback, while a finite value, even a negative
    // one, is returned as it is.
    EXPECT_EQ (reader.readFloatOr (7.0f), 7.0f);
    EXPECT_EQ (reader.readFloatOr (7.0f), 7.0f);
    EXPECT_EQ (reader.readFloatOr (7.0f), -2.0f);
}
}
