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

    A bank either builds its own tables (build) or reads the tables of a bank
    built once per process for a rate (useShared): the tables depend on
    nothing but the rate, so every engine of a process reads the same ones.

    A bank's own storage is allocated by its first build and kept until
    destruction, so a table pointer handed to a reader stays valid for the
    bank's life; the process-wide banks are never destroyed. build() and
    useShared() change what the bank reads from: the owner must make sure
    nobody renders from the bank while they run (the tables would be half old,
    half new), but a reader that does so anyway only reads stale values, never
    freed memory. */
class WavetableBank
{
public:
    static constexpr int numWaveforms = 4;

    WavetableBank();
    ~WavetableBank();

    WavetableBank (const WavetableBank&) = delete;
    WavetableBank& operator= (const WavetableBank&) = delete;

    /** Fills all four waveforms of this bank's own storage for the given
        sample rate; only the first build allocates. */
    void build (float sampleRate);

    /** Reads the process-wide tables for the rate from now on, building them
        first when no bank of this process has asked for that rate before.
        Safe to call from several threads at once (each for its own bank). */
    void useShared (float sampleRate);

    /** The process-wide bank for a rate, built on first use and kept for the
        process's life. Thread-safe. */
    static const WavetableBank& getShared (float sampleRate);

    /** How many banks a process-wide request has built so far. */
    static int getNumSharedBuilds() noexcept;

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
