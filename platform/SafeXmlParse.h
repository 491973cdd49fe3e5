#pragma once

#include <juce_core/juce_core.h>
#include <memory>

namespace talvora
{
/** Parses XML text with the framework's parser, first refusing text that
    would hang or crash it, or that the files this program reads never hold:
    - more than maxXmlChars characters;
    - elements nested deeper than maxXmlDepth (the parser, and the element's
      destructor, recurse once per level, so a deep enough file overflows the
      stack);
    - a processing instruction ("<?") anywhere but in the declaration at the
      very start (inside an element and followed by text, the parser steps
      back over it forever);
    - a document type or CDATA section, an entity other than the five
      predefined ones and a plain character reference, and a '<' inside an
      element's tag: each lets the parser read the text differently from the
      nesting check.
    Null when the text is refused or is not XML. */
std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text);

inline constexpr int maxXmlDepth = 256;
inline constexpr int maxXmlChars = 1 << 20;
}
