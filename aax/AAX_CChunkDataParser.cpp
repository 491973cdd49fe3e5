/*
 * Builds and reads a flat byte record of typed, named entries. Callers either add entries and
 * write them with GetChunkData, or LoadChunk a record and look entries up with the Find methods.
 * Every identifier and value starts on a 4-byte boundary. GetChunkDataSize must count exactly what
 * GetChunkData writes, since the caller provides a record with room for that many bytes. FindEntry
 * remembers its last hit in lastFoundIndex, which Clear and LoadChunk reset, so lookups made in
 * entry order each cost a single comparison.
 */
#include "aax/AAX_CChunkDataParser.h"

#include "aax/AAX_Trace.h"
#include "aax/host/EffectInterfaces.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace
{
const unsigned char marker[4] = { 1, 1, 1, 1 };
constexpr int32_t maxPrefixedIdentifierBytes = 255;

int32_t roundUp4 (int32_t value)
{
    // Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
    return (value + 3) & ~3;
}

// These are the two-byte type prefixes put before each identifier. LoadChunk tells the type apart
// by the prefix's first letter only. A type without a prefix gets none written, so those two bytes
// stay zero.
const char* prefixOf (int32_t type)
{
    switch (type)
    {
        case AAX_CChunkDataParser::kFloatType:  return "f_";
        case AAX_CChunkDataParser::kInt32Type:  return "l_";
        case AAX_CChunkDataParser::kDoubleType: return "d_";
        case AAX_CChunkDataParser::kInt16Type:  return "s_";
        case AAX_CChunkDataParser::kStringType: return "r_";
        default:                                return nullptr;
    }
}

/** Bytes of an entry's value in the data, padding included. */
int32_t valueSize (const AAX_CChunkDataParser::Entry& entry)
{
    switch (entry.type)
    {
        case AAX_CChunkDataParser::kDoubleType: return 8;
        // A text value takes its characters plus its NUL, padded: "abc" takes 4 bytes and "abcd"
        // takes 8.
        case AAX_CChunkDataParser::kStringType: return roundUp4 (int32_t (entry.text.Length()) + 1);
        default:                                return 4;
    }
}

void writeBigEndian (unsigned char* target, uint64_t bits, int byteCount)
{
    // Writes the most significant byte first, whatever the machine's byte order: 0x0102 with two
    // bytes writes 01, then 02.
    for (int i = 0; i < byteCount; ++i)
        target[i] = (unsigned char) (bits >> (8 * (byteCount - 1 - i)));
}

uint64_t readBigEndian (const unsigned char* source, int byteCount)
{
    uint64_t bits = 0;
    for (int i = 0; i < byteCount; ++i)
        bits = (bits << 8) | source[i];
    return bits;
}

/** The length of the NUL-terminated text at source, looking at most at
    limit bytes; -1 when no NUL lies within them. */
int32_t boundedLength (const unsigned char* source, int32_t limit)
{
    // A negative limit searches nothing and so gives -1.
    const void* nul = std::memchr (source, 0, size_t (std::max (limit, 0)));
    return nul != nullptr ? int32_t (static_cast<const unsigned char*> (nul) - source) : -1;
}
}

void AAX_CChunkDataParser::Clear()
{
    entries.clear();
    // This makes the next FindEntry start from the first entry.
    lastFoundIndex = -1;
    chunkVersion = -1;
}

void AAX_CChunkDataParser::AddDouble (const char* identifier, double value)
{
    Entry entry;
    entry.type = kDoubleType;
    entry.identifier.Set (identifier);
    entry.number.doubleValue = value;
    entries.push_back (std::move (entry));
}

void AAX_CChunkDataParser::AddInt32 (const char* identifier, int32_t value)
{
    Entry entry;
    entry.type = kInt32Type;
    entry.identifier.Set (identifier);
    entry.number.int32Value = value;
    entries.push_back (std::move (entry));
}

void AAX_CChunkDataParser::AddString (const char* identifier, const AAX_CString& value)
{
    Entry entry;
    entry.type = kStringType;
    entry.identifier.Set (identifier);
    entry.text = value;
    entries.push_back (std::move (entry));
}

int32_t AAX_CChunkDataParser::GetChunkDataSize() const
{
    int32_t size = 4;
    for (const auto& entry : entries)
        size += roundUp4 (int32_t (entry.identifier.Length()) + 3) + valueSize (entry);
    return size;
}

