/*
 * Tests how the engine writes its state to bytes and reads it back. They cover the exact layout
 * and length of the default stream, byte-identical round trips, and streams of every older version
 * with the values the test expects for fields those versions lack. They also cover streams that
 * are foreign, newer, cut short or corrupted, preset files, and a whole processor round trip
 * compared by rendered audio. OldStream writes synthetic streams field by field, adding each field
 * only from the version that has it. readBlock consumes the first four bytes and hands the rest to
 * readState. Several tests patch four bytes at offsets counted from the default stream's layout,
 * so those offsets must follow any change to the fields written.
 */
#include "engine/GlissaroAudioProcessor.h"
#include "engine/MEngine.h"
#include "engine/parameters/ParameterId.h"
#include "engine/voices/VoiceManager.h"
#include "platform/DialogService.h"
#include "platform/RunMode.h"
#include "support/SignalAnalysis.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace talvora
{
namespace
{
namespace P = ParameterId;

juce::MemoryBlock stateOf (MEngine& engine)
{
    juce::MemoryBlock block;
    // saveStateToMemory fills a fresh block, so every call gives a stream of its own to compare or
    // patch.
    engine.saveStateToMemory (block);
    return block;
}

/** A sound far from the initial one, touching every section. */
void changeEverything (MEngine& engine)
{
    // The last argument is the sub-index; env2Time is written at 3, its fourth stage.
    engine.setValue (P::env1Attack, 12.0f, 0);
    engine.setValue (P::env1AttackCurve, 30.0f, 0);
    engine.setValue (P::env1Sensitivity, 40.0f, 0);
    engine.setValue (P::lfoWave, 3.0f, 0);
    engine.setValue (P::lfoRate, 3.5f, 0);
    engine.setValue (P::lfoNumerator, 3.0f, 0);
    engine.setValue (P::vco1Wave, 2.0f, 0);
    engine.setValue (P::vco2Coarse, 7.0f, 0);
    engine.setValue (P::vcoModLfo, 0.25f, 0);
    engine.setValue (P::vco2ShapeMod, 1.0f, 0);
    engine.setValue (P::talvDensity, 9.0f, 0);
    engine.setValue (P::talvFilterType, 6.0f, 0);
    engine.setValue (P::talvStored96, 0.0f, 0);
    engine.setValue (P::talvType, 1.0f, 0);
    engine.setValue (P::env2Time, 250.0f, 3);
    engine.setValue (P::env2Early, 20.0f, 0);
    engine.setValue (P::vcfType, 11.0f, 0);
    engine.setValue (P::vcfCutoff, 1800.0f, 0);
    engine.setValue (P::vcfOn, 0.0f, 0);
    engine.setValue (P::driveActive, 1.0f, 0);
    engine.setValue (P::drive, 35.0f, 0);
    engine.setValue (P::glideTime, 80.0f, 0);
    engine.setValue (P::mainVolume, -4.0f, 0);
    engine.setValue (P::storedInteger, 3.0f, 0);
    engine.setValue (P::maxNumVoices, 3.0f, 0);
    // These fields are set directly, outside the parameter values, so the round trip also covers
    // channel, layout, folder and learned controllers.
    engine.midiChannel = 7;
    engine.presetsVisible = true;
    engine.presets.setFolderPath ("/tmp/talvora-state-folder");
    engine.getSlot (4).midiController = 21;
    engine.getSlot (9).midiController = 74;
    // setParameter sets a host value, which the round trip reads back through getCachedHostValue
    // (2) as 0.3.
    engine.setParameter (2, 0.3f);
}

//==============================================================================
// A writer of synthetic streams of any version, with the fields each version has.
struct OldStream
{
    // The level written for a stage from version 28 on: 0, 10, 20, 30 and 40 for stages 0 to 4.
    static constexpr float storedLevel (int stage) { return 10.0f * (float) stage; }

    static juce::MemoryBlock make (int version, const juce::String& folder = "/tmp/talvora-old-folder")
    {
        juce::MemoryOutputStream out;
        StateStream::Writer w (out);
        // since (v) holds when the stream's version already has a field that came in with version
        // v.
        const auto since = [version] (int v) { return version >= v; };
        w.writeHeader (version);
        // Before version 22 the stream carries no name, and the test expects the engine's name to
        // stay.
        if (since (22))
            w.writeString ("Old");

        w.writeString ("Envelopes");
        w.writeInt (2);
        for (int r = 0; r < 2; ++r)
        {
            // Record 1's third float, 13, is the decay the test reads back; the attack curve 7
            // exists only from version 8.
            for (float v : { 11.0f, 12.0f, 13.0f, 14.0f, -9.0f })
                w.writeFloat (v);
            if (since (8))
                w.writeFloat (7.0f);
        }

        w.writeString ("LFOs");
        w.writeInt (2);
        for (int r = 0; r < 2; ++r)
        {
            // The wave, which the test expects back as 3 for record 1.
            w.writeInt (3);
            for (float v : { 31.0f, 2.5f, 90.0f })
                w.writeFloat (v);
            if (since (2))
                for (float v : { 1.5f, -1.5f, 20.0f })
                    w.writeFloat (v);
            if (since (8))
            {
                w.writeFloat (3.0f);
                w.writeFloat (8.0f);
                w.writeBool (true);
            }
        }

        w.writeString ("Sources");
        w.writeInt (2);
        for (int r = 0; r < 2; ++r)
        {
            w.writeBool (true);
            // The same sound is written with wave code 21 before version 10 and 2 from it; the
            // test expects 3 and a shape of 0 for the older code.
            w.writeInt (since (10) ? 2 : 21);
            for (float v : { 0.5f, 7.0f, 10.0f, 0.0f, 40.0f, -3.0f, 4.0f, 5.0f })
                w.writeFloat (v);
            if (since (7))
                w.writeBool (true);
            if (since (11))
                w.writeBool (false);
            if (since (18))
                w.writeBool (true);
        }

        w.writeString ("Talvora");
        w.writeInt (8);
        for (float v : { 3000.0f, 700.0f, 900.0f, 4000.0f, 60.0f, 90.0f, 5000.0f, 30.0f })
            w.writeFloat (v);
        w.writeBool (true);
        // From version 29 the test expects a filter type of 7 and a filter LFO depth of 20; older
        // streams take 4 and 0.
        if (since (29))
        {
            w.writeFloat (10.0f);
            w.writeFloat (20.0f);
            w.writeInt (7);
        }
        for (float v : { 70.0f, -8.0f, 3.0f, 4.0f })
            w.writeFloat (v);
        // The modulation delay count, 12, is written at every version; the model index 1 only from
        // version 2.
        w.writeInt (12);
        if (since (2))
            w.writeInt (1);
        if (since (5))
        {
            w.writeBool (true);
            w.writeBool (true);
        }
        if (since (17))
        {
            w.writeBool (true);
            w.writeFloat (40.0f);
        }
        if (since (19))
        {
            // From version 19 the stream names its model and carries 32 times, 1 to 32, which the
            // test expects to replace row 1 of the model table.
            w.writeString ("old model");
            w.writeInt (32);
            for (int i = 0; i < 32; ++i)
                w.writeFloat ((float) (i + 1));
        }

        w.writeString ("TalvoraEnvelope");
        // The repeat flag, then five stages, each an on flag, a time of 100 ms times (stage + 1),
        // a level, and from version 8 a curve.
        w.writeBool (false);
        w.writeInt (5);
        for (int s = 0; s < 5; ++s)
        {
            w.writeBool (s % 2 == 0);
            w.writeFloat (100.0f * (float) (s + 1));
            // Before version 28 the level is in decibels: stage 2 stores -12, which the test
            // expects as 100 × 10^(-12 × 0.05) ≈ 25.1 percent.
            w.writeFloat (since (28) ? storedLevel (s) : -6.0f * (float) s);
            if (since (8))
                w.writeFloat (5.0f * (float) s);
        }
        if (since (3))
            w.writeFloat (30.0f);
        if (since (28))
            w.writeBool (true);

        w.writeString ("Engine");
        // Master gain 0.8 comes first; the mix gain 0.9 follows only from version 27.
        for (float v : { 0.8f, 0.6f, 0.4f })
            w.writeFloat (v);
        if (since (27))
            w.writeFloat (0.9f);
        for (float v : { 3000.0f, 20.0f, -5.0f, 6.0f })
            w.writeFloat (v);
        w.writeInt (9);
        // The flag the test expects as the filter's on switch turned off from version 29; older
        // streams read it as on.
        if (since (29))
            w.writeBool (false);
        w.writeFloat (100.0f);
        // From version 21 one flag takes the place of the two floats older streams have here.
        if (since (21))
            w.writeBool (true);
        else
        {
            w.writeFloat (1.0f);
            w.writeFloat (2.0f);
        }
        if (since (4))
            w.writeBool (false);
        if (since (6))
            for (float v : { 7.0f, 8.0f, 50.0f })
                w.writeFloat (v);
        if (since (23))
            w.writeFloat (80.0f);
        if (since (24))
            w.writeFloat (9.0f);
        if (since (9))
        {
            w.writeBool (true);
            w.writeFloat (30.0f);
            w.writeFloat (200.0f);
        }
        if (since (12))
            w.writeInt (42);
        if (since (13))
            w.writeInt (5);
        if (since (14))
        {
            w.writeBool (false);
            w.writeBool (false);
        }
        if (since (26))
        {
            w.writeBool (true);
            w.writeBool (true);
            // Layout flags and preset folder from version 26; the folder argument lets a test
            // store a relative path.
            w.writeString (folder);
        }
        if (since (15))
            w.writeInt (4);

        if (since (14))
        {
            w.writeString ("MidiAutomation");
            // Two pairs of slot and controller: slot 3 learns controller 20, and the pair with
            // controller 200 is dropped.
            w.writeInt (2);
            w.writeInt (3);
            w.writeInt (20);
            w.writeInt (200); // outside 0..127: skipped
            w.writeInt (1);
        }
        if (since (25))
        {
            // 128 host values, i / 128 at index i, so index 64 reads back as 0.5.
            w.writeInt (128);
            for (int i = 0; i < 128; ++i)
                w.writeFloat ((float) i / 128.0f);
        }
        return out.getMemoryBlock();
    }
};

bool readBlock (MEngine& engine, const void* data, size_t size, bool hostFields = false)
{
    StateStream::Reader in (data, size);
    // The first word is consumed here, so readState starts at the version word.
    in.readInt();
    StateReadContext context;
    // The older-version test passes true because it checks the layout flags and folder the stream
    // carries.
    context.applyHostFields = hostFields;
    return engine.readState (in, context);
}

bool readBlock (MEngine& engine, const juce::MemoryBlock& block, bool hostFields = false)
{
    return readBlock (engine, block.getData(), block.getSize(), hostFields);
}
}

//==============================================================================
TEST (EngineStateTest, DefaultStateHasTheHeaderAndTheLengthOfItsFields)
{
    MEngine engine (nullptr);
    const auto block = stateOf (engine);
    const auto* b = static_cast<const std::uint8_t*> (block.getData());
    ASSERT_GE (block.getSize(), 18u);
    // The version, 29, is the second word, stored least significant byte first.
    EXPECT_EQ (std::vector<int> (b, b + 8), (std::vector<int> { 0x2c, 0x9e, 0xb4, 0xf2, 29, 0, 0, 0 }));
    // The name follows as UTF-8 ended by a zero byte; "New Sound" takes 10 bytes.
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) b + 8), "New Sound");

    // The folder path's bytes and its zero byte.
    const size_t folder = (size_t) engine.presets.getFolderPath().getNumBytesAsUTF8() + 1;
    // Each string costs its length plus one ("Envelopes" 10, "LFOs" 5, "steady" 7), each int and
    // float 4, each bool 1; an LFO record is 4 + 8 × 4 + 1 = 37 bytes and a source record 1 + 4 +
    // 32 + 3 = 40.
    const size_t expected = 8 + 10                                  // header, "New Sound"
                          + 10 + 4 + 2 * 6 * 4                      // Envelopes
                          + 5 + 4 + 2 * (4 + 8 * 4 + 1)             // LFOs
                          + 8 + 4 + 2 * (1 + 4 + 8 * 4 + 3)         // Sources
                          + 8 + 4 + 8 * 4 + 1 + 2 * 4 + 4 + 4 * 4 + 4 + 4 + 3 + 4 + 7 + 4 + 32 * 4 // Talvora ("steady")
                          + 16 + 1 + 4 + 5 * (1 + 3 * 4) + 4 + 1    // TalvoraEnvelope
                          + 7 + 8 * 4 + 4 + 1 + 4 + 1 + 1 + 5 * 4 + 1 + 2 * 4 + 4 + 4 + 4 + folder + 4 // Engine
                          + 15 + 4                                  // MidiAutomation, no pairs
                          + 4 + 128 * 4;                            // host values
    EXPECT_EQ (block.getSize(), expected);
}

