#pragma once

namespace talvora
{
/** The pitch offset of a glide (portamento), in semitones: it starts at the
    distance to the previous note and moves to 0 over the glide time, counted
    in whole 64-sample blocks. The shape blends an exponential and a straight
    line by the program-wide glide curve (GlobalSettings::portamentoCurve). */
class GlideRamp
{
public:
    /** The voice's sample rate; 44100 until set. */
    void setSampleRate (double newSampleRate) noexcept;

    /** The voice's "Glide Time" in ms; 100 until set. */
    void setGlideMs (float ms) noexcept { glideMs = ms; }

    /** Starts a glide from semitones (signed, already folded into -12..12);
        a distance within 1e-5 of 0 ends any glide. */
    void start (float semitones) noexcept;

    /** 64 offsets in semitones; zeros when no glide runs. */
    void render (float* out) noexcept;

    bool isGliding() const noexcept { return remainingSamples > 0; }
    int getRemainingSamples() const noexcept { return remainingSamples; }
    float getSampleRate() const noexcept { return sampleRate; }

private:
    float sampleRate = 44100.0f;
    float glideMs = 100.0f;
    float expRate = 0.0f, linearIncrement = 0.0f;
    float expValue = 0.0f, linearValue = 0.0f;
    int remainingSamples = 0;
    bool upward = true;
};
}
