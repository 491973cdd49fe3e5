// The value map: every ParameterId written and read in its own unit, with the
// effects a change needs (voices re-reading their settings, a change message,
// a cloud reset or re-render, a voice-count change).

#include "engine/MEngine.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/parameters/ParameterId.h"
#include "engine/voices/VoiceManager.h"
#include "engine/GlobalSettings.h"
#include "engine/dsp/ValueConversions.h"

#include <cmath>

namespace talvora
{
namespace
{
using namespace ValueConversions;
namespace P = ParameterId;

int stageIndex (int subIndex) noexcept
{
    return clampInt (subIndex, 0, Env2Settings::numStages - 1);
}

/** "LFO Nom" and "LFO Denom" keep whole numbers of at least 1. */
float syncFactor (float v) noexcept
{
    // Anything at or below 1 is lifted to 1 before the half is added, so 0.3, -5 and 1 all give
    // the same factor; with truncated cutting the fraction, 2.4 gives 2 and 2.5 gives 3.
    return (float) truncated ((v > 1.0f ? v : 1.0f) + 0.5f);
}

// Equal-power mix: the wet gain is the square root of the clamped fraction, and dryFromMix takes
// the root of what is left, so the two squares always add to 1. At 50 both are about 0.707; at 25
// wet is 0.5 and dry about 0.866; 150 acts as 100 (wet 1, dry 0).
float wetFromMix (float percent) noexcept
{
    return std::sqrt (juce::jlimit (0.0f, 100.0f, percent) / 100.0f);
}

// Uses the same clamp as wetFromMix, so a percent outside 0 to 100 never gives a root of a
// negative number.
float dryFromMix (float percent) noexcept
{
    return std::sqrt (1.0f - juce::jlimit (0.0f, 100.0f, percent) / 100.0f);
}

// The rounding setters: writeValue stores what these give, and
// getValueAfterWrite answers it, so host writes that change nothing are
// recognised without a second copy of each rule.
int filterTypeOf (float v) noexcept   { return clampInt (truncated (v), 0, 17); }
int lfoWaveOf (float v) noexcept      { return clampInt (truncated (v), 0, 7); }
int modDelaysOf (float v) noexcept    { return clampInt (truncated (v), 0, 32); }
int stageOf (float v) noexcept        { return stageIndex (truncated (v)); }
// Strictly above one half: exactly 0.5 still selects the first page (false).
bool filterPageOf (float v) noexcept  { return v > 0.5f; }
}

//==============================================================================
void MEngine::setValue (int id, float value, int subIndex)
{
    // A value that is not finite is dropped before a stamp is taken or anything is posted, so it
    // neither holds a slot nor reaches the draft.
    if (! std::isfinite (value))
        return;
    const int slot = getSlotIndex (id);
    // Ids without a host slot (slot below 0) carry stamp 0. For the others the stamp lets
    // applyEditorValue tell whether a host value of the same slot was written after this edit.
    const PendingHostValues::Edit write { id, subIndex, value, slot >= 0 ? pendingHostValues.stampLatest (slot) : 0u };

    // The draft argument is ignored: applyEditorValue writes through soundDraft. It passes false
    // as deferEffects, so this write raises the immediate effect flags rather than the deferred
    // ones.
    auto apply = [&] (SoundSnapshot&, WriteEffects& effects) { applyEditorValue (write, false, effects); };

    // Editor writes posted earlier and not yet taken go first: this one
    // follows them through the queue.
    if (! pendingHostValues.editsWait() && soundWriters.tryEnter())
    {
        editInside (apply, WaitingValues::before, EditedSlots::marked);
        return;
    }

    // Posted, then the gate is tried again, as a host value is: should the
    // writer inside have taken the waiting values already, it sees this one
    // when it leaves.
    if (canBePosted (id) && pendingHostValues.postEdit (id, subIndex, value, write.stamp))
    {
        applyPendingWrites();
        return;
    }
    editDraft (apply, WaitingValues::before, EditedSlots::marked);
}

// Returns false, writing nothing, when a host value stamped after this edit already holds the
// slot. The check is made only when the write lands on what the host slot shows; other sub-indices
// are always written.
bool MEngine::applyEditorValue (const PendingHostValues::Edit& write, bool deferEffects, WriteEffects& effects)
{
    // Only a host value of the slot written after it can be newer.
    const int slot = getSlotIndex (write.id);
    if (slot >= 0 && landsOnHostSlot (soundDraft.sound, write.id, write.subIndex)
        && ! pendingHostValues.markApplied (slot, write.stamp))
        return false;
    markStale (write.id);
    writeSound (soundDraft, write.id, write.value, write.subIndex, deferEffects, effects);
    return true;
}

bool MEngine::canBePosted (int id) noexcept
{
    // Id 0, ids at or past the queue's range, and the two ids that change the voices or clouds
    // themselves (talvActive, maxNumVoices) are never posted and go through the gate.
    return id > 0 && id < PendingHostValues::numIds && id != P::talvActive && id != P::maxNumVoices;
}

bool MEngine::landsOnHostSlot (const SoundSettings& sound, int id, int subIndex) noexcept
{
    // The host's Env-2 slots show only the selected stage: with stage 2 selected, a write to stage
    // 0 lands on no host slot. The sub-index is clamped first, as writeSound clamps it.
    if (id >= P::env2StageOn && id <= P::env2Curve)
        return stageIndex (subIndex) == sound.env2.selectedStage;
    // The host slot is the first oscillator's: sub-index -1 clamps to 0 and lands, 3 clamps to 1
    // and does not.
    if (id >= P::oscOn && id <= P::oscFlag)
        return clampInt (subIndex, 0, 1) == 0;
    return true;
}

// The ranges rely on the ids of each part being contiguous in ParameterId. talvGain is tested in
// the switch before the clouds range, so it stays among the levels wherever its id falls.
MEngine::SoundPart MEngine::soundPartOf (int id) noexcept
{
    // By where writeSound writes and readValue reads: "Talv-Gain" is a
    // level of the mix, and an oscillator value may move the other
    // oscillator's (a Dirac wave, the VCO mix).
    if (id >= P::env1Attack && id <= P::env1Velocity)
        return SoundPart::envelope1;
    if (id >= P::env2StageOn && id <= P::env2Center)
        return SoundPart::envelope2;   // the stage selected decides what the stage slots read
    if (id >= P::vcfOn && id <= P::vcfStoredSwitch)
        return SoundPart::filter;
    if (id >= P::lfoRate && id <= P::lfoDenominator)
        return SoundPart::lfo;
    if (id >= P::oscOn && id <= P::vco2ShapeMod)
        return SoundPart::oscillators;
    switch (id)
    {
        case P::talvGain:
            return SoundPart::levels;
        // These ids write no field of the sound: they raise effects, a request or an atomic
        // outside it.
        case P::talvActive: case P::renderRequest: case P::sustainPedal: case P::voicesActive: case P::maxNumVoices:
            return SoundPart::outside;
        default:
            // Ids in none of the ranges or cases, including those writeSound ignores, count as
            // levels.
            return id >= P::talvRender && id <= P::talvWidth ? SoundPart::clouds : SoundPart::levels;
    }
}

// For these parts one write can change what other slots of the part read: the mix sets both wet
// and dry gain, the selected stage changes what every stage slot reads, and sync, numerator and
// denominator rewrite the LFO rate.
bool MEngine::valuesMoveEachOther (SoundPart part) noexcept
{
    return part == SoundPart::levels || part == SoundPart::envelope2 || part == SoundPart::lfo
        || part == SoundPart::oscillators;
}

// Builds, for each id, the set of slots whose reported value may change when that id is written.
// Only occupied, automatable slots count, and the table reflects the slot assignments at the time
// of the call.
void MEngine::findStaleSlotsOfWrites() noexcept
{
    std::array<SlotSet, (size_t) SoundPart::count> slotsOfPart {};
    for (int slot = 0; slot < numSlots; ++slot)
        if (const auto& s = slots[(size_t) slot]; ! s.isFree() && s.automatable)
            slotsOfPart[(size_t) soundPartOf (s.parameterId)].set ((size_t) slot);
    slotsOutsideTheSound = slotsOfPart[(size_t) SoundPart::outside];

    // The table has exactly one entry for each id from 0 to P::last, so the loop below indexes it
    // within bounds.
    static_assert (std::tuple_size_v<decltype (staleAfterWrite)> == P::last + 1);
    for (int id = 0; id <= P::last; ++id)
    {
        const auto part = soundPartOf (id);
        auto& stale = staleAfterWrite[(size_t) id];
        stale.reset();
        // Writing dryWetMix marks every levels slot stale, wetLevel and dryLevel among them;
        // writing vcfCutoff marks only the slots bound to vcfCutoff.
        if (valuesMoveEachOther (part))
            stale = slotsOfPart[(size_t) part];
        else
            for (int slot = 0; slot < numSlots; ++slot)
                if (slotsOfPart[(size_t) part][(size_t) slot] && slots[(size_t) slot].parameterId == id)
                    stale.set ((size_t) slot);
    }
}

// Envelope values are tried first and oscillator values second, each returning early; all other
// ids go through the switch. fromHost chooses between the immediate and the deferred effect flags.
void MEngine::writeSound (SoundSnapshot& draft, int id, float v, int subIndex, bool fromHost, WriteEffects& effects)
{
    // Checked here too, since host writes reach writeSound without passing through setValue.
    if (! std::isfinite (v))
        return;

    auto& sound = draft.sound;
    if (writeEnvelopeValue (sound, id, v))
    {
        // Envelope writes return before changesVoices is looked at: they raise no markChanged and
        // are counted with 0, where a state load passes 1.
        countEnvelopeChange (draft, 0);
        return;
    }

    if (setOscillatorValue (sound.oscillators, id, v, subIndex))
    {
        // Every oscillator write that setOscillatorValue accepts marks the voices changed.
        effects.markChanged = true;
        return;
    }

    auto& env2 = sound.env2;
    // Taken for every id, with the sub-index clamped, so the reference is valid even when the id
    // is not a stage value.
    auto& stage = env2.stages[stageIndex (subIndex)];
    auto& lfo = sound.lfo[0];
    auto& vcf = sound.vcf;
    auto& talv = sound.talvora;
    // True unless a case clears it. Cases that clear it are values the voices do not re-read, such
    // as the main volume, the stored integer, the selected stage, the glide time or a render
    // request.
    bool changesVoices = true;
    // Host writes may come on the audio thread: what needs the message
    // thread is left to it.
    auto changeMessage = [&] { (fromHost ? effects.deferredChangeMessage : effects.changeMessage) = true; };
    auto talvoraReset = [&] { (fromHost ? effects.deferredTalvoraReset : effects.talvoraReset) = true; };

    switch (id)
    {
        case P::wetLevel:          sound.mix.wetGain = decibelsToGain (v); break;
        case P::dryLevel:          sound.mix.dryGain = decibelsToGain (v); break;
        // Sets both gains from one percent: 25 gives wet 0.5 and dry about 0.866, overwriting
        // whatever wetLevel or dryLevel set before.
        case P::dryWetMix:
            sound.mix.wetGain = wetFromMix (v);
            sound.mix.dryGain = dryFromMix (v);
            break;
        case P::mainVolume:        sound.masterGain = decibelsToGain (v); changesVoices = false; break;
        case P::storedInteger:     sound.storedInteger = rounded (v); changesVoices = false; break;

        case P::env2StageOn:       stage.on = isOn (v); break;
        case P::env2Time:          stage.timeMs = v; break;
        case P::env2Level:         stage.levelPercent = v; break;
        case P::env2Curve:         stage.curvePercent = v; break;
        case P::env2Repeat:        env2.repeat = isOn (v); break;
        case P::env2Early:         env2.earlyPercent = v; changesVoices = false; break;
        case P::env2Stage:         env2.selectedStage = stageOf (v); changesVoices = false; break;
        case P::env2Center:        env2.centered = isOn (v); changesVoices = false; break;

        // vcfOn, filterPage and talvFilterActive also request a change message, immediate or
        // deferred by where the write came from.
        case P::vcfOn:             vcf.on = isOn (v); changeMessage(); break;
        case P::vcfType:           vcf.type = filterTypeOf (v); break;
        case P::vcfCutoff:         vcf.cutoffHz = v; break;
        case P::vcfResonance:      vcf.resonancePercent = v; break;
        case P::filterPage:
            sound.filterPage = filterPageOf (v);
            changeMessage();
            changesVoices = false;
            break;
        case P::vcfModLfo:         vcf.lfoDepth = v; break;
        case P::vcfModEnv1:        vcf.env1Depth = v; break;
        case P::vcfModEnv2:        vcf.env2Depth = v; break;
        case P::vcfModVelocity:    vcf.velocityDepth = v; break;
        case P::vcfModKey:         vcf.keyTracking = v; changesVoices = false; break;
        case P::vcfStoredFloat:    vcf.storedFloat = v; break;
        case P::vcfStoredSwitch:   vcf.storedSwitch = isOn (v); break;

        case P::lfoRate:
            // While synced the tempo sets the rate: a written one gives way at once.
            lfo.rateHz = v;
            updateSyncedLfoRate (sound);
            break;
        case P::lfoLate:           lfo.lateMs = v; break;
        case P::lfoWave:           lfo.wave = lfoWaveOf (v); break;
        // The switch is also kept in the atomic lfoSync outside the sound, as readState does after
        // a load.
        case P::lfoSync:
            lfo.sync = isOn (v);
            lfoSync.store (lfo.sync);
            updateSyncedLfoRate (sound);
            break;
        case P::lfoPhase:          lfo.phaseDegrees = v; changesVoices = false; break;
        case P::lfoModEnv1:        lfo.env1Depth = v; break;
        case P::lfoModEnv2:        lfo.env2Depth = v; break;
        case P::lfoEarly:          lfo.earlyPercent = v; changesVoices = false; break;
        // The factor is made whole before the synced rate is worked out again from it.
        case P::lfoNumerator:      lfo.numerator = syncFactor (v); updateSyncedLfoRate (sound); break;
        case P::lfoDenominator:    lfo.denominator = syncFactor (v); updateSyncedLfoRate (sound); break;

        case P::talvRender:        talv.renderMs = v; changesVoices = false; break;
        // The voices are marked only when the rounded density differs: writing 3.4 while the
        // density is 3 changes nothing for them.
        case P::talvDensity:
        {
            const int density = rounded (v);
            changesVoices = density != talv.density;
            talv.density = density;
            break;
        }
        case P::talvTime:          talv.timeMs = v; break;
        case P::talvStored79:      talv.stored79 = v; changesVoices = false; break;
        case P::talvStored80:      talv.stored80 = v; break;
        case P::talvSpread:        talv.spreadPercent = v; changesVoices = false; break;
        case P::talvStored83:      talv.stored83 = v; changesVoices = false; break;
        case P::talvFilterActive:  talv.filterActive = isOn (v); changeMessage(); break;
        case P::talvFilterType:    talv.filterType = filterTypeOf (v); break;
        case P::talvCutoff:        talv.cutoffHz = v; break;
        case P::talvResonance:     talv.resonancePercent = v; break;
        case P::talvFilterModLfo:  talv.filterModLfo = v; break;
        case P::talvFilterModEnv2: talv.filterModEnv2 = v; break;
        case P::talvSize:          talv.sizePercent = v; changesVoices = false; break;
        case P::talvModLfo:        talv.modLfo = v; break;
        case P::talvModEnv1:       talv.modEnv1 = v; break;
        case P::talvModEnv2:       talv.modEnv2 = v; break;
        case P::talvModDelays:     talv.modDelays = modDelaysOf (v); break;
        // setModelIndex raises the reset and render flags itself, and only for a valid index that
        // differs.
        case P::talvType:          setModelIndex (sound, v, fromHost, effects); changesVoices = false; break;
        case P::talvStored96:      talv.stored96 = isOn (v); break;
        case P::talvFreeze:
            // Only a change resets the clouds: automation that moves the
            // switch within "off" or within "on" must not silence the output.
            if (isOn (v) != talv.freeze)
                talvoraReset();
            talv.freeze = isOn (v);
            changesVoices = false;
            break;
        case P::talvActive:
            // Reconfigures voices and clouds under the busy flag: message thread only
            // (the slot is never automatable, so host writes do not get here).
            if (isOn (v) != talvoraActive.load())
            {
                // Recorded only on a real change, as 1 or 0; the caller does the switching.
                effects.talvoraActive = isOn (v) ? 1 : 0;
                talvoraReset();
            }
            changesVoices = false;
            break;
        // The value is ignored: any write asks every key to render again, which is why readState
        // passes 0.
        case P::renderRequest:
            effects.renderAll = true;
            changesVoices = false;
            break;
        case P::talvWindowed:      talv.windowed = isOn (v); changesVoices = false; break;
        case P::talvWidth:         talv.widthPercent = v; changesVoices = false; break;
        case P::talvGain:          sound.mix.talvoraGain = decibelsToGain (v); break;

        case P::sustainPedal:
            // The held note-offs belong to the audio thread: it takes the new
            // pedal state at its next block.
            sustainRequest.store (isOn (v) ? 1 : 0);
            changesVoices = false;
            break;
        case P::driveActive:       sound.drive.active = isOn (v); break;
        case P::drive:             sound.drive.drive = v; break;
        case P::glideTime:         sound.glideMs = v; changesVoices = false; break;
        // Only the requested count travels in the effects; the polyphony finally used is what
        // polyphonyFor gives for it.
        case P::maxNumVoices:      effects.numVoices = truncated (v); changesVoices = false; break;

        // Ids with no field are ignored and mark nothing.
        default:                   changesVoices = false; break;
    }

    if (changesVoices)
        effects.markChanged = true;
}

//==============================================================================
bool MEngine::writeEnvelopeValue (SoundSettings& sound, int id, float v)
{
    // Writes the field of both Env-1 records through a pointer to member, so an edit always gives
    // the two records the same value.
    auto writeBoth = [&sound] (float Env1Settings::* field, float value)
    {
        for (auto& record : sound.env1)
            record.*field = value;
    };

    switch (id)
    {
        case P::env1Attack:      writeBoth (&Env1Settings::attackMs, v); return true;
        case P::env1Time2:       writeBoth (&Env1Settings::time2Ms, v); return true;
        case P::env1Decay:       writeBoth (&Env1Settings::decayMs, v); return true;
        case P::env1Sustain:     writeBoth (&Env1Settings::sustainDb, v); return true;
        case P::env1Release:     writeBoth (&Env1Settings::releaseMs, v); return true;
        case P::env1AttackCurve: writeBoth (&Env1Settings::attackCurve, v); return true;
        case P::env1Sensitivity:
            // The curve is rebuilt in the draft: readers get it whole with the new sensitivity.
            sound.velocity.sensitivity = v;
            sound.velocity.curve.build (v);
            return true;
        case P::env1Velocity:    sound.velocity.amountPercent = v; return true;
        default:                 return false;
    }
}

float MEngine::readEnvelopeValue (const SoundSettings& sound, int id, int subIndex) noexcept
{
    // The sub-index picks one of the two records, clamped to 0 or 1.
    const auto& record = sound.env1[(size_t) clampInt (subIndex, 0, 1)];
    switch (id)
    {
        case P::env1Attack:      return record.attackMs;
        case P::env1Time2:       return record.time2Ms;
        case P::env1Decay:       return record.decayMs;
        case P::env1Sustain:     return record.sustainDb;
        case P::env1Release:     return record.releaseMs;
        case P::env1AttackCurve: return record.attackCurve;
        case P::env1Sensitivity: return sound.velocity.sensitivity;
        case P::env1Velocity:    return sound.velocity.amountPercent;
        default:                 return 0.0f;
    }
}

//==============================================================================
float MEngine::getValue (int id, int subIndex)
{
    // Looked up before the sound is read: a write no longer in flight is in it.
    const auto inFlight = pendingHostValues.editInFlight (id, subIndex);
    const auto sound = getSound();
    // A write still in flight is answered as it will read once applied, worked out from the
    // current sound.
    return inFlight ? getValueAfterWrite (sound, id, *inFlight, subIndex) : readValue (sound, id, subIndex);
}

// Mirrors writeSound case by case, giving each value in the unit it is written in.
float MEngine::readValue (const SoundSettings& sound, int id, int subIndex) const
{
    if (id >= P::env1Attack && id <= P::env1Velocity)
        return readEnvelopeValue (sound, id, subIndex);
    if (id >= P::oscOn && id <= P::vco2ShapeMod)
        return getOscillatorValue (sound.oscillators, id, subIndex);

    const auto& env2 = sound.env2;
    const auto& stage = env2.stages[stageIndex (subIndex)];
    const auto& lfo = sound.lfo[0];
    const auto& vcf = sound.vcf;
    const auto& talv = sound.talvora;

    switch (id)
    {
        case P::wetLevel:          return gainToDecibels (sound.mix.wetGain);
        case P::dryLevel:          return gainToDecibels (sound.mix.dryGain);
        // The wet path's own level may lift its gain past what the mix sets:
        // the mix then reads full.
        case P::dryWetMix:         return std::min (sound.mix.wetGain * sound.mix.wetGain, 1.0f) * 100.0f;
        case P::mainVolume:        return gainToDecibels (sound.masterGain);
        case P::storedInteger:     return (float) sound.storedInteger;

        case P::env2StageOn:       return fromSwitch (stage.on);
        case P::env2Time:          return stage.timeMs;
        case P::env2Level:         return stage.levelPercent;
        case P::env2Curve:         return stage.curvePercent;
        case P::env2Repeat:        return fromSwitch (env2.repeat);
        case P::env2Early:         return env2.earlyPercent;
        case P::env2Stage:         return (float) env2.selectedStage;
        case P::env2Center:        return fromSwitch (env2.centered);

        case P::vcfOn:             return fromSwitch (vcf.on);
        case P::vcfType:           return (float) vcf.type;
        case P::vcfCutoff:         return vcf.cutoffHz;
        case P::vcfResonance:      return vcf.resonancePercent;
        case P::filterPage:        return fromSwitch (sound.filterPage);
        case P::vcfModLfo:         return vcf.lfoDepth;
        case P::vcfModEnv1:        return vcf.env1Depth;
        case P::vcfModEnv2:        return vcf.env2Depth;
        case P::vcfModVelocity:    return vcf.velocityDepth;
        case P::vcfModKey:         return vcf.keyTracking;
        case P::vcfStoredFloat:    return vcf.storedFloat;
        case P::vcfStoredSwitch:   return fromSwitch (vcf.storedSwitch);

        case P::lfoRate:           return lfo.rateHz;
        case P::lfoLate:           return lfo.lateMs;
        case P::lfoWave:           return (float) lfo.wave;
        case P::lfoSync:           return fromSwitch (lfo.sync);
        case P::lfoPhase:          return lfo.phaseDegrees;
        case P::lfoModEnv1:        return lfo.env1Depth;
        case P::lfoModEnv2:        return lfo.env2Depth;
        case P::lfoEarly:          return lfo.earlyPercent;
        case P::lfoNumerator:      return lfo.numerator;
        case P::lfoDenominator:    return lfo.denominator;

        case P::talvRender:        return talv.renderMs;
        case P::talvDensity:       return (float) talv.density;
        case P::talvTime:          return talv.timeMs;
        case P::talvStored79:      return talv.stored79;
        case P::talvStored80:      return talv.stored80;
        case P::talvSpread:        return talv.spreadPercent;
        case P::talvStored83:      return talv.stored83;
        case P::talvFilterActive:  return fromSwitch (talv.filterActive);
        case P::talvFilterType:    return (float) talv.filterType;
        case P::talvCutoff:        return talv.cutoffHz;
        case P::talvResonance:     return talv.resonancePercent;
        case P::talvFilterModLfo:  return talv.filterModLfo;
        case P::talvFilterModEnv2: return talv.filterModEnv2;
        case P::talvSize:          return talv.sizePercent;
        case P::talvModLfo:        return talv.modLfo;
        case P::talvModEnv1:       return talv.modEnv1;
        case P::talvModEnv2:       return talv.modEnv2;
        case P::talvModDelays:     return (float) talv.modDelays;
        case P::talvType:          return (float) talv.modelIndex;
        case P::talvStored96:      return fromSwitch (talv.stored96);
        case P::talvFreeze:        return fromSwitch (talv.freeze);
        case P::talvActive:        return fromSwitch (talvoraActive.load());
        case P::talvWindowed:      return fromSwitch (talv.windowed);
        case P::talvWidth:         return talv.widthPercent;
        case P::talvGain:          return gainToDecibels (sound.mix.talvoraGain);

        case P::sustainPedal:
        {
            const int requested = sustainRequest.load();
            // A pending pedal request wins until applySustainRequest takes it (setting -1); after
            // that the voice manager's pedal state is read.
            return requested >= 0 ? (float) requested : fromSwitch (voiceManager->isSustainDown());
        }
        case P::driveActive:       return fromSwitch (sound.drive.active);
        case P::drive:             return sound.drive.drive;
        case P::glideTime:         return sound.glideMs;
        case P::maxNumVoices:      return (float) getNumVoices();
        default:                   return 0.0f;
    }
}

// Works out what readValue would answer after writeSound took v, without touching the sound; it
// must apply the same rounding and clamping as writeSound.
float MEngine::getValueAfterWrite (const SoundSettings& sound, int id, float v, int subIndex) const
{
    // The oscillator setter has no side effects: it writes a copy and reads back.
    if (id >= P::oscOn && id <= P::vco2ShapeMod)
    {
        auto oscillators = sound.oscillators;
        setOscillatorValue (oscillators, id, v, subIndex);
        return getOscillatorValue (oscillators, id, subIndex);
    }

    switch (id)
    {
        case P::wetLevel: case P::dryLevel: case P::mainVolume: case P::talvGain:
            // The round trip through gain gives what reading back yields, so a decibel value that
            // the conversion changes is still recognised.
            return gainToDecibels (decibelsToGain (v));
        case P::dryWetMix:
            // Equals the clamped percent: 40 gives 40, 150 gives 100, -5 gives 0. Unlike
            // readValue, it needs no cap.
            return wetFromMix (v) * wetFromMix (v) * 100.0f;

        case P::env2StageOn: case P::env2Repeat: case P::env2Center: case P::vcfOn: case P::vcfStoredSwitch:
        case P::lfoSync: case P::talvFilterActive: case P::talvStored96: case P::talvFreeze: case P::talvActive:
        case P::talvWindowed: case P::sustainPedal: case P::driveActive:
            return fromSwitch (isOn (v));
        case P::filterPage:      return fromSwitch (filterPageOf (v));

        case P::env2Stage:       return (float) stageOf (v);
        case P::vcfType:
        case P::talvFilterType:  return (float) filterTypeOf (v);
        case P::lfoWave:         return (float) lfoWaveOf (v);
        case P::talvModDelays:   return (float) modDelaysOf (v);
        case P::storedInteger:
        case P::talvDensity:     return (float) rounded (v);
        case P::lfoNumerator:
        case P::lfoDenominator:  return syncFactor (v);

        case P::talvType:
        {
            const int n = modelIndexOf (v);
            // An index outside the models is ignored by setModelIndex, so the value read is the
            // current model.
            return n >= 0 ? (float) n : readValue (sound, id, subIndex);
        }
        // The count is answered as polyphonyFor gives it, not as written.
        case P::maxNumVoices:    return (float) polyphonyFor (truncated (v));
        // A render request never holds a value: readValue also answers 0 for it.
        case P::renderRequest:   return 0.0f;
        // Other ids are stored as written, so they read back unchanged.
        default:                 return v;
    }
}

//==============================================================================
int MEngine::modelIndexOf (float value) const noexcept
{
    // Rounded first, then -1 for anything outside the model table: 2.6 gives 3 when there are at
    // least four models.
    const int n = rounded (value);
    return n >= 0 && n < getNumModels() ? n : -1;
}

// Choosing the model already in use, or an invalid one, raises no effect. A real change asks for a
// cloud reset, deferred for host writes, and for every key to render.
void MEngine::setModelIndex (SoundSettings& sound, float value, bool fromHost, WriteEffects& effects) const noexcept
{
    const int n = modelIndexOf (value);
    if (n < 0 || n == sound.talvora.modelIndex)
        return;

    // The index stored is the one that was tested.
    sound.talvora.modelIndex = n;
    (fromHost ? effects.deferredTalvoraReset : effects.talvoraReset) = true;
    effects.renderAll = true;
}

// Only a synced LFO is changed: its rate is worked out from the tempo in bpm, replacing any
// written rate. With sync off, the written rate stays.
void MEngine::updateSyncedLfoRate (SoundSettings& sound) const noexcept
{
    auto& lfo = sound.lfo[0];
    if (lfo.sync)
        lfo.rateHz = tempoSyncedRate (lfo, (double) bpm.load());
}

// The exchange takes the request and clears it in one step, so each request is applied once: -1
// means none, 0 releases the pedal and any other value presses it.
void MEngine::applySustainRequest() noexcept
{
    const int requested = sustainRequest.exchange (-1);
    if (requested >= 0)
        voiceManager->setSustain (requested != 0);
}

//==============================================================================
void MEngine::requestChangeMessage (bool deferred)
{
    // A deferred request only sets the flag, which runDeferredWork turns into one message;
    // otherwise the message goes out now.
    if (deferred)
        changeMessagePending.store (true);
    else
        postChangeMessage();
}

void MEngine::postChangeMessage()
{
    // Counted before sending, so effectCounts includes every message posted this way.
    effectCounts.changeMessages.fetch_add (1);
    sendChangeMessage();
}

void MEngine::requestTalvoraReset (bool deferred)
{
    // Resetting the clouds waits for a running render and raises the busy
    // flag; host automation and MIDI learn may come from the audio thread, so
    // their resets are left to the message thread.
    if (deferred)
        talvoraResetPending.store (true);
    else
        resetTalvorasCounted();
}

void MEngine::resetTalvorasCounted()
{
    effectCounts.talvoraResets.fetch_add (1);
    resetTalvoras();
}

// Each flag is taken with exchange, so any number of requests since the last run gives one reset
// and one message. The reset comes first, so the message follows the reset clouds.
void MEngine::runDeferredWork()
{
    if (talvoraResetPending.exchange (false))
        resetTalvorasCounted();
    if (changeMessagePending.exchange (false))
        postChangeMessage();
}
}