TEST (EngineStateTest, WriteReadWriteGivesIdenticalBytes)
{
    MEngine first (nullptr);
    changeEverything (first);
    // -2 marks a slot in learning; the test expects it written as no controller and read back as
    // -1.
    first.getSlot (11).midiController = -2; // learning: stored as no controller
    const auto saved = stateOf (first);

    MEngine second (nullptr);
    second.loadStateFromMemory (saved.getData(), (int) saved.getSize());
    // A save of the loaded engine must match the first save byte for byte, so nothing is lost or
    // changed on the way.
    EXPECT_EQ (stateOf (second), saved);

    EXPECT_EQ (second.getValue (P::vcfCutoff, 0), 1800.0f);
    EXPECT_EQ (second.getSound().talvora.modelIndex, 1);
    EXPECT_EQ (second.getNumVoices(), 3);
    EXPECT_EQ (second.midiChannel.load(), 7);
    EXPECT_EQ (second.getSlot (9).midiController.load(), 74);
    EXPECT_EQ (second.getSlot (11).midiController.load(), -1);
    EXPECT_FLOAT_EQ (second.getCachedHostValue (2), 0.3f);
    EXPECT_EQ (second.presets.getStoredName(), "New Sound");
    // The curve the voices read follows the stored sensitivity.
    EXPECT_EQ (second.getSound().velocity.curve.exponent, VelocityCurve (40.0f).exponent);
}