AAX_Result AAX_CChunkDataParser::GetChunkData (AAX_SPlugInChunk* chunk) const
{
    try
    {
        const int32_t size = GetChunkDataSize();
        if (size < 4 || chunk == nullptr)
            return kWriteFailed;

        unsigned char* data = ChunkData (chunk);
        // Zeroing first leaves every padding byte, and the prefix bytes of any type without a
        // prefix, as zero.
        std::memset (data, 0, size_t (size));
        std::memcpy (data, marker, sizeof (marker));
        int32_t offset = 4;

        for (const auto& entry : entries)
        {
            const int32_t identifierLength = int32_t (entry.identifier.Length());
            const int32_t valueBytes = entry.type == kDoubleType   ? 8
                                     : entry.type == kInt16Type    ? 2
                                     : entry.type == kStringType   ? int32_t (entry.text.Length()) + 1
                                                                   : 4;
            // The bound uses this entry's unpadded bytes. Exceeding it throws, and the catch below
            // turns that into a trace and kWriteFailed.
            if (offset + 2 + identifierLength + 1 + valueBytes > size)
                throw std::length_error ("aborting: chunk data will overflow buffer");

            if (const char* prefix = prefixOf (entry.type))
                std::memcpy (data + offset, prefix, 2);
            offset += 2;

            std::memcpy (data + offset, entry.identifier.Get(), size_t (identifierLength) + 1);
            // Offset is a multiple of 4 here, so this step matches GetChunkDataSize's
            // roundUp4(identifier length + 3).
            offset = roundUp4 (offset + identifierLength + 1);

            switch (entry.type)
            {
                case kDoubleType:
                {
                    uint64_t bits;
                    // Copying the double's bytes into an integer gets its bit pattern without
                    // breaking aliasing rules, ready for the byte-order conversion.
                    std::memcpy (&bits, &entry.number.doubleValue, 8);
                    writeBigEndian (data + offset, bits, 8);
                    offset += 8;
                    break;
                }
                case kInt16Type:
                    writeBigEndian (data + offset, uint16_t (entry.number.int16Value), 2);
                    // A 16-bit value takes two bytes but advances 4; the other two bytes keep the
                    // zeros from the memset.
                    offset += 4;
                    break;
                case kStringType:
                    std::memcpy (data + offset, entry.text.Get(), size_t (entry.text.Length()) + 1);
                    offset = roundUp4 (offset + int32_t (entry.text.Length()) + 1);
                    break;
                case kFloatType:
                {
                    uint32_t bits;
                    std::memcpy (&bits, &entry.number.floatValue, 4);
                    writeBigEndian (data + offset, bits, 4);
                    offset += 4;
                    break;
                }
                default:
                    writeBigEndian (data + offset, uint32_t (entry.number.int32Value), 4);
                    offset += 4;
                    break;
            }
        }

        // fSize is set only once all entries are written.
        chunk->fSize = size;
        return AAX_SUCCESS;
    }
    catch (const std::exception& error)
    {
        AAXTrace (AAX_TRACE_PRIORITY_ERROR, "AAX_CChunkDataParser::GetChunkData ERROR: %s", error.what());
    }
    catch (...)
    {
    }
    return kWriteFailed;
}

