#pragma once

#include "aax/AAX_CString.h"
#include "aax/AAX_Results.h"

#include <cstdint>
#include <vector>

struct AAX_SPlugInChunk;

/** Typed, named entries and their byte form inside a chunk's data: the
    marker 01 01 01 01, then per entry a type prefix glued to the
    identifier, padding to 4 bytes and the value in big-endian order. */
class AAX_CChunkDataParser
{
public:
    enum EntryType : int32_t
    {
        kUnknownType = 0,
        kFloatType = 1,
        kInt32Type = 2,
        kDoubleType = 3,
        kInt16Type = 4,
        kStringType = 5
    };

    struct Entry
    {
        int32_t type = kUnknownType;
        AAX_CString identifier;
        union
        {
            int64_t bits = 0;
            double doubleValue;
            int32_t int32Value;
            int16_t int16Value;
            float floatValue;
        } number;
        AAX_CString text;
    };

    /** GetChunkData's answer when the data cannot be written. */
    static constexpr AAX_Result kWriteFailed = -333;

    virtual ~AAX_CChunkDataParser() = default;

    void Clear();
    void AddDouble (const char* identifier, double value);
    void AddInt32 (const char* identifier, int32_t value);
    void AddString (const char* identifier, const AAX_CString& value);

    int32_t GetChunkDataSize() const;

    /** Writes the data and its size into the record, which must have room
        for GetChunkDataSize bytes; 0, or -333 when it cannot. */
    AAX_Result GetChunkData (AAX_SPlugInChunk* chunk) const;

    /** Replaces the entries with those read from the record. Reading stops
        at the first identifier or value that would reach past the data
        size; the entries read before it stay. */
    void LoadChunk (const AAX_SPlugInChunk* chunk);

    /** The index of the entry with exactly this identifier, searching on
        from the last hit and wrapping round to it; -1 when there is none. */
    int32_t FindEntry (const char* identifier);

    bool FindDouble (const char* identifier, double* value);
    bool FindInt32 (const char* identifier, int32_t* value);
    bool FindString (const char* identifier, AAX_CString* value);

    int32_t ChunkVersion() const { return chunkVersion; }
    const std::vector<Entry>& Entries() const { return entries; }

    /** Identifier comparisons FindEntry has made since construction. */
    uint64_t Comparisons() const { return comparisons; }

private:
    const Entry* findTyped (const char* identifier, int32_t type);
    bool matches (int32_t position, const char* identifier);

    uint64_t comparisons = 0;
    int32_t lastFoundIndex = -1;
    int32_t chunkVersion = -1;
    std::vector<Entry> entries;
};