TEST (EngineStateTest, OlderStreamsGetTheirReplacementValues)
{
    // One engine, brought back to its fresh sound before each stream by its
    // own fresh state. The versions rise: a stream from version 19 on replaces
    // the times of the model it names, which older ones must not see.
    MEngine engine (nullptr);
    // Reading this stream with host fields before each old stream puts back every field an older
    // version leaves untouched.
    const auto fresh = stateOf (engine);
    // The versions rise, so the model row a version 19 or later stream replaces never reaches an
    // older stream.
    for (const int v : { 1, 5, 9, 13, 19, 21, 27, 28, 29 })
    {
        SCOPED_TRACE (v);
        ASSERT_TRUE (readBlock (engine, fresh, true));
        engine.presets.setStoredName ("Before");
        // Slot 5 is given controller 30 so the check below tells a stream that carries learned
        // controllers, version 14 on, from one that does not.
        engine.getSlot (5).midiController = 30;
        const auto stream = OldStream::make (v);
        ASSERT_TRUE (readBlock (engine, stream, true));
        const auto s = engine.getSound();
        const auto since = [v] (int n) { return v >= n; };

        // A stream older than 22 has no name, so the name set above stays.
        EXPECT_EQ (engine.presets.getStoredName(), since (22) ? "Old" : "Before");
        EXPECT_EQ (s.env1[1].decayMs, 13.0f);
        EXPECT_EQ (s.env1[0].attackCurve, since (8) ? 7.0f : 0.0f);

        EXPECT_EQ (s.lfo[1].wave, 3);
        EXPECT_EQ (s.lfo[0].env1Depth, since (2) ? 1.5f : 0.0f);
        EXPECT_EQ (s.lfo[0].denominator, since (8) ? 8.0f : 4.0f);
        EXPECT_EQ (engine.lfoSync.load(), since (8));

        for (const auto& osc : s.oscillators)
        {
            EXPECT_EQ (osc.wave, since (10) ? 2 : 3);
            EXPECT_EQ (osc.shape, since (10) ? 40.0f : 0.0f);
            EXPECT_EQ (osc.lfoDepth, since (16) ? 0.0f : 1.5f);   // -3 as stored: below its range
            EXPECT_EQ (osc.auxFlag, since (7));
            EXPECT_EQ (osc.pitchMod, ! since (11));
            EXPECT_EQ (osc.shapeMod, since (18));
        }

        const auto& t = s.talvora;
        EXPECT_EQ (t.density, 8);
        EXPECT_EQ (t.timeMs, since (6) ? 700.0f : 1000.0f);
        EXPECT_EQ (t.filterType, since (29) ? 7 : 4);
        EXPECT_EQ (t.filterModLfo, since (29) ? 20.0f : 0.0f);
        EXPECT_EQ (t.sizePercent, since (14) ? 70.0f : 50.0f);
        EXPECT_EQ (t.modLfo, since (16) ? 0.0f : 4.0f);
        EXPECT_EQ (t.modDelays, 12);
        EXPECT_EQ (t.modelIndex, since (2) ? 1 : 0);
        EXPECT_FALSE (t.stored96);
        EXPECT_EQ (t.freeze, since (5));
        EXPECT_EQ (t.windowed, since (17));
        EXPECT_EQ (t.widthPercent, since (17) ? 40.0f : 25.0f);
        // From version 19 the sound's own times replace those of the model it names.
        EXPECT_EQ (engine.models.getTimes (1)[31], since (19) ? 32.0f : ModelTable::getFastPacedTimes()[31]);

        const auto& env2 = s.env2;
        EXPECT_FALSE (env2.repeat);
        EXPECT_EQ (env2.stages[3].timeMs, 400.0f);
        EXPECT_FLOAT_EQ (env2.stages[2].levelPercent,
                         since (28) ? OldStream::storedLevel (2) : 100.0f * std::pow (10.0f, -12.0f * 0.05f));
        EXPECT_EQ (env2.stages[4].curvePercent, since (8) ? 20.0f : 100.0f);
        EXPECT_EQ (env2.earlyPercent, since (3) ? 30.0f : 0.0f);
        EXPECT_EQ (env2.centered, since (28));

        EXPECT_EQ (s.masterGain, 0.8f);
        EXPECT_EQ (s.mix.talvoraGain, since (27) ? 0.9f : 1.0f);
        EXPECT_EQ (s.vcf.lfoDepth, since (16) ? 0.0f : 5.0f);
        EXPECT_EQ (s.vcf.type, since (20) ? 9 : 4);
        // The stream's flag at version 29 is false; older streams have none, and the filter reads
        // as on.
        EXPECT_EQ (s.vcf.on, ! since (29));
        EXPECT_EQ (s.vcf.storedSwitch, since (21));
        EXPECT_EQ (engine.talvoraActive.load(), ! since (4));
        EXPECT_EQ (s.vcf.env2Depth, since (6) ? 7.0f : 0.0f);
        EXPECT_EQ (s.velocity.sensitivity, since (6) ? 50.0f : -25.0f);
        EXPECT_EQ (s.velocity.curve.exponent, VelocityCurve (s.velocity.sensitivity).exponent);
        EXPECT_EQ (s.velocity.amountPercent, since (23) ? 80.0f : 100.0f);
        EXPECT_EQ (s.vcf.keyTracking, since (24) ? 9.0f : 0.0f);
        EXPECT_EQ (s.drive.active, since (9));
        EXPECT_EQ (s.glideMs, since (9) ? 200.0f : 0.0f);
        EXPECT_EQ (s.storedInteger, since (12) ? 42 : 0);
        EXPECT_EQ (engine.midiChannel.load(), since (13) ? 5 : 0);
        EXPECT_EQ (engine.keyboardVisible, ! since (14));
        EXPECT_EQ (engine.presetsVisible, since (26));
        EXPECT_EQ (engine.presets.getFolderPath() == "/tmp/talvora-old-folder", since (26));
        EXPECT_EQ (engine.getNumVoices(), since (15) ? 4 : 1);

        // Slot 3 learns 20 from the stream's pair; the pair with controller 200 assigns nothing.
        EXPECT_EQ (engine.getSlot (3).midiController.load(), since (14) ? 20 : -1);
        EXPECT_EQ (engine.getSlot (5).midiController.load(), since (14) ? -1 : 30);
        EXPECT_EQ (engine.getCachedHostValue (64), since (25) ? 0.5f : 0.0f);
    }
}

