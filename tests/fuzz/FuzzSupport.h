#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace talvora
{
class MEngine;
}

namespace talvora::fuzz
{
/** Ends the run (a libFuzzer crash report) when a condition fails. */
void require (bool condition);

/** A folder of this run's own, under which every settings and content root
    lies (set up before the first input; removed at exit). */
juce::File getScratchFolder();

/** Writes the input into a file of the scratch folder and returns it. */
juce::File writeInput (const juce::String& name, const std::uint8_t* data, size_t size);

/** An engine for the whole run, its render pool stopped: only what a reader
    does is under test, no cloud renders in the background. */
MEngine& getQuietEngine();

/** Every value a reader may set stays inside the ranges the renderers rely on. */
void checkEngineRanges (MEngine& engine);
}
