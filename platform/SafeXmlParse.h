#pragma once

#include <juce_core/juce_core.h>
#include <memory>

namespace talvora
{
/** Parses XML text with the framework's parser, first refusing text that
    would send that parser into an endless loop: a processing instruction
    ("<?") anywhere but in the declaration at the very start (inside an
    element and followed by text, the parser steps back over it forever).
    Files this program writes never hold one. Null when the text is refused
    or is not XML. */
std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text);
}
