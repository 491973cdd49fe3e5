#include "platform/SafeXmlParse.h"

#include <cstring>

namespace talvora
{
namespace
{
/** Walks the markup the way the framework's parser does and answers whether
    the text stays within what parseXmlSafely accepts. Where the two could
    read the text differently the text is refused, so the depth counted here
    is never below the depth the parser reaches. */
class NestingCheck
{
public:
    explicit NestingCheck (juce::String::CharPointerType start) : p (start) {}

    bool accepts()
    {
        int depth = 0;
        while (! p.isEmpty())
        {
            if (*p == '&')
            {
                if (! skipEntity())
                    return false;
                continue;
            }
            if (*p != '<')
            {
                ++p;
                continue;
            }

            const auto next = p[1];
            if (next == '?')
                return false;
            if (next == '!')
            {
                if (! skipComment())
                    return false;
            }
            else if (next == '/')
            {
                // The parser takes everything up to the next '>' as the close tag.
                const auto end = p.indexOf ((juce::juce_wchar) '>');
                if (end < 0)
                    return false;
                p += end + 1;
                depth = juce::jmax (0, depth - 1);
            }
            else
            {
                bool opens = false;
                if (! skipTag (opens))
                    return false;
                if (opens && ++depth > maxXmlDepth)
                    return false;
            }
        }
        return true;
    }

private:
    juce::String::CharPointerType p;

    bool skipComment()
    {
        if (p[2] != '-' || p[3] != '-')
            return false; // a document type or CDATA section
        p += 4;
        const auto end = p.indexOf (juce::CharPointer_ASCII ("-->"));
        if (end < 0)
            return false;
        p += end + 3;
        return true;
    }

    /** From the '<' of an opening tag to past its '>'; opens is false for an
        empty element ("/>"). */
    bool skipTag (bool& opens)
    {
        ++p;
        while (! p.isEmpty())
        {
            const auto c = *p;
            if (c == '<' || c == '&')
                return false;
            if (c == '>' || (c == '/' && p[1] == '>'))
            {
                opens = c == '>';
                p += opens ? 1 : 2;
                return true;
            }
            if (c == '"' || c == '\'')
            {
                if (! skipQuoted (c))
                    return false;
                continue;
            }
            ++p;
        }
        return false;
    }

    bool skipQuoted (juce::juce_wchar quote)
    {
        ++p;
        while (! p.isEmpty())
        {
            const auto c = *p;
            if (c == quote)
            {
                ++p;
                return true;
            }
            if (c == '<')
                return false;
            if (c == '&')
            {
                if (! skipEntity())
                    return false;
                continue;
            }
            ++p;
        }
        return false;
    }

    /** One of the five predefined entities or a character reference of the
        digits the parser reads, ending in ';'. */
    bool skipEntity()
    {
        ++p;
        for (const char* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto length = (int) std::strlen (name);
            if (p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), length) == 0)
            {
                p += length;
                return true;
            }
        }

        if (*p != '#')
            return false;
        ++p;
        const bool hex = *p == 'x' || *p == 'X';
        if (hex)
            ++p;
        int digits = 0;
        while (hex ? juce::CharacterFunctions::getHexDigitValue (*p) >= 0 : (*p >= '0' && *p <= '9'))
        {
            ++p;
            ++digits;
        }
        if (digits == 0 || digits > (hex ? 8 : 12) || *p != ';')
            return false;
        ++p;
        return true;
    }
};
}

std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text)
{
    if (text.length() > maxXmlChars)
        return nullptr;

    const auto trimmed = text.trimStart();
    int from = 0;
    if (trimmed.startsWith ("<?xml"))
    {
        from = trimmed.indexOf ("?>");
        if (from < 0)
            return nullptr;
        from += 2;
    }

    if (! NestingCheck (trimmed.getCharPointer() + from).accepts())
        return nullptr;
    return juce::parseXML (trimmed);
}
}
