/*
 * Parses the talvora-render command line into RenderOptions, checking each option's range as it is
 * read and the total render length at the end. Arguments are read left to right, and an option
 * that takes a value consumes the next argument. --note, --param and --value may repeat, each
 * adding one entry. The first problem ends parsing and leaves one line in error.
 */
#include "tools/talvora-render/RenderOptions.h"

#include <cmath>
#include <limits>

namespace talvora
{
namespace
{
// The character check refuses words such as "inf" or "nan" and trailing text that getDoubleValue
// would drop; the finiteness check refuses an overflow such as "1e999".
bool parseNumber (const juce::String& text, double& out)
{
    const auto t = text.trim();
    if (t.isEmpty() || ! t.containsOnly ("0123456789.-+eE"))
        return false;
    out = t.getDoubleValue();
    return std::isfinite (out);
}

// Only an optional leading minus and digits are allowed. The cap of 9 characters keeps the value
// in the int range: the longest, "999999999" or "-99999999", cannot overflow.
bool parseInteger (const juce::String& text, int& out)
{
    const auto t = text.trim();
    if (t.isEmpty() || ! t.substring (t.startsWithChar ('-') ? 1 : 0).containsOnly ("0123456789") || t.length() > 9)
        return false;
    out = t.getIntValue();
    return true;
}

/** "INDEX=NUMBER". */
bool parseAssignment (const juce::String& text, int& index, double& value)
{
    // Splits at the first '='. "12=0.5" gives index 12 and value 0.5; "12" and "=0.5" both fail.
    return text.containsChar ('=') && parseInteger (text.upToFirstOccurrenceOf ("=", false, false), index)
        && parseNumber (text.fromFirstOccurrenceOf ("=", false, false), value);
}

/** A 32-bit float stereo WAV keeps its sizes in 32 bits: the data, with room
    for the header, must stay below 4 GiB. */
constexpr juce::int64 maxWavFrames = (0xffffffffLL - 4096) / 8;
}

juce::int64 getRenderLength (const RenderOptions& options)
{
    // Rounded to the nearest frame: 2 s at 44100 Hz gives 88200 frames, and 0.00001 s at 8000 Hz
    // gives 0.08, which rounds to 0.
    return (juce::int64) std::llround (options.seconds * options.sampleRate);
}

juce::String getRenderUsage()
{
    return "usage: talvora-render --out FILE.wav [--seconds S] [--rate HZ] [--block N|random] "
           "[--midi FILE.mid] [--note KEY:START_S:LENGTH_S:VELOCITY]... [--test-tone] "
           "[--state FILE] [--param INDEX=NORMALISED]... [--value ID=VALUE]... [--wait-clouds] [--seed N]";
}

std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& args, juce::String& error)
{
    RenderOptions options;

    auto fail = [&error] (const juce::String& message) -> std::optional<RenderOptions>
    {
        error = message;
        return std::nullopt;
    };

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Advances i past the value it takes. At the end of the list it returns an empty string,
        // which every option's check then refuses.
        auto value = [&] () -> juce::String { return i + 1 < args.size() ? args[++i] : juce::String(); };

        if (arg == "--out")
        {
            const auto path = value();
            if (path.isEmpty())
                return fail ("--out needs a file name");
            // A relative path is resolved against the working directory.
            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }
        else if (arg == "--seconds")
        {
            if (! parseNumber (value(), options.seconds) || options.seconds <= 0.0 || options.seconds > 3600.0)
                return fail ("--seconds needs a number of seconds above 0 and at most 3600");
        }
        else if (arg == "--rate")
        {
            if (! parseNumber (value(), options.sampleRate) || options.sampleRate < 8000.0 || options.sampleRate > 384000.0)
                return fail ("--rate needs a sample rate from 8000 to 384000");
        }
        else if (arg == "--block")
        {
            const auto v = value();
            if (v == "random")
                options.randomBlocks = true;
            else if (! parseInteger (v, options.blockSize) || options.blockSize < 1 || options.blockSize > 65536)
                return fail ("--block needs a size from 1 to 65536, or 'random'");
        }
        else if (arg == "--seed")
        {
            int seed = 0;
            if (! parseInteger (value(), seed))
                return fail ("--seed needs an integer");
            options.seed = seed;
        }
        else if (arg == "--midi")
        {
            options.midiFile = juce::File::getCurrentWorkingDirectory().getChildFile (value());
            // Only existence is checked here; collectMidi reads and parses the file during the
            // render.
            if (! options.midiFile.existsAsFile())
                return fail ("--midi: no such file: " + options.midiFile.getFullPathName());
        }
        else if (arg == "--state")
        {
            options.stateFile = juce::File::getCurrentWorkingDirectory().getChildFile (value());
            if (! options.stateFile.existsAsFile())
                return fail ("--state: no such file: " + options.stateFile.getFullPathName());
        }
        else if (arg == "--note")
        {
            const auto parts = juce::StringArray::fromTokens (value(), ":", "");
            RenderNote note;
            if (parts.size() != 4 || ! parseInteger (parts[0], note.key) || ! parseNumber (parts[1], note.start)
                || ! parseNumber (parts[2], note.length) || ! parseInteger (parts[3], note.velocity)
                || note.key < 0 || note.key > 127 || note.start < 0.0 || note.length <= 0.0
                || note.velocity < 1 || note.velocity > 127)
                return fail ("--note needs KEY:START_S:LENGTH_S:VELOCITY (key 0..127, velocity 1..127)");
            options.notes.push_back (note);
        }
        else if (arg == "--param")
        {
            RenderParam param;
            double normalised = 0.0;
            if (! parseAssignment (value(), param.index, normalised)
                || param.index < 0 || param.index > 127 || normalised < 0.0 || normalised > 1.0)
                return fail ("--param needs INDEX=NORMALISED (index 0..127, value 0..1)");
            param.value = (float) normalised;
            options.params.push_back (param);
        }
        else if (arg == "--value")
        {
            RenderValue v;
            double number = 0.0;
            // The magnitude check keeps the float cast finite: 1e39 is refused.
            if (! parseAssignment (value(), v.id, number) || v.id < 1 || v.id > 108
                || std::abs (number) > std::numeric_limits<float>::max())
                return fail ("--value needs ID=VALUE (id 1..108, the value in the id's own units)");
            v.value = (float) number;
            options.values.push_back (v);
        }
        else if (arg == "--test-tone")
        {
            options.testTone = true;
        }
        else if (arg == "--wait-clouds")
        {
            options.waitClouds = true;
        }
        else
        {
            return fail ("unknown option '" + arg + "'; " + getRenderUsage());
        }
    }

    if (options.output == juce::File())
        return fail ("--out is required; " + getRenderUsage());

    const auto frames = getRenderLength (options);
    // Below one frame after rounding, e.g. 0.00001 s at 8000 Hz.
    if (frames < 1)
        return fail ("--seconds " + juce::String (options.seconds) + " at --rate " + juce::String (options.sampleRate)
                     + " is less than one sample");
    // maxWavFrames is about 537 million frames. 3600 s at 192000 Hz is 691,200,000 frames and is
    // refused, while 3600 s at 96000 Hz passes.
    if (frames > maxWavFrames)
        return fail ("--seconds " + juce::String (options.seconds) + " at --rate " + juce::String (options.sampleRate)
                     + " needs " + juce::String ((double) frames * 8.0 / (1024.0 * 1024.0 * 1024.0), 1)
                     + " GiB, more than a WAV file can hold (4 GiB)");

    return options;
}
}
