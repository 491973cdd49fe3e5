/*
 * Writes and reads the state stream's primitives: the writer passes each value to a JUCE output
 * stream, while the reader decodes by hand from a byte block with bounds checks, setting the
 * cut-short flag. A header is the magic followed by the version, both int32.
 */
#include "engine/persistence/StateStream.h"

#include <cmath>
#include <cstring>

namespace talvora
{
void StateStream::Writer::writeInt (int value) { stream.writeInt (value); }

void StateStream::Writer::writeFloat (float value) { stream.writeFloat (value); }

void StateStream::Writer::writeBool (bool value) { stream.writeByte (value ? 1 : 0); }

void StateStream::Writer::writeString (const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    stream.write (utf8.getAddress(), utf8.sizeInBytes()); // includes the 0 byte
}

void StateStream::Writer::writeHeader (int version)
{
    writeInt ((int) magic);
    writeInt (version);
}

//==============================================================================
int StateStream::Reader::readInt() noexcept
{
    if (getNumBytesRemaining() < 4)
    {
        cutShort = true;
        position = numBytes;
        return 0;
    }
    const auto* p = bytes + position;
    position += 4;
    // Built byte by byte, so the value is little-endian on any host; bytes 01 00 00 00 give 1.
    return (int) ((std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8)
                  | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24));
}

float StateStream::Reader::readFloat() noexcept
{
    // A cut read gives 0 bits, which is 0.0f.
    const auto bits = (std::uint32_t) readInt();
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

bool StateStream::Reader::readBool() noexcept
{
    if (! expectMore())
        return false;
    return bytes[position++] != 0;
}

juce::String StateStream::Reader::readString()
{
    if (! expectMore())
        return {};
    const auto* start = bytes + position;
    const auto* end = static_cast<const std::uint8_t*> (std::memchr (start, 0, getNumBytesRemaining()));
    const size_t length = end != nullptr ? (size_t) (end - start) : getNumBytesRemaining();
    cutShort = cutShort || end == nullptr;
    // For bytes 'a','b',0 the length is 2 and the position advances 3, past the 0 byte; with no 0
    // byte the rest of the block is taken.
    position += length + (end != nullptr ? 1 : 0);
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (start), (int) length);
}

float StateStream::Reader::readFloatOr (float current) noexcept
{
    const float value = readFloat();
    // A cut read gives a finite 0.0, which still replaces current.
    return std::isfinite (value) ? value : current;
}

bool StateStream::Reader::readVersion (int& version) noexcept
{
    version = readInt();
    // A cut stream reads 0 here and passes the check.
    return version >= 0 && version <= currentVersion;
}

bool StateStream::Reader::readHeader (int& version) noexcept
{
    // Zeroed first, so a wrong magic leaves version at 0.
    version = 0;
    if ((std::uint32_t) readInt() != magic)
        return false;
    return readVersion (version);
}
}
