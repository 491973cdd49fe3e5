#pragma once

#include <juce_core/juce_core.h>
#include <optional>
#include <vector>

namespace talvora
{
/** One note to play: key, start and length in seconds, velocity 1..127. */
struct RenderNote
{
    int key = 60;
    double start = 0.0;
    double length = 1.0;
    int velocity = 100;
};

/** A MIDI controller move while playing: controller 0..127, time in seconds, value 0..127. */
struct RenderController
{
    int controller = 1;
    double time = 0.0;
    int value = 0;
};

/** A host write before playing: slot index and normalised value. */
struct RenderParam
{
    int index = 0;
    float value = 0.0f;
};

/** An editor write before playing: engine value id 1..108 and the value in
    the id's own units. */
struct RenderValue
{
    int id = 0;
    float value = 0.0f;
};

/** Everything the offline renderer is asked to do. */
struct RenderOptions
{
    juce::File output;
    double seconds = 2.0;
    double sampleRate = 44100.0;
    int blockSize = 512;       // host block size
    bool randomBlocks = false; // a random size (1..maxRandomBlock) per block
    int maxRandomBlock = 2048;
    juce::int64 seed = 1;
    juce::File midiFile;
    std::vector<RenderNote> notes;
    std::vector<RenderController> controllers;
    std::vector<RenderParam> params;
    std::vector<RenderValue> values;
    bool testTone = false;
    juce::File stateFile;
    bool waitClouds = false;
};

/** Number of sample frames the options render (at least 1 once parsed). */
juce::int64 getRenderLength (const RenderOptions& options);

/** Parses the command line (without the program name). On failure returns
    nothing and sets error to one line saying what is wrong. */
std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& args, juce::String& error);

juce::String getRenderUsage();
}
