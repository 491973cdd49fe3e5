#include "platform/SafeXmlParse.h"

namespace talvora
{
std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text)
{
    const auto trimmed = text.trimStart();
    int from = 0;
    if (trimmed.startsWith ("<?xml"))
    {
        from = trimmed.indexOf ("?>");
        if (from < 0)
            return nullptr;
        from += 2;
    }

    if (trimmed.indexOf (from, "<?") >= 0)
        return nullptr;
    return juce::parseXML (trimmed);
}
}
