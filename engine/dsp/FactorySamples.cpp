#include "engine/dsp/FactorySamples.h"

#include "platform/PlainFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>

namespace talvora
{
FactorySamples::FactorySamples()
    : formats (std::make_unique<juce::AudioFormatManager>())
{
    formats->registerBasicFormats();
}

FactorySamples::~FactorySamples() = default;

juce::Array<juce::File> FactorySamples::listAudioFiles (const juce::File& folder) const
{
    juce::Array<juce::File> files;
    if (! folder.isDirectory())
        return files;

    // Extensions are matched ignoring case, so "KICK.WAV" counts as well.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*"))
        if (! file.isHidden() && formats->findFormatForFileExtension (file.getFileExtension()) != nullptr
            && isPlainFile (file))
            files.add (file);

    // Directory order is arbitrary on most file systems: sort by name,
    // ignoring case, with the exact name deciding between equal spellings.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        const auto nameA = a.getFileName(), nameB = b.getFileName();
        const int order = nameA.compareIgnoreCase (nameB);
        return order != 0 ? order < 0 : nameA.compare (nameB) < 0;
    });

    return files;
}

bool FactorySamples::isPlausible (const juce::AudioFormatReader& reader, juce::int64 fileBytes) noexcept
{
    // The reader takes the header's word for the length and channel count:
    // a few bytes of header can claim gigabytes. The claim must fit in the
    // file and in what a factory sample may be.
    const auto length = reader.lengthInSamples;
    const auto channels = (juce::int64) reader.numChannels;
    // A sample narrower than a byte makes the AIFF reader's frame zero bytes
    // wide, and it divides by that width. One wider than the readers convert
    // (32 bits) can make a frame wider than their read buffer: they then read
    // no frame per pass and never finish.
    const auto bytesPerSample = (juce::int64) (reader.bitsPerSample + 7) / 8;
    if (length <= 0 || length > maxLength || channels <= 0 || channels > maxChannels
        || reader.bitsPerSample < 8 || reader.bitsPerSample > 32)
        return false;
    return length * channels * bytesPerSample <= fileBytes;
}

bool FactorySamples::chunksArePlausible (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    const auto tag = [] (const char* name) { return (int) juce::ByteOrder::littleEndianInt (name); };
    const auto first = in.readInt();
    const bool riff = first == tag ("RIFF") || first == tag ("RF64");
    if (! riff && first != tag ("FORM"))
        return true;

    // The same walk as the readers': chunk after chunk from behind "WAVE" or
    // "AIFF", each one's end from its unsigned length (little-endian in a
    // WAV, big-endian in an AIFF), padded to an even size.
    const auto fileBytes = in.getTotalLength();
    juce::int64 position = 12;
    while (position + 8 <= fileBytes)
    {
        in.setPosition (position);
        const auto type = in.readInt();
        const auto length = (juce::int64) (juce::uint32) (riff ? in.readInt() : in.readIntBigEndian());
        const auto end = position + 8 + length;

        // The readers allocate a metadata chunk's claimed length before
        // reading it: one that runs past the end of the file is a lie that
        // could cost gigabytes. The audio chunk may claim more (an RF64 file
        // keeps its true length elsewhere); isPlausible judges its claim.
        const bool audio = type == tag (riff ? "data" : "SSND");
        if (! audio && end > fileBytes)
            return false;

        if (riff && type == tag ("fmt ") && position + 12 <= fileBytes)
        {
            in.skipNextBytes (2); // the format tag
            const auto channels = (juce::int64) (juce::uint16) in.readShort();
            if (channels == 0 || channels > maxChannels)
                return false;
        }
        position = riff ? end + (length & 1) : end + (end & 1);
    }
    return true;
}

void FactorySamples::loadOnce (const juce::File& folder)
{
    if (isLoaded())
        return;

    for (const auto& file : listAudioFiles (folder))
    {
        if (! chunksArePlausible (file))
            continue;

        std::unique_ptr<juce::AudioFormatReader> reader (formats->createReaderFor (file));
        if (reader == nullptr)
            continue;

        if (! isPlausible (*reader, file.getSize()))
            continue;

        const auto length = reader->lengthInSamples;
        const int channels = (int) reader->numChannels;

        auto buffer = std::make_unique<juce::AudioBuffer<float>> (channels, (int) length);
        if (reader->read (buffer.get(), 0, (int) length, 0, true, true))
            samples.add (buffer.release());
    }

    loaded.store (true, std::memory_order_release);
}

const juce::AudioBuffer<float>* FactorySamples::get (int index) const noexcept
{
    return isLoaded() && juce::isPositiveAndBelow (index, samples.size()) ? samples.getUnchecked (index) : nullptr;
}
}
