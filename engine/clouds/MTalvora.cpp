#include "engine/clouds/MTalvora.h"
#include "engine/MEngine.h"
#include "engine/parameters/TuningTable.h"
#include "engine/dsp/DelayNetwork.h"
#include "engine/dsp/VectorOps.h"

#include <cmath>
#include <cstring>

namespace talvora
{
namespace
{
constexpr int n = MTalvora::blockSize;

/** The cloud's output fades in over 30 ms after a density change. */
constexpr float outputRampMs = 30.0f;
/** Taps fade in over this long at the start of a pre-render (none for Dirac). */
constexpr float tapFadeInMs = 1000.0f;
/** Longest crossfade that joins the frozen loop's end to its start. */
constexpr int longestLoopCrossfade = 4096;
/** The playback speed a voice may ask for is kept within the resampler's reach. */
constexpr float highestRate = 4.0f;

float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

/** Multiplies 64 samples by the Hann window of the given length, starting at position. */
void applyHann (float* block, int position, int length) noexcept
{
    const double denominator = (double) juce::jmax (1, length - 1);
    for (int k = 0; k < n; ++k)
    {
        const double phase = juce::MathConstants<double>::twoPi * (double) (position + k) / denominator;
        block[k] *= (float) ((1.0 - std::cos (phase)) * 0.5);
    }
}

/** The stored cloud settings with unusable values replaced, so nothing
    non-finite can reach a delay line. */
TalvoraSettings sanitised (TalvoraSettings s) noexcept
{
    s.density = juce::jlimit (1, 32, s.density);
    s.renderMs = juce::jlimit (0.0f, 10000.0f, finiteOr (s.renderMs, 0.0f));
    s.timeMs = MFeedbackDelay::sanitizeTimeMs (s.timeMs);
    s.spreadPercent = juce::jlimit (-100.0f, 100.0f, finiteOr (s.spreadPercent, 0.0f));
    s.sizePercent = finiteOr (s.sizePercent, 100.0f);
    s.modLfo = finiteOr (s.modLfo, 0.0f);
    s.modEnv1 = finiteOr (s.modEnv1, 0.0f);
    s.modEnv2 = finiteOr (s.modEnv2, 0.0f);
    s.modDelays = juce::jlimit (0, DelayNetwork::numTaps, s.modDelays);
    s.widthPercent = juce::jlimit (0.0f, 100.0f, finiteOr (s.widthPercent, 0.0f));
    s.filterType = juce::jlimit (0, 17, s.filterType);
    s.cutoffHz = finiteOr (s.cutoffHz, 22050.0f);
    s.resonancePercent = finiteOr (s.resonancePercent, 0.0f);
    s.filterModLfo = finiteOr (s.filterModLfo, 0.0f);
    s.filterModEnv2 = finiteOr (s.filterModEnv2, 0.0f);
    return s;
}
}

//==============================================================================
MTalvora::MTalvora (MEngine& e, int k)
    : juce::ThreadPoolJob ("Talvora Job"),
      modulation (&e),
      engine (e),
      key (juce::jlimit (0, 127, k)),
      network (std::make_unique<DelayNetwork>())
{
    inputDc.setSampleRate (44100.0f);
    outputDc.setSampleRate (44100.0f);
    outputGain.rampMs = outputRampMs;
    active.store (engine.talvoraActive.load());
}

MTalvora::~MTalvora() = default;

float MTalvora::getSampleRate() const noexcept
{
    const float rate = engine.sampleRate.load();
    return std::isfinite (rate) && rate > 0.0f ? rate : 44100.0f;
}

void MTalvora::setSampleRate (float rate)
{
    if (! (std::isfinite (rate) && rate > 0.0f))
        rate = 44100.0f;
    network->setSampleRate (rate);
    outputGain.samplesPerMs = rate / 1000.0f;
    inputDc.setSampleRate (rate);
    outputDc.setSampleRate (rate);
    preFilter.setSampleRate (rate);
    sources.setSampleRate (rate);
}

void MTalvora::setVoiceStores (bool on, bool loopInUse)
{
    if (on)
        network->allocateVoiceStores (loopInUse);
    else
        network->releaseStores();
}

//==============================================================================
int MTalvora::pathCount (int d) noexcept
{
    d = juce::jmax (1, d);
    return juce::jlimit (0, 8, d) * (1 + juce::jlimit (0, 8, d - 8)) * (1 + juce::jlimit (0, 8, d - 16))
         * (1 + juce::jlimit (0, 8, d - 24));
}

float MTalvora::densityGain (int density, bool windowed, bool dirac) noexcept
{
    if (dirac)
        return 1.0f;
    float paths = (float) pathCount (density);
    if (windowed)
        paths = juce::jmax (1.0f, paths * 0.5f);
    return 1.0f / std::sqrt (paths);
}

void MTalvora::setDensity (int density, bool immediate) noexcept
{
    density = juce::jlimit (1, DelayNetwork::numTaps, density);
    outputGain.setTarget (densityGain (density, settings.windowed, sources.playsDirac()), immediate);
    network->setDensity (density, immediate);
}

void MTalvora::applyFeedbackRatio() noexcept
{
    network->getFeedback().setRatioForTime (settings.timeMs);
}

void MTalvora::applySettings (const TalvoraSettings& newSettings, int mode) noexcept
{
    settings = sanitised (newSettings);

    const int density = settings.density;
    if (mode == settingsCopy)
    {
        setDensity (density, false);
        if (active.load())
            applyFeedbackRatio();
    }
    else
    {
        setDensity (density, true);
    }

    network->setModulatedTaps (settings.modDelays);
    network->setSpread (settings.spreadPercent / 100.0f);
}

void MTalvora::setPitchAndModel (bool pitchOnly)
{
    if (! active.load())
        return;

    if (pitchOnly)
    {
        applyFeedbackRatio();
        return;
    }

    const auto& vco1 = sources[0].settings;
    float noteHz = getTunedFrequency (key, engine.tuningIndex.load(), engine.tuningRoot.load());
    noteHz *= std::exp2 (finiteOr (vco1.fine, 0.0f) / 100.0f / 12.0f) * std::exp2 (finiteOr (vco1.coarse, 0.0f) / 12.0f)
            * sources[0].pitchBendRatio;
    network->getFeedback().setDelayTime (settings.timeMs, false, noteHz);

    const int model = settings.modelIndex;
    // The rows as last published: the message thread may be changing the table.
    ModelFile::Times times {};
    if (engine.models.readPublishedTimes (model, times))
        network->setTapDelays (times.data(), settings.sizePercent);

    network->allocateCloudStores (true, settings.freeze);
}

void MTalvora::setPitchRatio (float ratio) noexcept
{
    pitchRatio = std::isfinite (ratio) && ratio > 0.0f ? ratio : 1.0f;
    sources.setPitchBendRatio (pitchRatio);
}

void MTalvora::takeOscillators (const OscillatorPair& oscillators, int mode) noexcept
{
    if (sources.getResources().wavetables == nullptr)
        sources.setResources (engine.getOscillatorResources());

    for (int i = 0; i < OscillatorSources::numOscillators; ++i)
    {
        sources[i].settings = oscillators[(size_t) i];
        sources[i].getGainRamp().setTarget (sources[i].getUsableGain(), mode != settingsCopy);
    }
}

void MTalvora::reset()
{
    // No stop-flag test here: the thread pool leaves that flag set on every job
    // it has let go of, so it would turn every later reset into a no-op. The
    // job itself tests the flag before it resets.
    holdsRender.store (false);
    const float rate = getSampleRate();

    if (active.load())
    {
        network->clearStores();
        network->resetDelays();
        windowPos = 0;
    }

    if (sources.getResources().wavetables == nullptr)
        sources.setResources (engine.getOscillatorResources());
    sources.start (rate, key);
    preFilter.restartSmoothing();

    // The sound as published (the message and parameter threads write it
    // meanwhile). The oscillators come before the settings: the density gain
    // depends on whether either of them plays the Dirac impulse.
    soundCount.store (engine.getSoundCount());
    const auto sound = engine.getSound();
    modulation.update (sound.lfo[0], sound.env2, restartCopy);
    // Offline, a render is its sound alone: the random LFO waves start their
    // draws again and the pre-filter from silence, whatever this cloud
    // rendered, cut short or played before (which depends on the machine's
    // pace). In real time they go on from where they were.
    if (engine.isRenderingOffline())
    {
        modulation.lfo.restartRandom();
        preFilter.clearPoles();
    }
    takeOscillators (sound.oscillators, restartCopy);
    applySettings (sound.talvora, restartCopy);
    sources.setPitchBendRatio (pitchRatio);

    if (active.load())
        setPitchAndModel (false);
    else
        network->allocateCloudStores (false, false);

    inputDc.reset();
    outputDc.reset();
}

bool MTalvora::anyBlocksMissing() const noexcept
{
    return network->anyBlocksMissing();
}

//==============================================================================
float MTalvora::getLoopSamples() const noexcept
{
    return network->getFeedback().getDelaySamples();
}

int MTalvora::getWindowLength (float loopSamples) const noexcept
{
    const int grain = (int) (loopSamples * settings.widthPercent / 100.0f);
    return juce::jmax (grain / n * n, n);
}

void MTalvora::renderSources() noexcept
{
    sources.render (mono, nullptr, getModulationBlocks());
}

bool MTalvora::preRollWindowed()
{
    auto& store = network->getStore (DelayNetwork::feedbackStore);
    if (! store.hasSamples())
        return true;

    const int length = juce::jmin (getWindowLength (getLoopSamples()), store.getLength() / n * n);
    for (int position = 0; position < length; position += n)
    {
        if (shouldStopRendering())
            return false;
        std::memset (mono, 0, sizeof (mono));
        renderSources();
        applyHann (mono, position, length);
        store.write (mono);
    }
    return true;
}

bool MTalvora::preRollPlain()
{
    auto& store = network->getStore (DelayNetwork::feedbackStore);
    if (! store.hasSamples())
        return true;

    // The loop reads back exactly its length behind the write position, so the
    // join sits one whole loop (rounded to a sample) after the start.
    const int loop = (int) std::floor (juce::jmax (getLoopSamples(), (float) n) + 0.5f);
    const int fade = loop > longestLoopCrossfade - 1 ? longestLoopCrossfade : loop / n * n;
    const int blocks = (loop + fade) / n + 1;
    if (blocks * n > store.getLength())
        return true;   // a loop longer than its store: nothing sensible to join

    for (int b = 0; b < blocks; ++b)
    {
        if (shouldStopRendering())
            return false;
        std::memset (mono, 0, sizeof (mono));
        renderSources();
        store.write (mono);
    }

    // Join the end to the start: the head fades in, the stretch from the loop
    // length on fades out, and the head is laid over that stretch. A Dirac
    // source keeps its impulse unfaded.
    float* looped = store.getSamples();
    if (! sources.playsDirac())
    {
        for (int k = 0; k < fade; ++k)
        {
            const float g = (float) k / (float) fade;
            looped[k] *= g;
            looped[loop + k] *= 1.0f - g;
        }
    }
    for (int k = 0; k < fade; ++k)
        looped[loop + k] += looped[k];

    store.setWritePos (loop + fade);
    return true;
}

juce::ThreadPoolJob::JobStatus MTalvora::runJob()
{
    // A render called off before it starts keeps nothing of the call: the cloud
    // ends idle, so the pool never swaps in a render that did not happen.
    if (shouldStopRendering())
    {
        jobState.store (idle);
        return jobHasFinished;
    }

    renderRequests.store (0);
    reset();

    bool complete = true;
    if (active.load())
    {
        if (settings.freeze)
            complete = settings.windowed ? preRollWindowed() : preRollPlain();

        network->startFadeIn (sources.playsDirac() ? 0.0f : tapFadeInMs);

        const int blocks = (int) (getSampleRate() * settings.renderMs / 1000.0f) / n;
        for (int b = 0; b < blocks && complete; ++b)
        {
            if (shouldStopRendering())
                complete = false;
            else
            {
                modulation.render (nullptr);
                renderBlock (nullptr);
            }
        }
    }

    if (complete)
        engine.requestChangeMessageFromAnyThread();

    // A render cut short is stale: idle, never rendered.
    const bool finished = complete && ! shouldStopRendering();
    holdsRender.store (finished);
    jobState.store (finished ? rendered : idle);
    return jobHasFinished;
}

//==============================================================================
void MTalvora::renderBlock (float** stereoOut) noexcept
{
    if (stereoOut != nullptr)
    {
        std::memset (stereoOut[0], 0, sizeof (float) * n);
        std::memset (stereoOut[1], 0, sizeof (float) * n);
    }
    std::memset (mono, 0, sizeof (mono));

    if (! active.load())
        return;

    DelayModulation delayModulation;
    delayModulation.blocks = getModulationBlocks();
    delayModulation.lfoDepth = settings.modLfo;
    delayModulation.env1Depth = settings.modEnv1;
    delayModulation.env2Depth = settings.modEnv2;

    if (settings.freeze)
    {
        // The loop circulates unchanged; the sources rest.
        network->renderFeedbackLoop (mono, delayModulation);
    }
    else
    {
        renderSources();

        if (settings.windowed)
        {
            // The source is gated into grains, one per loop period.
            const float loop = getLoopSamples();
            const int period = juce::jmax ((int) loop / n * n, n);
            const int length = getWindowLength (loop);
            if (windowPos < length)
                applyHann (mono, windowPos, length);
            else
                std::memset (mono, 0, sizeof (mono));
            windowPos += n;
            if (windowPos >= period)
                windowPos = 0;
        }
    }

    inputDc.processChannel (0, mono);
    preFilter.process (mono, settings, delayModulation.blocks);
    network->render (stereoOut, mono, delayModulation);

    if (stereoOut != nullptr)
    {
        outputGain.processStereo (stereoOut);
        outputDc.process (stereoOut);
    }
}

void MTalvora::processFixedBlock (float** channels, int, int)
{
    renderBlock (channels);
}

void MTalvora::render (float** channels, const float* rates) noexcept
{
    if (! active.load())
        return;

    float safeRates[n];
    for (int i = 0; i < n; ++i)
        safeRates[i] = std::isfinite (rates[i]) ? juce::jlimit (0.0f, highestRate, rates[i]) : 1.0f;

    float* out[2] = { playback[0], playback[1] };
    process (out, safeRates);
    VectorOps::add (channels[0], playback[0]);
    VectorOps::add (channels[1], playback[1]);
}

//==============================================================================
void MTalvora::copyFrom (const MTalvora* poolCloud, int mode, const SoundSettings& sound) noexcept
{
    if (mode == restartCopy)
    {
        sources.start (getSampleRate(), key);
        preFilter.restartSmoothing();
    }

    if (poolCloud != nullptr && (mode == noteCopy || mode == legatoCopy))
    {
        if (poolCloud->key != key)
        {
            key = poolCloud->key;
            sources.setKey (key);
        }

        if (active.load())
        {
            network->markAllPresent();
            network->copyFrom (*poolCloud->network, mode);
            windowPos = poolCloud->windowPos;
        }

        inputDc = poolCloud->inputDc;
        outputDc = poolCloud->outputDc;
        preFilter.copyStateFrom (poolCloud->preFilter);
        resetResampler();
    }

    if (poolCloud != nullptr)
    {
        modulation.update (&poolCloud->modulation, mode);
        sources.copyFrom (poolCloud->sources, mode);
        // The density always follows the engine's current value, so a voice
        // playing an older render still hears the number of taps now set.
        auto renderedSettings = poolCloud->settings;
        renderedSettings.density = sound.talvora.density;
        applySettings (renderedSettings, mode);
    }
    else if (mode == settingsCopy && ! active.load())
    {
        // A voice's cloud slot while the clouds are off: the voice reads only
        // its modulation. The rest is taken whole from the pool cloud at the
        // first note after the clouds come on, so the settings are only noted.
        modulation.update (sound.lfo[0], sound.env2, mode);
        settings = sanitised (sound.talvora);
    }
    else
    {
        modulation.update (sound.lfo[0], sound.env2, mode);
        takeOscillators (sound.oscillators, mode);
        applySettings (sound.talvora, mode);
    }
}

void MTalvora::takeOver (const MTalvora& source, int mode, const SoundSettings& sound) noexcept
{
    copyFrom (&source, mode, sound);
}

void MTalvora::stopCopying() noexcept
{
    network->markAllPresent();
}
}
