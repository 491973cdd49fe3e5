/*
 * Walks the bytes once, decoding each multi-byte sequence to its code point so that one range test
 * rejects overlong forms, surrogates and values past U+10FFFF; the string overload checks JUCE's
 * own UTF-8 form.
 */
#include "platform/Utf8Validation.h"

#include <cstdint>

namespace talvora
{
bool isValidUtf8 (const void* data, size_t numBytes) noexcept
{
    const auto* p = static_cast<const uint8_t*> (data);
    const auto* end = p + numBytes;

    while (p < end)
    {
        const uint8_t lead = *p++;
        if (lead == 0)
            return false;
        if (lead < 0x80)
            continue;

        int extra;
        uint32_t codePoint, minimum;
        if ((lead & 0xe0) == 0xc0)      { extra = 1; codePoint = lead & 0x1fu; minimum = 0x80; }
        else if ((lead & 0xf0) == 0xe0) { extra = 2; codePoint = lead & 0x0fu; minimum = 0x800; }
        else if ((lead & 0xf8) == 0xf0) { extra = 3; codePoint = lead & 0x07u; minimum = 0x10000; }
        else return false;   // a continuation byte or 0xf8..0xff as lead

        // A sequence cut off by the end of the buffer is refused before any byte past the end is
        // read.
        if (end - p < extra)
            return false;
        for (int i = 0; i < extra; ++i)
        {
            if ((p[i] & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (p[i] & 0x3fu);
        }
        p += extra;

        // For example, C0 80 decodes to 0, below the 0x80 minimum, so it is refused as overlong.
        if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
    }
    return true;
}

bool isValidUtf8 (const juce::String& text) noexcept
{
    const auto utf8 = text.toRawUTF8();
    return isValidUtf8 (utf8, text.getNumBytesAsUTF8());
}
}