TEST (EngineStateTest, LayoutAndFolderComeOnlyFromAPlugInHostStateWithAnAbsolutePath)
{
    const auto stream = OldStream::make (29);
    MEngine plugin (nullptr);
    const auto folderBefore = plugin.presets.getFolderPath();
    const auto relative = OldStream::make (29, "relative/folder");
    // A relative folder path is not taken, yet the stream's layout flag is; the absolute path of
    // the next stream is taken.
    plugin.loadStateFromMemory (relative.getData(), (int) relative.getSize());
    EXPECT_TRUE (plugin.presetsVisible);
    EXPECT_EQ (plugin.presets.getFolderPath(), folderBefore);
    plugin.loadStateFromMemory (stream.getData(), (int) stream.getSize());
    EXPECT_EQ (plugin.presets.getFolderPath(), "/tmp/talvora-old-folder");

    RunMode::set (RunMode::Kind::standalone);
    MEngine standalone (nullptr);
    // Standalone: the same stream leaves the preset list hidden, the keyboard shown and the folder
    // as it was, while the sound is read.
    standalone.loadStateFromMemory (stream.getData(), (int) stream.getSize());
    EXPECT_FALSE (standalone.presetsVisible);
    EXPECT_TRUE (standalone.keyboardVisible);
    EXPECT_NE (standalone.presets.getFolderPath(), "/tmp/talvora-old-folder");
    EXPECT_EQ (standalone.getSound().talvora.density, 8); // the sound itself is read
}

TEST (EngineStateTest, ForeignAndNewerStreamsChangeNothing)
{
    MEngine source (nullptr);
    changeEverything (source);
    const auto good = stateOf (source);

    // Overwrites four bytes at the offset, least significant first.
    const auto withWord = [&] (int offset, std::uint32_t word)
    {
        auto copy = good;
        for (int i = 0; i < 4; ++i)
            static_cast<std::uint8_t*> (copy.getData())[offset + i] = (std::uint8_t) (word >> (8 * i));
        return copy;
    };

    MEngine engine (nullptr);
    const auto before = stateOf (engine);
    // A different first word (the same four bytes in reverse order), version 30, version
    // 0xffffffff, and a stream of only the first word; each must leave the state unchanged.
    for (const auto& bad : { withWord (0, 0x2c9eb4f2u), withWord (4, 30), withWord (4, 0xffffffffu),
                             juce::MemoryBlock (good.getData(), 4) })
    {
        engine.loadStateFromMemory (bad.getData(), (int) bad.getSize());
        EXPECT_EQ (stateOf (engine), before);
    }
    // No data at all changes nothing either.
    engine.loadStateFromMemory (nullptr, 0);
    EXPECT_EQ (stateOf (engine), before);
}

