#pragma once

#include "support/TempFolder.h"

#include <juce_core/juce_core.h>
#include <optional>

namespace talvora::test
{
/** Points the common content root at a fresh folder while it lives and puts
    one factory sample there: a mono 32-bit float WAV of `length` samples that
    is silent except for `level` at its first sample. The Dirac wave of an
    engine prepared meanwhile plays it (at twice its level). The previous
    content root comes back afterwards. */
class ImpulseFactorySample
{
public:
    explicit ImpulseFactorySample (int length = 512, float level = 0.5f);
    ~ImpulseFactorySample();

    ImpulseFactorySample (const ImpulseFactorySample&) = delete;
    ImpulseFactorySample& operator= (const ImpulseFactorySample&) = delete;

    bool isWritten() const noexcept { return written; }
    const juce::File& getFile() const noexcept { return file; }

private:
    TempFolder root;
    std::optional<juce::String> previousRoot;
    juce::File file;
    bool written = false;
};
}
