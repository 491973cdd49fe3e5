#pragma once

namespace talvora
{
/** What the control generators need to know about their engine. MEngine
    implements it; tests and offline tools use FixedSignalContext. Every call
    is a plain read that any rendering thread may make. */
class SignalContext
{
public:
    virtual ~SignalContext() = default;

    /** The engine's sample rate in Hz. */
    virtual double getSampleRate() const noexcept = 0;

    /** True while the delay clouds are switched on ("Talv-Active"). */
    virtual bool isTalvoraActive() const noexcept = 0;

    /** The clouds' render length in ms ("Talv-Render"). */
    virtual float getRenderMs() const noexcept = 0;
};

/** A context with fixed values, for tests, benchmarks and offline use. */
struct FixedSignalContext : SignalContext
{
    double sampleRate = 44100.0;
    bool talvoraActive = false;
    float renderMs = 5000.0f;

    double getSampleRate() const noexcept override { return sampleRate; }
    bool isTalvoraActive() const noexcept override { return talvoraActive; }
    float getRenderMs() const noexcept override { return renderMs; }
};

/** The sample rate of a context, or 44100 when there is none (or it is unusable). */
double sampleRateOf (const SignalContext* context) noexcept;

/** Whole 64-sample blocks that Env-2 and the LFO stay silent at a note start so
    they begin together with the audible part of the cloud: none while the
    clouds are off; otherwise b = R * (1 - earlyPercent / 100) clamped to 0..R,
    with R the render length in ms, and round (b * sampleRate / 1000) / 64. */
int earlySilentBlocks (const SignalContext* context, float earlyPercent) noexcept;
}
