// The reading half of the state sections: every older stream version with
// its replacement values, counts bounded by the data, and every value brought
// into the range the controls could have set.

#include "engine/persistence/StateSections.h"
#include "engine/parameters/SoundRanges.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace talvora
{
namespace
{
// The stream version from which each field is present, or below which its
// value is read but replaced.
namespace Since
{
    // Versions are compared with >=, so a version 7 stream has the oscillator flag but not the
    // pitch-mod switch, which starts at 11.
    constexpr std::uint32_t lfoModulation = 2, modelIndex = 2;
    constexpr std::uint32_t env2Early = 3;
    constexpr std::uint32_t talvoraActive = 4;
    constexpr std::uint32_t talvoraSwitches = 5;
    constexpr std::uint32_t talvoraTime = 6, vcfModulation = 6;
    constexpr std::uint32_t oscillatorFlag = 7;
    constexpr std::uint32_t curves = 8, lfoSync = 8;
    constexpr std::uint32_t drive = 9;
    constexpr std::uint32_t oscillatorWaves = 10;
    constexpr std::uint32_t pitchModSwitch = 11;
    constexpr std::uint32_t storedInteger = 12;
    constexpr std::uint32_t midiChannel = 13;
    constexpr std::uint32_t talvoraSize = 14, editorLayout = 14;
    constexpr std::uint32_t numVoices = 15;
    constexpr std::uint32_t signedModulation = 16;
    constexpr std::uint32_t windowedWidth = 17;
    constexpr std::uint32_t shapeModSwitch = 18;
    constexpr std::uint32_t modelTimes = 19;
    constexpr std::uint32_t vcfType = 20;
    constexpr std::uint32_t vcfStoredSwitch = 21;
    constexpr std::uint32_t velocityAmount = 23;
    constexpr std::uint32_t keyTracking = 24;
    constexpr std::uint32_t browserLayout = 26;
    constexpr std::uint32_t talvoraGain = 27;
    constexpr std::uint32_t env2PercentLevels = 28;
    constexpr std::uint32_t talvoraFilterModulation = 29, vcfSwitch = 29;
}

/** Field access for one stream: absent fields keep their value, non-finite
    floats too. */
struct FieldReader
{
    StateStream::Reader& in;
    std::uint32_t version;

    bool has (std::uint32_t since) const noexcept { return version >= since; }

    // A non-finite float leaves the field as it was, because the current value is passed as the
    // fallback; bools are taken as read.
    void read (float& field) noexcept { field = in.readFloatOr (field); }
    void read (bool& field) noexcept { field = in.readBool(); }

    // When the stream is older than since, nothing is consumed and the field keeps its current
    // value, so the later reads stay aligned.
    void readSince (std::uint32_t since, float& field) noexcept { if (has (since)) read (field); }
    void readSince (std::uint32_t since, bool& field) noexcept { if (has (since)) read (field); }

    /** A float that older streams stored in another form: convert maps the
        value read while the version is below since. */
    template <typename Convert>
    void readConverted (std::uint32_t since, float& field, Convert convert) noexcept
    {
        // The float is always consumed to keep later fields aligned, even when it is dropped for
        // being non-finite or for converting to a non-finite value.
        const float value = in.readFloat();
        if (! std::isfinite (value))
            return;
        // Example: on a version 15 stream, an oscillator LFO depth stored as -0.6 becomes 0.3
        // through halfMagnitude; from version 16 on, -0.6 is kept as it is.
        const float converted = has (since) ? value : convert (value);
        if (std::isfinite (converted))
            field = converted;
    }
};

/** Reads a record count and that many records into records; records beyond
    the engine's own are read into a scratch record, and the loop stops once
    the data is used up. */
template <typename Record, size_t size, typename ReadRecord>
void readRecords (StateStream::Reader& in, std::array<Record, size>& records, ReadRecord readRecord)
{
    const int count = in.readInt();
    // A negative count reads nothing, and expectMore keeps a huge count from a damaged stream from
    // running past the data.
    for (int i = 0; i < count && in.expectMore(); ++i)
    {
        Record spare;
        // A surplus record is read into a fresh spare, so the stream moves on while the engine's
        // own records stay untouched.
        readRecord (i < (int) size ? records[(size_t) i] : spare);
    }
}

float halfMagnitude (float v) noexcept { return std::abs (v) * 0.5f; }

/** Old streams stored the oscillator waves in another numbering. */
int convertOldWave (int wave) noexcept
{
    // Any old number other than 19, 20 or 21 becomes 0.
    switch (wave)
    {
        case 19: return 1;
        case 20: return 2;
        case 21: return 3;
        default: return 0;
    }
}
}

//==============================================================================
void StateSections::read (StateStream::Reader& in, const StateReadContext& context, SoundSettings& sound,
                          EngineStateFields& engine, StoredModelTimes& model)
{
    // Each section reader consumes its tag first. A wrong tag leaves that section's settings as
    // they were, but the stream has still moved on by one string.
    readEnvelopes (in, context, sound);
    readLfos (in, context, sound);
    readSources (in, context, sound);
    readTalvora (in, context, sound, model);
    readTalvoraEnvelope (in, context, sound);
    readEngine (in, context, sound, engine);
    // Whatever the stream held, the sound keeps to what the controls can set.
    SoundRanges::limit (sound);
}

bool StateSections::readTag (StateStream::Reader& in, const char* tag)
{
    // At the end of the data no string is read, so every later section sees the same end and is
    // skipped as well.
    if (! in.expectMore())
        return false;
    return in.readString() == juce::String (tag);
}

//==============================================================================
void StateSections::readEnvelopes (StateStream::Reader& in, const StateReadContext& context, SoundSettings& sound)
{
    if (! readTag (in, "Envelopes"))
        return;

    FieldReader f { in, context.version };
    readRecords (in, sound.env1, [&f] (Env1Settings& record)
    {
        f.read (record.attackMs);
        f.read (record.time2Ms);
        f.read (record.decayMs);
        f.read (record.releaseMs);
        f.read (record.sustainDb);
        f.readSince (Since::curves, record.attackCurve);
    });
}

void StateSections::readLfos (StateStream::Reader& in, const StateReadContext& context, SoundSettings& sound)
{
    if (! readTag (in, "LFOs"))
        return;

    FieldReader f { in, context.version };
    readRecords (in, sound.lfo, [&f, &in] (LfoSettings& lfo)
    {
        lfo.wave = in.readInt();
        f.read (lfo.lateMs);
        f.read (lfo.rateHz);
        f.read (lfo.phaseDegrees);
        f.readSince (Since::lfoModulation, lfo.env1Depth);
        f.readSince (Since::lfoModulation, lfo.env2Depth);
        f.readSince (Since::lfoModulation, lfo.earlyPercent);
        f.readSince (Since::lfoSync, lfo.numerator);
        f.readSince (Since::lfoSync, lfo.denominator);
        f.readSince (Since::lfoSync, lfo.sync);
    });
}

void StateSections::readSources (StateStream::Reader& in, const StateReadContext& context, SoundSettings& sound)
{
    if (! readTag (in, "Sources"))
        return;

    FieldReader f { in, context.version };
    readRecords (in, sound.oscillators, [&f, &in] (OscillatorSettings& osc)
    {
        f.read (osc.enabled);
        // The raw wave stays in a local until the whole record is read, so it can be renumbered
        // for old streams.
        int wave = in.readInt();
        f.read (osc.gain);
        f.read (osc.coarse);
        f.read (osc.fine);
        in.readFloat(); // reserved
        f.read (osc.shape);
        f.readConverted (Since::signedModulation, osc.lfoDepth, halfMagnitude);
        f.read (osc.env1Depth);
        f.read (osc.env2Depth);
        // For streams older than a switch's version, no bool is consumed, through
        // short-circuiting. auxFlag and shapeMod then become false and pitchMod becomes true.
        osc.auxFlag = f.has (Since::oscillatorFlag) && in.readBool();
        osc.pitchMod = ! f.has (Since::pitchModSwitch) || in.readBool();
        osc.shapeMod = f.has (Since::shapeModSwitch) && in.readBool();

        if (! f.has (Since::oscillatorWaves))
        {
            if (osc.enabled)
                std::printf ("old type %d\n", wave);
            // Before version 10 the wave is renumbered and shape is zeroed: a stored 20 becomes 2,
            // and a stored 5 becomes 0.
            wave = convertOldWave (wave);
            osc.shape = 0.0f;
        }
        // A wave the oscillators do not know plays nothing.
        osc.wave = wave >= 0 && wave < OscillatorWave::numWaves ? wave : (int) OscillatorWave::off;
    });
}

void StateSections::readTalvora (StateStream::Reader& in, const StateReadContext& context, SoundSettings& sound,
                                 StoredModelTimes& model)
{
    if (! readTag (in, "Talvora"))
        return;

    FieldReader f { in, context.version };
    auto& t = sound.talvora;
    t.density = in.readInt();
    f.read (t.renderMs);
    // Streams before version 6 read this float and drop it, and the time becomes 1000 ms whatever
    // was stored.
    f.readConverted (Since::talvoraTime, t.timeMs, [] (float) { return 1000.0f; });
    f.read (t.stored79);
    f.read (t.stored80);
    f.read (t.spreadPercent);
    f.read (t.stored83);
    f.read (t.cutoffHz);
    f.read (t.resonancePercent);
    f.read (t.filterActive);
    // Streams before version 29 lack these three fields and get fixed values instead: no filter
    // modulation and filter type 4.
    if (f.has (Since::talvoraFilterModulation))
    {
        f.read (t.filterModEnv2);
        f.read (t.filterModLfo);
        t.filterType = in.readInt();
    }
    else
    {
        t.filterModEnv2 = 0.0f;
        t.filterModLfo = 0.0f;
        t.filterType = 4;
    }
    // Before version 14 the size becomes 50 percent whatever float was stored.
    f.readConverted (Since::talvoraSize, t.sizePercent, [] (float) { return 50.0f; });
    f.readConverted (Since::signedModulation, t.modLfo, halfMagnitude);
    f.read (t.modEnv1);
    f.read (t.modEnv2);
    t.modDelays = in.readInt();
    // Streams before version 2 carry no model index; they keep the current index and count as
    // being in the table.
    bool indexInTable = true;
    if (f.has (Since::modelIndex))
    {
        const int index = in.readInt();
        // An out-of-range index is clamped into the table, so -3 becomes 0, and indexInTable
        // records that it was clamped.
        indexInTable = juce::isPositiveAndBelow (index, ModelTable::maxModels);
        t.modelIndex = juce::jlimit (0, ModelTable::maxModels - 1, index);
    }
    if (f.has (Since::talvoraSwitches))
    {
        in.readBool(); // id 96: always false after a read
        f.read (t.freeze);
    }
    t.stored96 = false;
    if (f.has (Since::windowedWidth))
    {
        f.read (t.windowed);
        f.read (t.widthPercent);
    }
    else
    {
        // Older streams have no windowed switch, and the width keeps its current value.
        t.windowed = false;
    }

    // model is reset before the version check, so a stream before version 19 reports no stored
    // times at all.
    model = {};
    if (! f.has (Since::modelTimes))
        return;

    model.present = true;
    model.indexInTable = indexInTable;
    model.name = in.readString();
    const int count = in.readInt();
    // The count is clamped to 0..numModelTimes: a negative count reads no times, and a larger
    // count fills every slot before the rest is skipped.
    model.count = juce::jlimit (0, numModelTimes, count);
    // A non-finite time is left to the caller (the row keeps its own); the
    // others keep to the times a model can hold.
    for (int i = 0; i < model.count; ++i)
    {
        const float time = in.readFloat();
        // For example, -5 is stored as 0, and a time above maxTimeMs is stored as maxTimeMs.
        model.times[(size_t) i] = std::isfinite (time) ? juce::jlimit (0.0f, ModelTable::maxTimeMs, time) : time;
    }
    // Times beyond the 32nd are skipped while data remains.
    for (int i = model.count; i < count && in.expectMore(); ++i)
        in.readFloat();
}

void StateSections::readTalvoraEnvelope (StateStream::Reader& in, const StateReadContext& context, SoundSettings& sound)
{
    if (! readTag (in, "TalvoraEnvelope"))
        return;

    FieldReader f { in, context.version };
    auto& env2 = sound.env2;
    // Levels before version 28 were decibels: 0 dB gives 100 percent, -6 dB about 50.1 percent,
    // and -20 dB 10 percent.
    const auto fromDecibels = [] (float db) { return 100.0f * std::pow (10.0f, db * 0.05f); };

    f.read (env2.repeat);
    const int count = in.readInt();
    // The engine's five stages read as zeros past the end of the data;
    // surplus stages are skipped only while data remains.
    for (int i = 0; i < count && (i < numStages || in.expectMore()); ++i)
    {
        Env2Stage spare;
        auto& stage = i < numStages ? env2.stages[i] : spare;
        f.read (stage.on);
        f.read (stage.timeMs);
        f.readConverted (Since::env2PercentLevels, stage.levelPercent, fromDecibels);
        f.readSince (Since::curves, stage.curvePercent);
    }
    // Missing stages get zero time, and from the third stage on each copies the level before it.
    // With a count of 2, stages 2 to 4 all take stage 1's level.
    if (count < numStages)
    {
        for (int i = juce::jmax (0, count); i < numStages; ++i)
        {
            env2.stages[i].timeMs = 0.0f;
            env2.stages[i].levelPercent = 0.0f;
        }
        for (int i = juce::jmax (2, count); i < numStages; ++i)
            env2.stages[i].levelPercent = env2.stages[i - 1].levelPercent;
    }

    f.readSince (Since::env2Early, env2.earlyPercent);
    // centered is read only from version 28 on; older streams get false without a bool being
    // consumed.
    env2.centered = f.has (Since::env2PercentLevels) && in.readBool();
}

void StateSections::readEngine (StateStream::Reader& in, const StateReadContext& context, SoundSettings& sound,
                                EngineStateFields& engine)
{
    if (! readTag (in, "Engine"))
        return;

    FieldReader f { in, context.version };
    auto& vcf = sound.vcf;

    f.read (sound.masterGain);
    f.read (sound.mix.dryGain);
    f.read (sound.mix.wetGain);
    // Before version 27 the Talvora gain is not stored and is set to 1.0.
    if (f.has (Since::talvoraGain))
        f.read (sound.mix.talvoraGain);
    else
        sound.mix.talvoraGain = 1.0f;
    f.read (vcf.cutoffHz);
    f.read (vcf.resonancePercent);
    // Before version 16 the filter LFO depth becomes its absolute value, not half of it like the
    // other old depths.
    f.readConverted (Since::signedModulation, vcf.lfoDepth, [] (float v) { return std::abs (v); });
    f.read (vcf.env1Depth);
    const int type = in.readInt();
    // The type int is always consumed to stay aligned, but before version 20 it is replaced by
    // type 4.
    vcf.type = f.has (Since::vcfType) ? type : 4;
    if (f.has (Since::vcfSwitch))
        f.read (vcf.on);
    else
        vcf.on = true;
    f.read (vcf.storedFloat);
    if (f.has (Since::vcfStoredSwitch))
    {
        f.read (vcf.storedSwitch);
    }
    else
    {
        // Streams before version 21 hold two floats where the switch now is; both are read and
        // dropped, and the switch is off.
        in.readFloat();
        in.readFloat();
        vcf.storedSwitch = false;
    }
    // Before version 4 Talvora is active and no bool is read.
    engine.talvoraActive = ! f.has (Since::talvoraActive) || in.readBool();
    // Before version 6 these three values keep their current settings.
    if (f.has (Since::vcfModulation))
    {
        f.read (vcf.env2Depth);
        f.read (vcf.velocityDepth);
        f.read (sound.velocity.sensitivity);
    }
    f.readSince (Since::velocityAmount, sound.velocity.amountPercent);
    f.readSince (Since::keyTracking, vcf.keyTracking);
    if (f.has (Since::drive))
    {
        f.read (sound.drive.active);
        f.read (sound.drive.drive);
        f.read (sound.glideMs);
    }
    else
    {
        // Before version 9 the drive is reset to a default-constructed value and glide to 0 ms.
        sound.drive = {};
        sound.glideMs = 0.0f;
    }
    if (f.has (Since::storedInteger))
        sound.storedInteger = in.readInt();
    if (f.has (Since::midiChannel))
    {
        const int channel = in.readInt();
        // A channel outside 1..16 is consumed but ignored, so 0 or 17 leaves the current channel
        // in place.
        if (channel >= 1 && channel <= 16)
            engine.midiChannel = channel;
    }
    if (f.has (Since::editorLayout))
    {
        f.read (engine.keyboardVisible);
        f.read (engine.editorVisible);
    }
    if (f.has (Since::browserLayout))
    {
        f.read (engine.presetsVisible);
        f.read (engine.delaysVisible);
        engine.presetFolder = in.readString();
    }
    // Streams before version 15 get a single voice.
    engine.numVoices = f.has (Since::numVoices) ? in.readInt() : 1;
}
}