TEST (EngineStateTest, CutAndCorruptStreamsEndWithThePastTheEndValues)
{
    MEngine source (nullptr);
    changeEverything (source);
    const auto full = stateOf (source);

    MEngine engine (nullptr);
    // Every prefix from empty to whole is read and the results are ignored: the loop only needs
    // every cut length to be read without failing the process.
    for (size_t cut = 0; cut <= full.getSize(); cut += 1)
        readBlock (engine, full.getData(), cut, true);

    // Cut just before the host values: every one of them reads as 0.
    engine.setParameter (2, 0.7f);
    // Cutting 512 bytes leaves the count of 128 but none of its values; the read still succeeds.
    ASSERT_TRUE (readBlock (engine, full.getData(), full.getSize() - 128 * 4, true));
    EXPECT_EQ (engine.getCachedHostValue (2), 0.0f);

    // Huge counts in every counted part of the stream end with the data.
    for (const int count : { INT_MAX, INT_MIN, -1 })
    {
        juce::MemoryOutputStream out;
        StateStream::Writer w (out);
        w.writeHeader();
        w.writeString ("Huge");
        for (const char* tag : { "Envelopes", "LFOs", "Sources" })
        {
            w.writeString (tag);
            w.writeInt (count);
        }
        w.writeString ("Talvora");
        // Forty ints stand for all the Talvora fields, and the stream ends right after them.
        for (int i = 0; i < 40; ++i)
            w.writeInt (count);
        engine.changeSound ([] (SoundSettings& sound) { sound.env2.stages[2].levelPercent = 55.0f; });
        const auto block = out.getMemoryBlock();
        ASSERT_TRUE (readBlock (engine, block));
        // The times ran into the rest of the data; density and selectors stay in range.
        EXPECT_GE (engine.getSound().talvora.density, 1);
        EXPECT_LE (engine.getSound().talvora.density, 32);
        EXPECT_TRUE (juce::isPositiveAndBelow (engine.getSound().talvora.modelIndex, 64));

        juce::MemoryOutputStream env;
        StateStream::Writer e (env);
        e.writeHeader();
        e.writeString ("");
        for (const char* tag : { "Envelopes", "LFOs", "Sources", "Talvora" })
            e.writeString (juce::String (tag) + "?"); // mismatching tags: sections skipped
        e.writeString ("TalvoraEnvelope");
        e.writeBool (true);
        e.writeInt (count);
        const auto stages = env.getMemoryBlock();
        // Only that the read succeeds is asserted, with no stage count of any size ending it.
        ASSERT_TRUE (readBlock (engine, stages));
    }
}

