/*
 * Tests the byte layout of the AAX chunk data parser. It writes a 4-byte marker, then entries: a
 * type character, an underscore and a NUL-terminated identifier padded to a multiple of 4,
 * followed by the value bytes or a NUL-terminated text padded to 4. The cases check exact written
 * bytes and sizes for each identifier and text length. They also read every type back and check
 * that reading stops at the declared data size while keeping earlier entries. The last case checks
 * that lookups resume just after their last hit.
 */
#include "TestEffect.h"
#include "aax/AAX_CChunkDataParser.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using aaxtest::ChunkBuffer;
using Bytes = std::vector<unsigned char>;
using Parser = AAX_CChunkDataParser;

// Sizes the buffer from GetChunkDataSize, so GetChunkData writes into exactly the space the parser
// asked for.
Bytes written (const Parser& parser)
{
    ChunkBuffer buffer (size_t (parser.GetChunkDataSize()));
    EXPECT_EQ (parser.GetChunkData (buffer.record()), AAX_SUCCESS);
    return buffer.data();
}

TEST (AaxChunkData, WritesTheDocumentedBytes)
{
    Parser onlyMarker;
    // An empty parser still writes the 4-byte marker.
    EXPECT_EQ (written (onlyMarker), (Bytes { 1, 1, 1, 1 }));

    Parser oneDouble;
    oneDouble.AddDouble ("7", 0.5);
    EXPECT_EQ (written (oneDouble), (Bytes { 1, 1, 1, 1, 0x64, 0x5F, 0x37, 0, 0x3F, 0xE0, 0, 0, 0, 0, 0, 0 }));

    Parser mixed;
    mixed.AddInt32 ("ab", -2);
    mixed.AddString ("t", AAX_CString ("xyz"));
    mixed.AddDouble ("d", 1.0);
    // Identifier "ab" plus its prefix and NUL is 5 bytes, padded to 8. "t" fits in 4, and the text
    // "xyz" with its NUL fills 4.
    EXPECT_EQ (written (mixed), (Bytes { 1, 1, 1, 1,
                                         'l', '_', 'a', 'b', 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFE,
                                         'r', '_', 't', 0, 'x', 'y', 'z', 0,
                                         'd', '_', 'd', 0, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0 }));
}

TEST (AaxChunkData, SizesFollowTheEntryLayout)
{
    struct Case { const char* identifier; const char* text; int32_t size; };
    // Each size is 4 for the marker, plus the padded identifier field, plus 4 for the int or the
    // padded text. For "abcdef": prefix 2 + 6 characters + NUL = 9, padded to 12.
    const Case cases[] = {
        { "a", nullptr, 4 + 4 + 4 },      // 1-character identifier: prefix, identifier and NUL in 4 bytes
        { "ab", nullptr, 4 + 8 + 4 },     // 2 characters: padded to 8
        { "abcde", nullptr, 4 + 8 + 4 },
        { "abcdef", nullptr, 4 + 12 + 4 },
        { "t", "xy", 4 + 4 + 4 },         // texts of 2 and 3 characters take 4 bytes, of 4 take 8
        { "t", "xyz", 4 + 4 + 4 },
        { "t", "wxyz", 4 + 4 + 8 },
        { "t", "", 4 + 4 + 4 },
    };
    for (const auto& c : cases)
    {
        Parser parser;
        if (c.text != nullptr)
            parser.AddString (c.identifier, AAX_CString (c.text));
        else
            parser.AddInt32 (c.identifier, 5);
        parser.AddDouble ("z", 2.5); // an entry after it must start on a multiple of 4 and read back
        SCOPED_TRACE (std::string (c.identifier) + " / " + (c.text != nullptr ? c.text : "int"));
        // The extra 12 is the trailing double: 4 bytes for its prefixed identifier and 8 for its
        // value.
        EXPECT_EQ (parser.GetChunkDataSize(), c.size + 12);

        auto buffer = ChunkBuffer::withData (written (parser));
        Parser reader;
        reader.LoadChunk (buffer.record());
        ASSERT_EQ (reader.Entries().size(), 2u);
        double value = 0.0;
        EXPECT_TRUE (reader.FindDouble ("z", &value));
        EXPECT_EQ (value, 2.5);
        if (c.text != nullptr)
        {
            AAX_CString text;
            EXPECT_TRUE (reader.FindString (c.identifier, &text));
            EXPECT_STREQ (text.Get(), c.text);
        }
    }
}

