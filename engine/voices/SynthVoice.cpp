#include "engine/voices/SynthVoice.h"
#include "engine/GlobalSettings.h"
#include "engine/MEngine.h"
#include "engine/voices/VoiceManager.h"
#include "engine/voices/VoiceRecorder.h"
#include "engine/dsp/VectorOps.h"

#include <cmath>
#include <cstring>

namespace talvora
{
namespace
{
constexpr int n = SynthVoice::blockSize;

/** Gains at or below this count as silence. */
constexpr float silentGain = 0.0001f;
/** A note's cloud fades in over this long, at the note's start or once it is rendered. */
constexpr float cloudFadeInMs = 10.0f;
}

SynthVoice::SynthVoice (MEngine& e, int slotIndex)
    : engine (e), index (slotIndex), noteOn (juce::MidiMessage::noteOff (1, 0))
{
    for (auto& slot : cloudSlots)
    {
        slot = std::make_unique<MTalvora> (engine, 127);
        // The slot's LFO and oscillators follow this voice's Env-1.
        slot->setVoiceEnv1 (env1Block);
    }
    oscillators.setResources (engine.getOscillatorResources());
    for (auto& ramp : slotRamps)
        ramp.rampMs = 100.0f;
    dryRamp.rampMs = 100.0f;
    wetRamp.rampMs = 100.0f;
    setTalvoraActive (engine.talvoraActive.load(), engine.getSound().talvora.freeze);
}

SynthVoice::~SynthVoice() = default;

//==============================================================================
int SynthVoice::foldGlideInterval (int f) noexcept
{
    if (f > 12)
        return (f - 13) % 12 + 1;
    if (f < -12)
        return -((-f - 13) % 12) - 1;
    return f;
}

float SynthVoice::pitchBendRatioFor (int wheel, float depth) noexcept
{
    if (wheel == 8192)
        return 1.0f;
    wheel = juce::jlimit (0, 16383, wheel);
    if (! std::isfinite (depth))
        depth = 1.0f;
    return std::pow (2.0f, ((float) wheel / 16383.0f * depth * 2.0f - depth) / 12.0f);
}

float SynthVoice::velocityLevelFor (int velocity, const VelocitySettings& s) noexcept
{
    const float b = juce::jlimit (0.0f, 1.0f, std::isfinite (s.amountPercent) ? s.amountPercent / 100.0f : 1.0f);
    return 1.0f - b + b * s.curve[juce::jlimit (0, 127, velocity)];
}

//==============================================================================
bool SynthVoice::startNote (const juce::MidiMessage& note, bool retrigger) noexcept
{
    const int key = note.getNoteNumber();
    if (key < GlobalSettings::lowestKey.load() || key > GlobalSettings::highestKey.load())
        return false;

    // The cloud is looked up before anything changes, so a failed start leaves
    // the voice exactly as it was (a sounding voice that was to be stolen goes on).
    const MTalvora* cloud = engine.getTalvora (key);
    if (cloud == nullptr)
        return false;

    active.store (1);
    releasing = false;
    noteOn = note;

    int d = juce::jmax (0, juce::roundToInt (note.getTimeStamp()));

    if (retrigger)
    {
        crossfadeToOtherSlot ((float) n / slotRamps[0].samplesPerMs);   // exactly one block
    }
    else
    {
        startOffset = d;
        d = 0;
        filter.startNote();
        // A voice stopped at once may still hold the old note's tail.
        std::memset (delayBlock, 0, sizeof (delayBlock));
        crossfadeBlocks.store (0);
    }

    setUpNote (retrigger ? retriggerStart : freshStart, cloud);
    awaitingCloud = cloudsOn && ! cloud->holdsRender.load();

    if (recorder != nullptr)
        recorder->start (VoiceRecorder::getVoiceRecordingFile (index));

    // Glide from the previous note, folded into one octave of its pitch class.
    const auto& previous = engine.getVoiceManager().getPreviousNoteOn();
    const int interval = previous.isNoteOnOrOff() ? foldGlideInterval (previous.getNoteNumber() - key) : 0;
    glide.setGlideMs (settings.glideMs);
    glide.start ((float) interval);

    amplitude.setStartDelay (d);
    cloudSlots[(size_t) currentSlot]->modulation.env2.setStartDelay (d);
    return true;
}

void SynthVoice::setUpNote (int mode, const MTalvora* cloud) noexcept
{
    // One copy of the published sound for the whole set-up: the voice and
    // its cloud slot take the same settings.
    const auto& snapshot = engine.getAudioSound();
    const auto& sound = snapshot.sound;
    velocity = noteOn.isNoteOnOrOff() ? noteOn.getVelocity() : 0;
    settings.mix = sound.mix;
    settings.vcf = sound.vcf;
    settings.velocityAmount = sound.velocity.amountPercent;
    settings.glideMs = sound.glideMs;
    pitchWheel = engine.pitchWheel.load();

    // A refresh works the level out again only when the velocity settings moved.
    if (mode != refresh || sound.velocity.curve.exponent != levelSettings.curve.exponent
        || sound.velocity.amountPercent != levelSettings.amountPercent)
    {
        velocityLevel = velocityLevelFor (velocity, sound.velocity);
        levelSettings = sound.velocity;
    }
    auto env1 = sound.env1[1];
    env1.sampleRate = (float) sampleRate;

    const float dry = settings.mix.dryGain * 0.5f;
    const float wet = settings.mix.talvoraGain * settings.mix.wetGain;
    auto& slot = *cloudSlots[(size_t) currentSlot];

    if (mode == freshStart)
    {
        oscillators.start ((float) sampleRate, getKey());
        amplitude.reset();
        amplitude.setSettings (env1);
        amplitude.setLevel (velocityLevel);
        amplitude.startStage (AdsrEnvelope::attack, false);
        dryRamp.setTarget (dry > silentGain ? dry : 0.0f, true);
        fadeInCloud (wet);
        takeOscillatorSettings (mode, sound.oscillators);
        slot.takeOver (*cloud, freshStart, sound);
    }
    else if (mode == refresh)
    {
        dryRamp.setTarget (dry, false);
        wetRamp.setTarget (wet, false);
        takeOscillatorSettings (mode, sound.oscillators);
        slot.copyFrom (nullptr, refresh, sound);
    }
    else
    {
        oscillators.setKey (getKey());
        amplitude.setSettings (env1);
        amplitude.setLevel (velocityLevel);
        amplitude.startStage (AdsrEnvelope::attack, true);
        slot.takeOver (*cloud, retriggerStart, sound);
    }

    if (mode != refresh)
        envelopeChangesSeen = snapshot.envelopeChanges;

    applyPitchBend();
}

void SynthVoice::fadeInCloud (float wet) noexcept
{
    wetRamp.rampMs = cloudFadeInMs;
    wetRamp.setTarget (0.0f, true);
    wetRamp.setTarget (wet, false);
    wetRamp.rampMs = 100.0f;
}

void SynthVoice::takeRenderedCloud() noexcept
{
    // Asking for the cloud swaps a finished render in (this voice does not
    // hold the swap back, see isAwaitingCloud).
    const MTalvora* cloud = engine.getTalvora (getKey());
    if (cloud == nullptr || ! cloud->holdsRender.load())
        return;

    // The note may already play a cloud that builds from its own sources: it
    // fades out as the rendered one fades in, in the other slot.
    awaitingCloud = false;
    crossfadeToOtherSlot (cloudFadeInMs);
    cloudSlots[(size_t) currentSlot]->takeOver (*cloud, freshStart, engine.getAudioSound().sound);
    applyPitchBend();
}

void SynthVoice::crossfadeToOtherSlot (float ms) noexcept
{
    for (auto& ramp : slotRamps)
    {
        ramp.rampMs = ms;
        ramp.remainingBlocks = 0;
    }
    slotRamps[(size_t) currentSlot].setTarget (0.0f, false);
    slotRamps[(size_t) (1 - currentSlot)].setTarget (1.0f, false);
    crossfadeBlocks.store (juce::jmax (1, slotRamps[(size_t) (1 - currentSlot)].remainingBlocks));
    cloudSlots[(size_t) currentSlot]->stopCopying();
    currentSlot = 1 - currentSlot;
}

void SynthVoice::takeOscillatorSettings (int mode, const OscillatorPair& settingsPair) noexcept
{
    // The engine's VCO settings; a refresh ramps the levels, a note jumps to them.
    for (int i = 0; i < OscillatorSources::numOscillators; ++i)
    {
        auto& oscillator = oscillators[i];
        oscillator.settings = settingsPair[(size_t) i];
        oscillator.getGainRamp().setTarget (oscillator.getUsableGain(), mode != refresh);
    }
}

void SynthVoice::takeEnvelopeChanges() noexcept
{
    // Env-1 edits while the note sounds: decay, release and sustain follow at
    // once, the attack at the next note.
    const auto& snapshot = engine.getAudioSound();
    if (snapshot.envelopeChanges == envelopeChangesSeen)
        return;

    envelopeChangesSeen = snapshot.envelopeChanges;
    auto env1 = snapshot.sound.env1[(size_t) snapshot.envelopeRecord];
    env1.sampleRate = (float) sampleRate;
    amplitude.setPendingSettings (env1);
}

void SynthVoice::applyPitchBend() noexcept
{
    const float ratio = pitchBendRatioFor (pitchWheel, GlobalSettings::pitchbendDepth.load());
    oscillators.setPitchBendRatio (ratio);
    if (GlobalSettings::pitchbendResamples.load())
        pitchBendRatio = ratio;
    else
        for (auto& slot : cloudSlots)
            slot->setPitchRatio (ratio);
}

//==============================================================================
void SynthVoice::release() noexcept
{
    releasing = true;
    amplitude.release();
}

void SynthVoice::stopNow() noexcept
{
    endNote();
    // A retrigger not yet rendered would otherwise keep the voice busy forever.
    crossfadeBlocks.store (0);
}

void SynthVoice::endNote() noexcept
{
    releasing = false;
    awaitingCloud = false;
    active.store (0);
    if (recorder != nullptr)
        recorder->stop();
}

void SynthVoice::setTalvoraActive (bool on, bool frozen)
{
    cloudsOn = on;
    frozenClouds = frozen;
    for (auto& slot : cloudSlots)
    {
        slot->active.store (on);
        slot->setVoiceStores (on, frozen || isSounding());
    }
}

bool SynthVoice::isCopyingCloud() const noexcept
{
    if (active.load() == 0)
        return false;
    for (auto& slot : cloudSlots)
        if (slot->isCopying())
            return true;
    return false;
}

void SynthVoice::setRecorder (std::unique_ptr<VoiceRecorder> r)
{
    if (recorder != nullptr)
        recorder->stop();
    recorder = std::move (r);
    if (recorder != nullptr)
        recorder->setSampleRate (sampleRate);
}

void SynthVoice::setSampleRate (double rate)
{
    sampleRate = rate > 0.0 && std::isfinite (rate) ? rate : 44100.0;
    for (auto& slot : cloudSlots)
        slot->setSampleRate ((float) sampleRate);
    setTalvoraActive (cloudsOn, frozenClouds);
    oscillators.setSampleRate ((float) sampleRate);
    filter.setSampleRate ((float) sampleRate);
    glide.setSampleRate (sampleRate);
    const float perMs = (float) (sampleRate / 1000.0);
    dryRamp.samplesPerMs = perMs;
    wetRamp.samplesPerMs = perMs;
    for (auto& ramp : slotRamps)
        ramp.samplesPerMs = perMs;
    if (recorder != nullptr)
        recorder->setSampleRate (sampleRate);
}

//==============================================================================
void SynthVoice::render (float** channels, int numChannels, int) noexcept
{
    if (! beginRender (channels, numChannels))
        return;
    if (filterPending)
        filter.process (blockChannels);
    finishRender();
}

bool SynthVoice::beginRender (float** channels, int numChannels) noexcept
{
    filterPending = blockStarted = false;
    lateHead = 0;
    if (numChannels < 2)
        return false;

    outChannels[0] = channels[0];
    outChannels[1] = channels[1];

    if (startOffset == 0)
    {
        blockChannels[0] = channels[0];
        blockChannels[1] = channels[1];
        beginBlock();
        return true;
    }

    if (startOffset > n)
    {
        startOffset -= n;
        return false;
    }

    // The voice sounds startOffset samples late: the previous block's tail
    // first, then the head of this block (finishRender).
    lateHead = n - startOffset;
    for (int ch = 0; ch < 2; ++ch)
    {
        std::memcpy (channels[ch], delayBlock[ch] + lateHead, sizeof (float) * (size_t) startOffset);
        std::memset (delayBlock[ch], 0, sizeof (delayBlock[ch]));
        blockChannels[ch] = delayBlock[ch];
    }
    beginBlock();
    return true;
}

VoiceFilter* SynthVoice::getPendingFilter (float**& channels) noexcept
{
    if (! filterPending)
        return nullptr;
    channels = blockChannels;
    return &filter;
}

void SynthVoice::finishRender() noexcept
{
    filterPending = false;
    if (blockStarted)
        finishBlock();
    blockStarted = false;

    if (lateHead > 0)
        for (int ch = 0; ch < 2; ++ch)
            std::memcpy (outChannels[ch] + (n - lateHead), delayBlock[ch], sizeof (float) * (size_t) lateHead);
    lateHead = 0;
}

void SynthVoice::beginBlock() noexcept
{
    if (active.load() == 0)
        return;
    blockStarted = true;
    float** channels = blockChannels;

    // Both slots are in use while a cross-fade runs: the cloud waits for its end.
    if (awaitingCloud && crossfadeBlocks.load() == 0)
        takeRenderedCloud();
    if (parametersChanged.exchange (0) != 0)
        setUpNote (refresh, nullptr);
    takeEnvelopeChanges();

    glide.render (glideBlock);

    amplitude.render (amplitudeBlock);
    const float level = amplitude.getLevel();
    if (level <= 0.0f || std::abs (level - 1.0f) < 0.00001f)
        std::memcpy (env1Block, amplitudeBlock, sizeof (env1Block));
    else
        VectorOps::copyScaled (env1Block, amplitudeBlock, 1.0f / level);
    VectorOps::copyClamped (env1Block, env1Block, 0.0f, 1.0f);

    int gliding = 0;
    for (int i = 0; i < n; ++i)
        gliding |= glideBlock[i] != 0.0f ? 1 : 0;
    if (gliding != 0)
        for (int i = 0; i < n; ++i)
            rates[currentSlot][i] = std::exp2 (glideBlock[i] / 12.0f) * pitchBendRatio;
    else
        VectorOps::fill (rates[currentSlot], pitchBendRatio);   // 2^0 is exactly 1
    VectorOps::fill (rates[1 - currentSlot], pitchBendRatio);

    // The current slot's modulation sources, driven by this voice's Env-1;
    // the LFO and Env-2 are computed only when something reads them.
    auto& slot = *cloudSlots[(size_t) currentSlot];
    auto& modulation = slot.modulation;
    bool lfoRead = false, env2Read = false;
    findModulationReaders (slot, lfoRead, env2Read);
    modulation.render (env1Block, lfoRead, env2Read);
    const auto blocks = modulation.getBlocks (env1Block);

    // Delay-cloud path.
    if (crossfadeBlocks.load() > 0)
    {
        for (int s = 0; s < 2; ++s)
        {
            float* slotChannels[2] = { slotBlocks[s][0], slotBlocks[s][1] };
            std::memset (slotBlocks[s], 0, sizeof (slotBlocks[s]));
            cloudSlots[(size_t) s]->render (slotChannels, rates[s]);
            slotRamps[(size_t) s].processStereo (slotChannels);
            VectorOps::add (channels[0], slotChannels[0]);
            VectorOps::add (channels[1], slotChannels[1]);
        }
        crossfadeBlocks.fetch_sub (1);
        wetRamp.processStereo (channels);
    }
    else if (slot.active.load())
    {
        slot.render (channels, rates[currentSlot]);
        wetRamp.processStereo (channels);
    }
    // A slot that is off adds nothing, so no gain runs over the silent block.
    // Its ramp starts afresh at the next note: switching the clouds on stops
    // every voice. (The cross-fade keeps running: its ramps carry over.)

    renderClassic (channels, blocks);

    if (settings.vcf.on)
    {
        // The filter itself runs between beginRender and finishRender, where
        // the voice manager may run several voices' filters together.
        filter.applySettings (settings.vcf);
        filter.computeCutoff (blocks, settings.vcf, velocity, getKey());
        filterPending = true;
    }
}

void SynthVoice::finishBlock() noexcept
{
    float** channels = blockChannels;
    VectorOps::multiply (channels[0], amplitudeBlock);
    VectorOps::multiply (channels[1], amplitudeBlock);

    if (recorder != nullptr)
        recorder->write (channels, n);

    if (amplitude.isFinished())
        endNote();
}

void SynthVoice::findModulationReaders (const MTalvora& slot, bool& lfoRead, bool& env2Read) const noexcept
{
    // Any depth that is not 0 counts, whatever the reader then makes of it.
    if (slot.active.load())
    {
        // The cloud's oscillators, pre-filter and delays.
        lfoRead = env2Read = true;
        return;
    }

    for (int i = 0; i < OscillatorSources::numOscillators; ++i)
    {
        const auto& s = oscillators[i].settings;
        if (s.pitchMod || s.shapeMod)
        {
            lfoRead = lfoRead || s.lfoDepth != 0.0f;
            env2Read = env2Read || s.env2Depth != 0.0f;
        }
    }

    if (settings.vcf.on)
    {
        lfoRead = lfoRead || settings.vcf.lfoDepth != 0.0f;
        env2Read = env2Read || settings.vcf.env2Depth != 0.0f;
    }
}

void SynthVoice::renderClassic (float** channels, const ModulationBlocks& modulation) noexcept
{
    std::memset (classicBlock, 0, sizeof (classicBlock));
    oscillators.render (classicBlock, glideBlock, modulation);
    dryRamp.processMono (classicBlock);
    VectorOps::add (channels[0], classicBlock);
    VectorOps::add (channels[1], classicBlock);
}
}