TEST (EngineStateTest, SelectorsChannelsAndNonFiniteValuesAreMendedOnReading)
{
    MEngine source (nullptr);
    const auto full = stateOf (source);
    const auto* bytes = static_cast<const std::uint8_t*> (full.getData());

    // Locates fields by the offsets the default stream has.
    const size_t lfos = 8 + 10 + 10 + 4 + 48;
    const size_t sources = lfos + 5 + 4 + 2 * 37;
    const size_t talvora = sources + 8 + 4 + 2 * 40;
    // 227 is the whole Talvora section with its tag, then the TalvoraEnvelope tag, repeat flag,
    // count, five 13-byte stages, a float and a flag, which puts the Engine tag at 573.
    const size_t engineSection = talvora + 227 + 16 + 1 + 4 + 65 + 4 + 1;
    // A change in the layout moves the tag and fails here first, before any patch lands on the
    // wrong field.
    ASSERT_EQ (juce::String::fromUTF8 ((const char*) bytes + engineSection), "Engine");

    struct Patch { size_t offset; std::uint32_t word; std::function<void (const MEngine&)> check; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::uint32_t nanBits;
    // The NaN is kept as its bit pattern so it can be written as a four-byte word.
    std::memcpy (&nanBits, &nan, 4);

    // In the Talvora section, density sits at +8, the first time at +12, the filter type at +53,
    // the delay count at +73 and the model index at +77; in Engine, four gains from +7, the filter
    // type at +39.
    const std::vector<Patch> patches {
        { lfos + 5 + 4, 99, [] (const MEngine& e) { EXPECT_EQ (e.getSound().lfo[0].wave, 7); } },
        { sources + 8 + 4 + 1, 13, [] (const MEngine& e) { EXPECT_EQ (e.getSound().oscillators[0].wave, OscillatorWave::off); } },
        { sources + 8 + 4 + 1, (std::uint32_t) -4, [] (const MEngine& e) { EXPECT_EQ (e.getSound().oscillators[0].wave, OscillatorWave::off); } },
        { talvora + 8, 0, [] (const MEngine& e) { EXPECT_EQ (e.getSound().talvora.density, 1); } },
        { talvora + 8, 500, [] (const MEngine& e) { EXPECT_EQ (e.getSound().talvora.density, 32); } },
        { talvora + 8 + 4 + 32 + 1 + 8, 18, [] (const MEngine& e) { EXPECT_EQ (e.getSound().talvora.filterType, 17); } },
        { talvora + 8 + 4 + 32 + 1 + 8 + 4 + 16, 33, [] (const MEngine& e) { EXPECT_EQ (e.getSound().talvora.modDelays, 32); } },
        // An index outside the table is clamped; the times it carries belong to no row.
        { talvora + 8 + 4 + 32 + 1 + 8 + 4 + 16 + 4, 64, [] (const MEngine& e)
          {
              EXPECT_EQ (e.getSound().talvora.modelIndex, 63);
              // Row 63 reads 0 at its first time, so the 32 times from the stream were not put
              // into any row.
              EXPECT_EQ (e.models.getTimes (63)[0], 0.0f);
          } },
        // An index beyond the loaded models but inside the table plays its row.
        { talvora + 8 + 4 + 32 + 1 + 8 + 4 + 16 + 4, 40, [] (const MEngine& e)
          {
              EXPECT_EQ (e.getSound().talvora.modelIndex, 40);
              // A row between the loaded models and the table's end holds the steady times.
              EXPECT_EQ (e.models.getTimes (40), ModelTable::getSteadyTimes());
          } },
        { talvora + 8 + 4, nanBits, [] (const MEngine& e) { EXPECT_EQ (e.getSound().talvora.renderMs, 5000.0f); } },
        { engineSection + 7 + 8 * 4, 25, [] (const MEngine& e) { EXPECT_EQ (e.getSound().vcf.type, 17); } },
        { engineSection + 7 + 8 * 4, (std::uint32_t) -1, [] (const MEngine& e) { EXPECT_EQ (e.getSound().vcf.type, 0); } },
        { engineSection + 7 + 8 * 4 + 4 + 1, 0x40a00000u /* 5.0f */, [] (const MEngine& e) { EXPECT_EQ (e.getSound().vcf.storedFloat, 16.0f); } },
        { engineSection + 7, nanBits, [] (const MEngine& e) { EXPECT_EQ (e.getSound().masterGain, 1.0f); } },
        // Linear gains stay within what their controls set: 1e30 was played as is.
        { engineSection + 7, 0x7149f2cau /* 1e30f */, [] (const MEngine& e) { EXPECT_NEAR (e.getSound().masterGain, 1.995262f, 1e-5); } },
        { engineSection + 11, 0x7149f2cau, [] (const MEngine& e) { EXPECT_NEAR (e.getSound().mix.dryGain, 1.995262f, 1e-5); } },
        // A path's own level above what the mix sets is a sound's, kept as stored; the mix reads full.
        { engineSection + 15, 0x3fc00000u /* 1.5f */, [] (const MEngine& e)
          {
              EXPECT_EQ (e.getSound().mix.wetGain, 1.5f);
              // The mix control reads 100 percent while the stored wet gain stays 1.5.
              EXPECT_EQ (const_cast<MEngine&> (e).getValue (ParameterId::dryWetMix, 0), 100.0f);
          } },
        { engineSection + 15, 0xbf800000u /* -1.0f */, [] (const MEngine& e) { EXPECT_EQ (e.getSound().mix.wetGain, 0.0f); } },
        { engineSection + 19, 0xf149f2cau /* -1e30f */, [] (const MEngine& e) { EXPECT_NEAR (e.getSound().mix.talvoraGain, 0.501187f, 1e-5); } },
    };

    // Every stream below holds a whole sound, so one engine reads them all.
    MEngine engine (nullptr);
    for (const auto& patch : patches)
    {
        SCOPED_TRACE (patch.offset);
        auto copy = full;
        // Each patch goes into a fresh copy, so only one field differs from the default stream.
        std::memcpy (static_cast<std::uint8_t*> (copy.getData()) + patch.offset, &patch.word, 4);
        ASSERT_TRUE (readBlock (engine, copy));
        patch.check (engine);
    }

    // MIDI channels: 0 and anything above 16 leave the channel as it is.
    const size_t folder = (size_t) source.presets.getFolderPath().getNumBytesAsUTF8() + 1;
    // Counted back from the end: 4 + 512 host values, 15 + 4 for MidiAutomation, 4 for the voice
    // count, the folder, four one-byte flags, and the channel's own 4.
    const size_t channel = full.getSize() - (4 + 512) - (15 + 4) - 4 - folder - 4 - 4;
    // 0, 17 and -2 keep the channel at 3; 16 and 1 are taken.
    for (const auto& [stored, expected] : std::vector<std::pair<int, int>> { { 0, 3 }, { 17, 3 }, { -2, 3 }, { 16, 16 }, { 1, 1 } })
    {
        auto copy = full;
        std::memcpy (static_cast<std::uint8_t*> (copy.getData()) + channel, &stored, 4);
        // The channel is set to 3 before each read so a stored value that is not taken shows as 3.
        engine.midiChannel = 3;
        ASSERT_TRUE (readBlock (engine, copy));
        EXPECT_EQ (engine.midiChannel.load(), expected) << stored;
    }
}

TEST (EngineStateTest, EveryStoredValueComesInsideTheRangeItsControlsSet)
{
    MEngine source (nullptr);
    const auto full = stateOf (source);

    // Offsets of fields in the default stream (see the test above).
    const size_t envelopes = 8 + 10 + 10 + 4;
    const size_t lfos = envelopes + 48;
    // The first LFO record: its wave int, then floats from +4, the numerator at +28 and the
    // denominator at +32.
    const size_t lfo = lfos + 5 + 4;
    const size_t sources = lfos + 5 + 4 + 2 * 37;
    const size_t talvora = sources + 8 + 4 + 2 * 40;
    // Stage 0's on flag; its time is at +1 and its level at +5.
    const size_t stage0 = talvora + 227 + 16 + 1 + 4;
    const size_t engineSection = stage0 + 65 + 4 + 1;

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // offset, value stored, id and sub-index read back, value expected
    // (non-finite values leave the field as it was, here the initial sound).
    const struct { size_t offset; float stored; int id, sub; float expected; } cases[] = {
        { envelopes, -5.0f, P::env1Attack, 0, 0.0f },
        { envelopes + 24, 1e30f, P::env1Attack, 1, 30000.0f },             // record 1
        { envelopes + 4, -inf, P::env1Time2, 0, 50.0f },
        { envelopes + 16, 1e30f, P::env1Sustain, 0, 0.0f },
        { lfo + 4, -5.0f, P::lfoLate, 0, 0.0f },
        { lfo + 8, inf, P::lfoRate, 0, 1.0f },
        { lfo + 8, nan, P::lfoRate, 0, 1.0f },
        { lfo + 8, 1e-40f, P::lfoRate, 0, 0.1f },
        { lfo + 12, 1e9f, P::lfoPhase, 0, 360.0f },
        { lfo + 16, -7.155e30f, P::lfoModEnv1, 0, -15.0f },
        { lfo + 24, 5.57e19f, P::lfoEarly, 0, 100.0f },
        { lfo + 28, 9e-44f, P::lfoNumerator, 0, 1.0f },
        { lfo + 28, 2.4f, P::lfoNumerator, 0, 2.0f },
        { lfo + 32, 2.6e38f, P::lfoDenominator, 0, 32.0f },
        { lfo + 32, -3.0f, P::lfoDenominator, 0, 1.0f },
        { sources + 12 + 5, 5.0f, P::vcoMix, 0, 0.0f },                    // VCO-1 gain beyond unity
        { sources + 12 + 9, 1e30f, P::vco1Coarse, 0, 24.0f },
        { sources + 12 + 13, -1e30f, P::vco1Fine, 0, -100.0f },
        { sources + 12 + 40 + 21, 300.0f, P::vco2Shape, 0, 100.0f },
        { talvora + 16, 1e-40f, P::talvTime, 0, 25.0f },
        { talvora + 28, -50.0f, P::talvSpread, 0, 0.0f },
        { talvora + 36, 1e30f, P::talvCutoff, 0, 22050.0f },
        { talvora + 65, 1e30f, P::talvModEnv1, 0, 100.0f },
        { stage0 + 1, 1e30f, P::env2Time, 0, 10000.0f },
        { stage0 + 5, -1.0f, P::env2Level, 0, 0.0f },
        { engineSection + 7, 0.0f, P::mainVolume, 0, -80.0f },
        { engineSection + 23, 1e-30f, P::vcfCutoff, 0, 16.0f },
        { engineSection + 35, -1e9f, P::vcfModEnv1, 0, -100.0f },
    };

    MEngine engine (nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("offset " + std::to_string (c.offset) + ", stored " + std::to_string (c.stored));
        auto copy = full;
        std::memcpy (static_cast<std::uint8_t*> (copy.getData()) + c.offset, &c.stored, 4);
        ASSERT_TRUE (readBlock (engine, copy));
        // The tolerance grows with the value: 1e-5 of it plus 1e-4, so 30000 allows 0.3.
        EXPECT_NEAR (engine.getValue (c.id, c.sub), c.expected, std::abs (c.expected) * 1e-5f + 1e-4f);
    }

    // A synced LFO from a fraction of 9e-44 and 2.6e38 runs at 32 cycles a
    // beat, and the host reads a rate, not "inf Hz".
    auto synced = full;
    auto* bytes = static_cast<std::uint8_t*> (synced.getData());
    const float numerator = 9e-44f, denominator = 2.6e38f;
    std::memcpy (bytes + lfo + 28, &numerator, 4);
    std::memcpy (bytes + lfo + 32, &denominator, 4);
    // Byte 36 of the record, after the wave and eight floats, is its sync flag, set to on.
    bytes[lfo + 36] = 1;
    ASSERT_TRUE (readBlock (engine, synced));
    // 32 cycles a beat at 120 beats a minute is 32 × 120 / 60 = 64 Hz.
    EXPECT_FLOAT_EQ (engine.getValue (P::lfoRate, 0), 32.0f * 120.0f / 60.0f);
    EXPECT_EQ (engine.getParameterText (engine.getSlotIndex (P::lfoRate)), "64 Hz");
}
}

