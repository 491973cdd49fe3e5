#pragma once

namespace talvora
{
class FactorySamples;

/** The "Dirac" wave: the first factory sample (channel 0), played once from
    its start at twice its level and at its own rate, whatever the pitch. The
    last 64 samples or fewer are not played. Silent without factory samples.

    Binds to the sample at its first restart after the samples are loaded and
    stays bound; the data is not owned. Plain copyable state. */
class DiracSource
{
public:
    static constexpr int blockSize = 64;

    void setSamples (const FactorySamples* factorySamples) noexcept { samples = factorySamples; }

    /** Back to the start; binds to the first factory sample if not yet bound. */
    void restart() noexcept;

    /** 64 samples of the sample, or silence once it has played. */
    void render (float* out) noexcept;

    int getPosition() const noexcept { return position; }

private:
    const FactorySamples* samples = nullptr;
    const float* data = nullptr;
    int length = 0;
    int position = 0;
};
}