void AAX_CChunkDataParser::LoadChunk (const AAX_SPlugInChunk* chunk)
{
    Clear();
    if (chunk == nullptr)
        return;

    chunkVersion = chunk->fVersion;
    const int32_t size = chunk->fSize;
    const unsigned char* data = ChunkData (chunk);
    // A record holding only the marker, or lacking it, yields no entries, though chunkVersion has
    // already been taken.
    if (size <= 4 || std::memcmp (data, marker, sizeof (marker)) != 0)
        return;

    int32_t offset = 4;
    while (offset < size)
    {
        const auto* prefixed = reinterpret_cast<const char*> (data + offset);
        // At most 255 bytes are searched for the identifier's NUL, and never past the data. A
        // longer or unterminated identifier stops the reading.
        const int32_t prefixedLength = boundedLength (data + offset, std::min (size - offset, maxPrefixedIdentifierBytes));
        if (prefixedLength < 0)
            return;

        offset = roundUp4 (offset + prefixedLength + 1);

        Entry entry;
        // True when at least that many more bytes remain from offset to size.
        auto fits = [&] (int32_t bytes) { return offset <= size - bytes; };

        switch (prefixed[0])
        {
            case 'd':
                if (! fits (8))
                    return;
                entry.type = kDoubleType;
                {
                    const uint64_t bits = readBigEndian (data + offset, 8);
                    std::memcpy (&entry.number.doubleValue, &bits, 8);
                }
                offset += 8;
                break;
            case 'f':
                if (! fits (4))
                    return;
                entry.type = kFloatType;
                {
                    const auto bits = uint32_t (readBigEndian (data + offset, 4));
                    std::memcpy (&entry.number.floatValue, &bits, 4);
                }
                offset += 4;
                break;
            case 'l':
                if (! fits (4))
                    return;
                entry.type = kInt32Type;
                entry.number.int32Value = int32_t (uint32_t (readBigEndian (data + offset, 4)));
                offset += 4;
                break;
            case 's':
                if (! fits (4))
                    return;
                entry.type = kInt16Type;
                // Only two bytes are read, yet four are consumed, matching how GetChunkData writes
                // a 16-bit value.
                entry.number.int16Value = int16_t (uint16_t (readBigEndian (data + offset, 2)));
                offset += 4;
                break;
            case 'r':
            {
                // The value's NUL must lie within the data. Offset may already be at or past size
                // after the identifier's padding.
                const int32_t textLength = offset < size ? boundedLength (data + offset, size - offset) : -1;
                if (textLength < 0)
                    return;
                entry.type = kStringType;
                entry.text.Set (reinterpret_cast<const char*> (data + offset));
                offset = roundUp4 (offset + textLength + 1);
                break;
            }
            default:
                // An unknown prefix consumes no value bytes, so the next entry is read right after
                // this identifier's padding. The entry is still kept.
                entry.type = kUnknownType;
                break;
        }

        // Identifiers drop their two prefix bytes; a prefixed text of two characters or fewer
        // gives an empty identifier.
        entry.identifier.Set (prefixedLength > 2 ? prefixed + 2 : "");
        entries.push_back (std::move (entry));
    }
}

bool AAX_CChunkDataParser::matches (int32_t position, const char* identifier)
{
    ++comparisons;
    return std::strcmp (entries[size_t (position)].identifier.Get(), identifier) == 0;
}

int32_t AAX_CChunkDataParser::FindEntry (const char* identifier)
{
    if (identifier == nullptr)
        return -1;

    const auto count = int32_t (entries.size());
    // A last hit at or beyond the final entry, which includes an empty list, restarts the search
    // at entry 0.
    if (lastFoundIndex >= count - 1)
        lastFoundIndex = -1;

    // Example: with three entries and the last hit at 1, entry 2 is compared first, then the
    // search wraps to entries 0 and 1. Each entry is compared at most once.
    for (int32_t i = lastFoundIndex + 1; i < count; ++i)
        if (matches (i, identifier))
            return lastFoundIndex = i;

    // With no earlier hit, the first pass has already covered every entry.
    if (lastFoundIndex == -1)
        return -1;

    for (int32_t i = 0; i <= lastFoundIndex; ++i)
        if (matches (i, identifier))
            return lastFoundIndex = i;

    return -1;
}

const AAX_CChunkDataParser::Entry* AAX_CChunkDataParser::findTyped (const char* identifier, int32_t type)
{
    const int32_t position = FindEntry (identifier);
    // An identifier found with another type counts as missing, and the search position still moves
    // to it.
    if (position < 0 || entries[size_t (position)].type != type)
        return nullptr;
    return &entries[size_t (position)];
}

bool AAX_CChunkDataParser::FindDouble (const char* identifier, double* value)
{
    const Entry* entry = findTyped (identifier, kDoubleType);
    if (entry == nullptr || value == nullptr)
        return false;
    *value = entry->number.doubleValue;
    return true;
}

bool AAX_CChunkDataParser::FindInt32 (const char* identifier, int32_t* value)
{
    const Entry* entry = findTyped (identifier, kInt32Type);
    if (entry == nullptr || value == nullptr)
        return false;
    *value = entry->number.int32Value;
    return true;
}

bool AAX_CChunkDataParser::FindString (const char* identifier, AAX_CString* value)
{
    const Entry* entry = findTyped (identifier, kStringType);
    if (entry == nullptr || value == nullptr)
        return false;
    *value = entry->text;
    return true;
}