namespace talvora
{
namespace
{
// Installs a scripted dialog service for the life of the object, so the dialogs shown can be
// counted, and removes it at the end.
struct ScopedDialogs
{
    std::shared_ptr<ScriptedDialogService> dialogs = std::make_shared<ScriptedDialogService>();
    ScopedDialogs() { DialogService::set (dialogs); }
    ~ScopedDialogs() { DialogService::set (nullptr); }
};
}

TEST (EngineStateTest, PresetFilesCarryTheSoundAndRefusedOnesDoNotBecomeCurrent)
{
    ScopedDialogs scoped;
    test::TempFolder temp;
    const auto bass = temp.folder.getChildFile ("Bass.tlv");

    MEngine first (nullptr);
    changeEverything (first);
    ASSERT_TRUE (first.savePreset (bass));
    EXPECT_EQ (first.getPresetName(), "Bass");
    juce::MemoryBlock saved;
    bass.loadFileAsData (saved);
    // The name stored in the file is the file's name without its extension.
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8), "Bass");

    MEngine second (nullptr);
    const auto folderBefore = second.presets.getFolderPath();
    ASSERT_TRUE (second.loadPresetFile (bass));
    EXPECT_EQ (second.getCurrentPresetPath(), bass.getFullPathName());
    EXPECT_EQ (second.getSound().vcf.cutoffHz, 1800.0f);
    // A preset never changes the editor layout or the preset folder.
    EXPECT_FALSE (second.presetsVisible);
    EXPECT_EQ (second.presets.getFolderPath(), folderBefore);

    // A newer version and a foreign file are refused and do not become current.
    auto newer = saved;
    // Byte 4 is the version word's low byte: 30 makes the stream newer than the engine reads.
    static_cast<std::uint8_t*> (newer.getData())[4] = 30;
    temp.folder.getChildFile ("Newer.tlv").replaceWithData (newer.getData(), newer.getSize());
    temp.write ("Text.tlv", "not a sound");
    second.setPresetFolder (temp.folder);
    // Bass.tlv, Newer.tlv and Text.tlv.
    ASSERT_EQ (second.presets.getFiles().size(), 3);
    EXPECT_FALSE (second.loadPresetFile (temp.folder.getChildFile ("Newer.tlv")));
    // A refused file load shows no dialog.
    EXPECT_TRUE (scoped.dialogs->shown.empty());
    for (int index : { 1, 2, 3 })
        EXPECT_FALSE (second.loadPreset (index)) << index;
    EXPECT_EQ (second.getCurrentPresetPath(), bass.getFullPathName());
    EXPECT_EQ (scoped.dialogs->shown.size(), 3u);
    EXPECT_EQ (scoped.dialogs->shown[0].message, "Failed to load file.");
    // Index 0, which the list sets to Bass, still loads after the refusals.
    EXPECT_TRUE (second.loadPreset (0));
}

