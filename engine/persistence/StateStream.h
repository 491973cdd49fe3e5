#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>

namespace talvora
{
/** The primitives of the state stream, the one binary record of a whole sound
    (host state and preset files): little-endian int32 and float, one-byte
    bools, zero-terminated UTF-8 strings, no alignment.

    The reader works on a block of bytes and never reads outside it: an int32,
    float or bool past the end reads as 0, 0.0 or false (a cut item swallows the
    bytes that are left), a string stops at its 0 byte or at the end; such a
    read marks the stream as cut short (wasCutShort). Every
    loop a caller bases on a count read from the stream must also stop once the
    reader is exhausted (see isExhausted), so cut or corrupt data can never
    hang or crash. */
struct StateStream
{
    static constexpr std::uint32_t magic = 0xf2b49e2cu;
    static constexpr int currentVersion = 29;

    class Writer
    {
    public:
        explicit Writer (juce::OutputStream& out) : stream (out) {}
        void writeInt (int value);
        void writeFloat (float value);
        void writeBool (bool value);
        void writeString (const juce::String& text);
        /** Magic and version. */
        void writeHeader (int version = currentVersion);

    private:
        juce::OutputStream& stream;
    };

    class Reader
    {
    public:
        Reader (const void* data, size_t size) noexcept
            : bytes (static_cast<const std::uint8_t*> (data)), numBytes (data != nullptr ? size : 0) {}

        int readInt() noexcept;
        float readFloat() noexcept;
        bool readBool() noexcept;
        juce::String readString();

        /** A float that replaces current only when it is finite. */
        float readFloatOr (float current) noexcept;

        /** Reads and checks magic and version; false when the stream is not
            ours or newer than this program writes. */
        bool readHeader (int& version) noexcept;

        /** Reads and checks the version after a caller read the magic itself;
            false for a negative version or one newer than this program writes. */
        bool readVersion (int& version) noexcept;

        bool isExhausted() const noexcept { return position >= numBytes; }
        /** For a caller about to read one more item it expects: true when
            bytes are left, otherwise false and the stream counts as cut short. */
        bool expectMore() noexcept
        {
            cutShort = cutShort || isExhausted();
            return ! isExhausted();
        }
        /** True once an item was asked for that the data did not hold whole. */
        bool wasCutShort() const noexcept { return cutShort; }
        size_t getPosition() const noexcept { return position; }
        size_t getNumBytesRemaining() const noexcept { return numBytes - position; }
        /** Skips up to n bytes. */
        void skip (size_t n) noexcept { position += juce::jmin (n, getNumBytesRemaining()); }

    private:
        const std::uint8_t* bytes;
        size_t numBytes;
        size_t position = 0;
        bool cutShort = false;
    };
};
}
