// The writing half of the state sections: every field of this program's
// version, in stream order.

#include "engine/persistence/StateSections.h"

#include <array>

namespace talvora
{
namespace
{
using S = StateSections;

/** A section of a record count and that many records. */
template <typename Record, size_t size, typename WriteRecord>
void writeRecords (StateStream::Writer& out, const char* tag, const std::array<Record, size>& records,
                   WriteRecord writeRecord)
{
    // The tag comes first, and the reader compares it as a string before anything else. The count
    // is the array's fixed size, so a reader holding fewer records reads the surplus into a spare
    // record.
    out.writeString (tag);
    out.writeInt ((int) size);
    for (const auto& record : records)
        writeRecord (record);
}

void writeEnvelopes (StateStream::Writer& out, const SoundSettings& sound)
{
    // attackCurve is last in the record because streams older than the curves version end each
    // envelope record without it.
    writeRecords (out, "Envelopes", sound.env1, [&out] (const Env1Settings& record)
    {
        out.writeFloat (record.attackMs);
        out.writeFloat (record.time2Ms);
        out.writeFloat (record.decayMs);
        out.writeFloat (record.releaseMs);
        out.writeFloat (record.sustainDb);
        out.writeFloat (record.attackCurve);
    });
}

void writeLfos (StateStream::Writer& out, const SoundSettings& sound)
{
    writeRecords (out, "LFOs", sound.lfo, [&out] (const LfoSettings& lfo)
    {
        // The wave int comes first, and the sync fields close the record, in the order the reader
        // expects for the current version.
        out.writeInt (lfo.wave);
        out.writeFloat (lfo.lateMs);
        out.writeFloat (lfo.rateHz);
        out.writeFloat (lfo.phaseDegrees);
        out.writeFloat (lfo.env1Depth);
        out.writeFloat (lfo.env2Depth);
        out.writeFloat (lfo.earlyPercent);
        out.writeFloat (lfo.numerator);
        out.writeFloat (lfo.denominator);
        out.writeBool (lfo.sync);
    });
}

void writeSources (StateStream::Writer& out, const SoundSettings& sound)
{
    writeRecords (out, "Sources", sound.oscillators, [&out] (const OscillatorSettings& osc)
    {
        // The three switch bools close the record because the reader reads each one only from its
        // own version on.
        out.writeBool (osc.enabled);
        out.writeInt (osc.wave);
        out.writeFloat (osc.gain);
        out.writeFloat (osc.coarse);
        out.writeFloat (osc.fine);
        out.writeFloat (0.0f); // reserved
        out.writeFloat (osc.shape);
        out.writeFloat (osc.lfoDepth);
        out.writeFloat (osc.env1Depth);
        out.writeFloat (osc.env2Depth);
        out.writeBool (osc.auxFlag);
        out.writeBool (osc.pitchMod);
        out.writeBool (osc.shapeMod);
    });
}

void writeTalvora (StateStream::Writer& out, const SoundSettings& sound, const juce::String& modelName,
                   const ModelTable::Times& modelTimes)
{
    const auto& t = sound.talvora;
    out.writeString ("Talvora");
    out.writeInt (t.density);
    out.writeFloat (t.renderMs);
    out.writeFloat (t.timeMs);
    out.writeFloat (t.stored79);
    out.writeFloat (t.stored80);
    out.writeFloat (t.spreadPercent);
    out.writeFloat (t.stored83);
    out.writeFloat (t.cutoffHz);
    out.writeFloat (t.resonancePercent);
    out.writeBool (t.filterActive);
    out.writeFloat (t.filterModEnv2);
    out.writeFloat (t.filterModLfo);
    out.writeInt (t.filterType);
    out.writeFloat (t.sizePercent);
    out.writeFloat (t.modLfo);
    out.writeFloat (t.modEnv1);
    out.writeFloat (t.modEnv2);
    out.writeInt (t.modDelays);
    out.writeInt (t.modelIndex);
    // This bool keeps the layout only: the reader consumes it and sets stored96 to false after
    // every load.
    out.writeBool (t.stored96);
    out.writeBool (t.freeze);
    out.writeBool (t.windowed);
    out.writeFloat (t.widthPercent);
    // The model name and times end the section; the reader keeps at most numModelTimes times and
    // skips any surplus.
    out.writeString (modelName);
    out.writeInt (S::numModelTimes);
    for (const float time : modelTimes)
        out.writeFloat (time);
}

void writeTalvoraEnvelope (StateStream::Writer& out, const SoundSettings& sound)
{
    const auto& env2 = sound.env2;
    out.writeString ("TalvoraEnvelope");
    // The stage count comes before the stages, and each stage is written as on, time, level in
    // percent and curve.
    out.writeBool (env2.repeat);
    out.writeInt (S::numStages);
    for (const auto& stage : env2.stages)
    {
        out.writeBool (stage.on);
        out.writeFloat (stage.timeMs);
        out.writeFloat (stage.levelPercent);
        out.writeFloat (stage.curvePercent);
    }
    out.writeFloat (env2.earlyPercent);
    // centered is last because only streams from the percent-levels version carry it.
    out.writeBool (env2.centered);
}

void writeEngine (StateStream::Writer& out, const SoundSettings& sound, const EngineStateFields& engine)
{
    const auto& vcf = sound.vcf;
    out.writeString ("Engine");
    out.writeFloat (sound.masterGain);
    out.writeFloat (sound.mix.dryGain);
    out.writeFloat (sound.mix.wetGain);
    out.writeFloat (sound.mix.talvoraGain);
    out.writeFloat (vcf.cutoffHz);
    out.writeFloat (vcf.resonancePercent);
    out.writeFloat (vcf.lfoDepth);
    out.writeFloat (vcf.env1Depth);
    out.writeInt (vcf.type);
    out.writeBool (vcf.on);
    out.writeFloat (vcf.storedFloat);
    out.writeBool (vcf.storedSwitch);
    // talvoraActive sits among the filter fields because that is where the reader looks for it.
    out.writeBool (engine.talvoraActive);
    out.writeFloat (vcf.env2Depth);
    out.writeFloat (vcf.velocityDepth);
    out.writeFloat (sound.velocity.sensitivity);
    out.writeFloat (sound.velocity.amountPercent);
    out.writeFloat (vcf.keyTracking);
    out.writeBool (sound.drive.active);
    out.writeFloat (sound.drive.drive);
    out.writeFloat (sound.glideMs);
    out.writeInt (sound.storedInteger);
    out.writeInt (engine.midiChannel);
    out.writeBool (engine.keyboardVisible);
    out.writeBool (engine.editorVisible);
    out.writeBool (engine.presetsVisible);
    out.writeBool (engine.delaysVisible);
    out.writeString (engine.presetFolder);
    // numVoices is the last value of the stream and of the Engine section.
    out.writeInt (engine.numVoices);
}
}

// The section order is fixed: StateSections::read reads the same six sections in this order, each
// behind its tag.
void StateSections::write (StateStream::Writer& out, const SoundSettings& sound, const EngineStateFields& engine,
                           const juce::String& modelName, const ModelTable::Times& modelTimes)
{
    writeEnvelopes (out, sound);
    writeLfos (out, sound);
    writeSources (out, sound);
    writeTalvora (out, sound, modelName, modelTimes);
    writeTalvoraEnvelope (out, sound);
    writeEngine (out, sound, engine);
}
}
