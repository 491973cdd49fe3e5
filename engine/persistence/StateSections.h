#pragma once

#include "engine/persistence/ModelTable.h"
#include "engine/parameters/SoundSettings.h"
#include "engine/persistence/StateStream.h"

#include <juce_core/juce_core.h>
#include <cstdint>

namespace talvora
{
/** What a state reader knows about the stream it reads. */
struct StateReadContext
{
    /** The version read from the stream. */
    std::uint32_t version = 0;
    /** True only for the host's plug-in state: then the editor layout and the
        preset folder stored with the sound are taken over. */
    bool applyHostFields = false;
    /** True for preset files: a stream whose data ends before the stream
        does is refused whole, before anything changes. The host's own state
        is read as far as it goes. */
    bool refuseCutShort = false;
};

/** The engine fields the "Engine" section carries beside the sound. */
struct EngineStateFields
{
    bool talvoraActive = false;
    /** 0 omni, 1..16; read values outside 1..16 leave the channel as it is. */
    int midiChannel = 0;
    bool keyboardVisible = true, editorVisible = true, presetsVisible = false, delaysVisible = false;
    juce::String presetFolder;
    /** The voices in use. */
    int numVoices = 1;
};

/** The delay times a "Talvora" section carries for its model. */
struct StoredModelTimes
{
    /** From version 19 on the section carries the model's name and times. */
    bool present = false;
    juce::String name;
    ModelTable::Times times {};
    /** How many of times were in the stream (0..32). */
    int count = 0;
    /** False when the stored model index lay outside the table (it was
        clamped): the times then belong to no row. */
    bool indexInTable = true;
};

/** The six sound sections of the state stream ("Envelopes", "LFOs", "Sources",
    "Talvora", "TalvoraEnvelope", "Engine"), written from and read into plain
    settings records. Every older stream version is read with the replacement
    values it needs; non-finite floats leave the field as it was, every value
    read is brought into its controls' range (SoundRanges), and counts read
    from the stream never make a loop run past the end of the data. */
struct StateSections
{
    /** The stages and model times the sections hold in this program's
        streams (the envelope, LFO and oscillator counts are the sizes of the
        settings' arrays). */
    static constexpr int numStages = Env2Settings::numStages;
    static constexpr int numModelTimes = ModelTable::numTimes;

    /** Writes the six sections (StateSectionWriter.cpp). */
    static void write (StateStream::Writer& out, const SoundSettings& sound, const EngineStateFields& engine,
                       const juce::String& modelName, const ModelTable::Times& modelTimes);

    /** Reads the six sections in order, then brings the sound into its
        ranges. A section whose tag does not match is skipped after its tag; a
        section reached with no data left is skipped. */
    static void read (StateStream::Reader& in, const StateReadContext& context, SoundSettings& sound,
                      EngineStateFields& engine, StoredModelTimes& model);

    /** Each section on its own (the tag included), the values as stored. */
    static void readEnvelopes (StateStream::Reader&, const StateReadContext&, SoundSettings&);
    static void readLfos (StateStream::Reader&, const StateReadContext&, SoundSettings&);
    static void readSources (StateStream::Reader&, const StateReadContext&, SoundSettings&);
    static void readTalvora (StateStream::Reader&, const StateReadContext&, SoundSettings&, StoredModelTimes&);
    static void readTalvoraEnvelope (StateStream::Reader&, const StateReadContext&, SoundSettings&);
    static void readEngine (StateStream::Reader&, const StateReadContext&, SoundSettings&, EngineStateFields&);

    /** Reads the tag of a section; false (the tag consumed) when no data is
        left or the tag differs. */
    static bool readTag (StateStream::Reader& in, const char* tag);
};
}