TEST (EngineStateTest, APresetFileThatEndsEarlyIsRefusedWholeWhileTheHostStateReadsAsFarAsItGoes)
{
    ScopedDialogs scoped;
    test::TempFolder temp;
    MEngine source (nullptr);
    changeEverything (source);
    const auto whole = temp.folder.getChildFile ("Whole.tlv");
    ASSERT_TRUE (source.savePreset (whole));
    juce::MemoryBlock saved;
    whole.loadFileAsData (saved);

    MEngine engine (nullptr);
    ASSERT_TRUE (engine.savePreset (temp.folder.getChildFile ("Mine.tlv")));
    const auto cut = temp.folder.getChildFile ("Cut.tlv");
    cut.create();
    engine.setPresetFolder (temp.folder);
    // The empty Cut.tlv is the first file in the list, so loadPreset (0) reads it.
    ASSERT_EQ (engine.presets.getFile (0), cut);
    const auto current = engine.getCurrentPresetPath();
    const auto before = stateOf (engine);

    // Cut anywhere after the version, by a file load and by a list load: the
    // sound, the learned controllers, the host values and the current preset
    // stay, and the list load tells the user.
    int refused = 0;
    // From 8 bytes, just past the version, to one byte short of the whole file.
    for (size_t size = 8; size < saved.getSize(); ++size, ++refused)
    {
        ASSERT_TRUE (cut.replaceWithData (saved.getData(), size));
        EXPECT_FALSE (engine.loadPresetFile (cut)) << size;
        EXPECT_FALSE (engine.loadPreset (0)) << size;
        EXPECT_EQ (stateOf (engine), before) << size;
        EXPECT_EQ (engine.getCurrentPresetPath(), current) << size;
    }
    // One dialog per list load and none for the file loads, so as many as there were sizes.
    ASSERT_EQ (scoped.dialogs->shown.size(), (size_t) refused);
    EXPECT_EQ (scoped.dialogs->shown.back().message, "Failed to load file.");

    // The host's own state is read as far as it goes.
    EXPECT_EQ (engine.loadStateFromMemory (saved.getData(), (int) saved.getSize() - 4), MEngine::StateLoad::cutShort);
    EXPECT_EQ (engine.getSound().vcf.cutoffHz, 1800.0f);
    // The whole file loads after all the refusals.
    EXPECT_TRUE (engine.loadPresetFile (whole));
}

TEST (EngineStateTest, ASoundNamingItsModelAgainBringsBackTheRowItReplaced)
{
    MEngine engine (nullptr);
    const auto old = OldStream::make (29); // names "old model" at index 1
    ASSERT_TRUE (readBlock (engine, old));
    // Row 1 now holds the stream's times, 1 to 32, while its name stays "fast-paced".
    EXPECT_EQ (engine.models.getTimes (1)[0], 1.0f);
    EXPECT_EQ (engine.getModelName (1), "fast-paced");

    MEngine named (nullptr);
    named.setValue (P::talvType, 1.0f, 0);
    // A stream naming model 1 with no times of its own puts the fast-paced row back.
    ASSERT_TRUE (readBlock (engine, stateOf (named)));
    EXPECT_EQ (engine.models.getTimes (1), ModelTable::getFastPacedTimes());
}

TEST (EngineStateTest, ProcessorStateRoundTripRendersTheSameSound)
{
    constexpr double rate = 44100.0;
    // 44 blocks of 512 samples at 44.1 kHz is about 0.51 s.
    constexpr int blockSize = 512, blocks = 44;

    const auto render = [] (GlissaroAudioProcessor& processor)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
                for (int key : { 60, 64, 67 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 90), 0);
            if (b == 25)
                midi.addEvent (juce::MidiMessage::noteOff (1, 64), 0);
            processor.processBlock (buffer, midi);
            // The output is stored block by block, channel 0's 512 samples and then channel 1's,
            // not interleaved by sample.
            for (int ch = 0; ch < 2; ++ch)
                out.insert (out.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
        }
        return out;
    };

    GlissaroAudioProcessor original;
    original.prepareToPlay (rate, blockSize);
    auto& engine = original.getEngine();
    // The section is off by default, so only the settings below set this sound apart from the
    // untouched one.
    ASSERT_FALSE (engine.talvoraActive.load());
    for (const auto& [id, value, sub] : std::vector<std::tuple<int, float, int>> {
             { P::vco1Wave, 2.0f, 0 }, { P::vcoMix, 40.0f, 0 }, { P::vco2Coarse, 7.0f, 0 }, { P::vco1Shape, 30.0f, 0 },
             { P::vcfCutoff, 2500.0f, 0 }, { P::vcfResonance, 40.0f, 0 }, { P::vcfType, 2.0f, 0 },
             { P::env1Attack, 15.0f, 0 }, { P::env1Sustain, -10.0f, 0 }, { P::env1Sensitivity, 60.0f, 0 },
             { P::driveActive, 1.0f, 0 }, { P::drive, 30.0f, 0 }, { P::mainVolume, -3.0f, 0 },
             { P::lfoRate, 4.0f, 0 }, { P::vcfModLfo, 20.0f, 0 } })
        engine.setValue (id, value, sub);

    juce::MemoryBlock state;
    original.getStateInformation (state);

    GlissaroAudioProcessor restored;
    restored.prepareToPlay (rate, blockSize);
    // The restored processor is prepared before its state is loaded, as the original was before
    // its settings.
    restored.setStateInformation (state.getData(), (int) state.getSize());

    GlissaroAudioProcessor untouched;
    untouched.prepareToPlay (rate, blockSize);

    const auto a = render (original);
    const auto b = render (restored);
    const auto c = render (untouched);
    ASSERT_TRUE (test::allFinite (a.data(), (int) a.size()));

    // From 0.2 s on, after the master gain's ramp to the loaded volume.
    const size_t from = (size_t) (0.2 * rate) / blockSize * blockSize * 2;
    double difference = 0.0, fromDefault = 0.0;
    for (size_t i = from; i < a.size(); ++i)
    {
        difference = std::max (difference, (double) std::abs (a[i] - b[i]));
        fromDefault = std::max (fromDefault, (double) std::abs (a[i] - c[i]));
    }
    // The original is not silent, so a small difference means something.
    EXPECT_GT (test::rms (a.data() + from, (int) (a.size() - from)), 0.01);
    EXPECT_LT (test::toDecibels (difference), -120.0);
    // The settings must move the sound by more than -40 dB from the untouched one, or the round
    // trip would prove nothing.
    EXPECT_GT (test::toDecibels (fromDefault), -40.0);
}
}
