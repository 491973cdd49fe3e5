#pragma once

#include <juce_core/juce_core.h>

namespace talvora
{
/** Turns the factory sources into the files the program reads, through the
    program's own writers:

        <sources>/models/<Name>.model          -> <out>/Factory Models/<Name>.txt   (the model writer)
        (made by code)                          -> <out>/Factory Samples/<Name>.wav  (the framework's WAV writer)
        <sources>/presets/<Folder>/<Name>.recipe -> <out>/Factory Presets/<Folder>/<Name>.tlv (the preset save)

    Everything is made in a folder beside <out> with the program's content
    roots pointed there, and replaces <out> only when all of it worked, so
    <out> always holds one whole build and nothing else. */
class FactoryBuild
{
public:
    /** False with every complaint in errors ("file:line: message") when a
        source is wrong or a file cannot be written; notes gets one line per
        sample with its measurements. */
    static bool run (const juce::File& sources, const juce::File& out, juce::StringArray& errors,
                     juce::StringArray& notes);

    /** The most factory models: the table holds 64 with the two built-in
        ones, and the rest is left for the user's own models. */
    static constexpr int maxFactoryModels = 40;
};
}
