#pragma once

#include <atomic>
#include <memory>

namespace talvora
{
/** One waveform as ten band-limited single-cycle tables of 8192 samples.
    Table k serves fundamentals from 16.3516 * 2^k Hz and holds only the
    harmonics that stay below half the sample rate there. The sample storage
    belongs to the WavetableBank and never moves. */
struct Wavetable
{
    static constexpr int tableLength = 8192;
    static constexpr int tableMask = tableLength - 1;
    static constexpr int numTables = 10;
    static constexpr int reservedTables = 16;
    static constexpr int defaultMaxHarmonics = 2000;

    enum Waveform { sine = 0, triangle = 1, square = 2, saw = 3 };

    float sampleRate = 0.0f;
    float* samples = nullptr;   // reservedTables * tableLength floats
    int waveform = sine;
    int maxHarmonics = defaultMaxHarmonics;

    const float* getTable (int index) const noexcept { return samples + index * tableLength; }

    /** Number of harmonics table `index` holds at this sample rate. */
    static int getNumHarmonics (int index, double sampleRate, int maxHarmonics) noexcept;

    /** Amplitude of harmonic i (1-based) of a waveform before normalisation. */
    static double getHarmonicAmplitude (int waveform, int harmonic) noexcept;
};

/** The four band-limited waveforms (sine, triangle, square, saw) shared by
    every oscillator of an engine.

    All storage is allocated by the constructor and kept until destruction, so
    a table pointer handed to a reader stays valid for the bank's life. build()
    overwrites the samples in place: the owner must make sure nobody renders
    from the bank while it runs (the tables would be half old, half new), but a
    reader that does so anyway only reads stale values, never freed memory. */
class WavetableBank
{
public:
    static constexpr int numWaveforms = 4;

    WavetableBank();
    ~WavetableBank();

    WavetableBank (const WavetableBank&) = delete;
    WavetableBank& operator= (const WavetableBank&) = delete;

    /** Fills all four waveforms for the given sample rate. Allocation free. */
    void build (float sampleRate);

    bool isBuilt() const noexcept { return built.load (std::memory_order_acquire); }
    float getSampleRate() const noexcept { return wavetables[0].sampleRate; }

    /** Waveform 0..3; other values are clamped. */
    const Wavetable& getWavetable (int waveform) const noexcept;

private:
    void buildWavetable (Wavetable& table);

    std::unique_ptr<float[]> storage;
    std::unique_ptr<double[]> scratch;
    Wavetable wavetables[numWaveforms];
    std::atomic<bool> built { false };
};
}
