#include "engine/persistence/SavedDeviceState.h"

#include "platform/PlainFile.h"
#include "platform/SafeXmlParse.h"
#include "platform/Utf8Validation.h"

namespace talvora
{
namespace
{
/** Every name, attribute and text of the element and its children is
    well-formed text (numeric entities can produce characters that are not). */
bool holdsOnlyValidText (const juce::XmlElement& element)
{
    if (element.isTextElement())
        return isValidUtf8 (element.getText());
    if (! isValidUtf8 (element.getTagName()))
        return false;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (! isValidUtf8 (element.getAttributeName (i)) || ! isValidUtf8 (element.getAttributeValue (i)))
            return false;
    for (auto* child : element.getChildIterator())
        if (! holdsOnlyValidText (*child))
            return false;
    return true;
}
}

SavedDeviceState SavedDeviceState::read (const juce::File& file)
{
    SavedDeviceState state;
    if (file == juce::File() || ! file.existsAsFile())
    {
        state.firstStart = true;
        return state;
    }

    // JUCE's parser and the device manager assume well-formed UTF-8 text, so
    // the bytes are checked before they reach them.
    // A pipe or a device in its place could block the start or never end.
    const auto bytes = readPlainFile (file, (size_t) maxFileSize);
    if (! bytes.has_value() || ! isValidUtf8 (bytes->getData(), bytes->getSize()))
        return state;

    auto document = parseXmlSafely (bytes->toString());
    if (document != nullptr && holdsOnlyValidText (*document))
        state.document = std::move (document);
    return state;
}

juce::StringArray SavedDeviceState::midiInputsToEnable (const juce::Array<juce::MidiDeviceInfo>& present) const
{
    juce::StringArray identifiers;
    if (firstStart)
        for (const auto& input : present)
            identifiers.add (input.identifier);
    return identifiers;
}
}