TEST (AaxChunkData, ReadsEveryTypeBack)
{
    const Bytes data { 1, 1, 1, 1,
                       'f', '_', 'f', 0, 0x3F, 0xC0, 0, 0,             // 1.5f
                       's', '_', 's', 0, 0xFF, 0xFE, 0, 0,             // -2
                       'l', '_', 'l', 0, 0, 0, 0, 2,
                       'x', '_', '9', 0,                               // unknown type: no value
                       'd', 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0 };      // too short for a name: empty identifier
    auto buffer = ChunkBuffer::withData (data);
    // The version comes from the chunk record, not from the entry bytes.
    buffer.record()->fVersion = 7;
    Parser parser;
    parser.LoadChunk (buffer.record());

    ASSERT_EQ (parser.Entries().size(), 5u);
    EXPECT_EQ (parser.ChunkVersion(), 7);
    const auto& e = parser.Entries();
    EXPECT_EQ (e[0].type, Parser::kFloatType);
    EXPECT_EQ (e[0].number.floatValue, 1.5f);
    EXPECT_EQ (e[1].type, Parser::kInt16Type);
    EXPECT_EQ (e[1].number.int16Value, -2);
    EXPECT_EQ (e[2].type, Parser::kInt32Type);
    EXPECT_EQ (e[2].number.int32Value, 2);
    EXPECT_EQ (e[3].type, Parser::kUnknownType);
    EXPECT_STREQ (e[3].identifier.Get(), "9");
    EXPECT_EQ (e[4].type, Parser::kDoubleType);
    EXPECT_STREQ (e[4].identifier.Get(), "");
    EXPECT_EQ (e[4].number.doubleValue, 2.0);

    double asDouble = 0.0;
    int32_t asInt = 0;
    // A lookup matches the type as well as the identifier, and an entry of unknown type is never
    // found.
    EXPECT_FALSE (parser.FindDouble ("l", &asDouble)) << "another type is not found";
    EXPECT_TRUE (parser.FindInt32 ("l", &asInt));
    EXPECT_FALSE (parser.FindInt32 ("9", &asInt));
}

TEST (AaxChunkData, ReadingStopsAtTheDataSizeKeepingEarlierEntries)
{
    // One complete 8-byte int32 entry "a" = 1; each tail after it ends early in a different way.
    const Bytes good { 'l', '_', 'a', 0, 0, 0, 0, 1 };
    struct Case { const char* what; Bytes tail; size_t entries; };
    const Case cases[] = {
        { "identifier without its NUL", { 'l', '_', 'b' }, 1 },
        { "double ending past the data", { 'd', '_', 'b', 0, 0x3F, 0xF0, 0, 0 }, 1 },
        { "int ending past the data", { 'l', '_', 'b', 0, 0, 0 }, 1 },
        { "padding ending past the data", { 'l', '_', 'b', 'c', 0 }, 1 },
        { "text without its NUL", { 'r', '_', 'b', 0, 'x', 'y' }, 1 },
        { "nothing after the entry", {}, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Bytes data { 1, 1, 1, 1 };
        data.insert (data.end(), good.begin(), good.end());
        data.insert (data.end(), c.tail.begin(), c.tail.end());
        auto buffer = ChunkBuffer::withData (data);
        Parser parser;
        parser.LoadChunk (buffer.record());
        // Only the incomplete tail is dropped; the good entry before it is kept and still found.
        EXPECT_EQ (parser.Entries().size(), c.entries);
        int32_t value = 0;
        EXPECT_TRUE (parser.FindInt32 ("a", &value));
        EXPECT_EQ (value, 1);
    }

    struct Empty { const char* what; Bytes data; int32_t declaredSize; };
    const Empty empties[] = {
        { "shorter than the marker", { 1, 1, 1 }, 3 },
        { "no marker", { 1, 1, 1, 2, 'l', '_', 'a', 0, 0, 0, 0, 1 }, 12 },
        { "marker only", { 1, 1, 1, 1 }, 4 },
        { "negative size", { 1, 1, 1, 1 }, -8 },
    };
    for (const auto& c : empties)
    {
        SCOPED_TRACE (c.what);
        auto buffer = ChunkBuffer::withData (c.data);
        // The declared size replaces the record's own size. A size that is too small or negative,
        // or data that does not start with the marker, yields no entries even if a valid entry
        // follows.
        buffer.record()->fSize = c.declaredSize;
        Parser parser;
        parser.LoadChunk (buffer.record());
        EXPECT_TRUE (parser.Entries().empty());
    }
}

TEST (AaxChunkData, FindEntryResumesAfterItsLastHit)
{
    Parser parser;
    for (const char* identifier : { "a", "b", "c", "d" })
        parser.AddInt32 (identifier, 0);

    // comparisons counts identifier checks made by that single FindEntry call.
    struct Step { const char* identifier; int32_t index; uint64_t comparisons; };
    const Step steps[] = {
        { "a", 0, 1 }, { "b", 1, 1 }, { "c", 2, 1 }, { "d", 3, 1 }, // written order: one comparison each
        { "d", 3, 4 },                                              // the same again: found by wrapping round
        { "b", 1, 2 },
        { "b", 1, 4 },                                              // the wrap-around includes the last hit
        { "zz", -1, 4 },
        { "c", 2, 1 },
    };
    // Trace: after the hit on "d" at 3, a new search starts at 4 and wraps round, so "d" again
    // takes 4 checks. "b" then takes 2 (a, b), and "b" again takes 4 (c, d, a, b). The miss on
    // "zz" leaves the start at b, so "c" takes 1.
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.identifier);
        const auto before = parser.Comparisons();
        EXPECT_EQ (parser.FindEntry (step.identifier), step.index);
        EXPECT_EQ (parser.Comparisons() - before, step.comparisons);
    }
}
}
