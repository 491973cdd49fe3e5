#pragma once

#include <cstdint>

/*  The host side of the AAX boundary: the types every host interface uses.
    These declarations are the plug-in's own picture of an AAX host. Host
    interfaces are plain abstract classes without a virtual destructor, so the
    host's slot k is entry k of the object's virtual table (slots 0 to 2 are
    QueryInterface, AddRef and Release). Choices the host leaves open are
    written down once, here and in HostInterfaces.h:
      - results are signed 32-bit integers, flags (AAX_CBoolean) unsigned bytes;
      - identifiers are passed by const reference, objects as IACFUnknown*;
      - operations whose meaning the plug-in never relies on take one opaque
        pointer argument (or, where they answer a value instead of a result,
        none) and are named after their slot: SlotN.                          */

using ACFRESULT = int32_t;
using AAX_CBoolean = uint8_t;

/** A 16-byte interface or class identifier, compared field by field. */
struct acfUID
{
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];

    /** Parses the usual text form "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX". */
    static constexpr acfUID fromText (const char (&text)[37])
    {
        acfUID uid {};
        int position = 0;
        auto next = [&text, &position] (int digits)
        {
            uint32_t value = 0;
            for (int i = 0; i < digits; ++i)
            {
                if (text[position] == '-')
                    ++position;
                const char c = text[position++];
                const uint32_t digit = (c >= '0' && c <= '9') ? uint32_t (c - '0')
                                     : (c >= 'A' && c <= 'F') ? uint32_t (c - 'A' + 10)
                                                              : uint32_t (c - 'a' + 10);
                value = (value << 4) | digit;
            }
            return value;
        };
        uid.data1 = next (8);
        uid.data2 = uint16_t (next (4));
        uid.data3 = uint16_t (next (4));
        for (auto& byte : uid.data4)
            byte = uint8_t (next (2));
        return uid;
    }
};

constexpr bool operator== (const acfUID& a, const acfUID& b)
{
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.data4[i] != b.data4[i])
            return false;
    return true;
}

constexpr bool operator!= (const acfUID& a, const acfUID& b) { return ! (a == b); }

/** The root interface every host and plug-in object answers. */
struct IACFUnknown
{
    virtual ACFRESULT QueryInterface (const acfUID& iid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IACFUnknown() = default;
};

/** Answers of the root interface outside the result-code table. */
constexpr ACFRESULT ACF_OK = 0;
constexpr ACFRESULT ACF_E_NOINTERFACE = ACFRESULT (0x80000004u);
constexpr ACFRESULT ACF_E_NULL_FACTORY_OBJECT = ACFRESULT (0x80000005u);
constexpr ACFRESULT ACF_E_UNEXPECTED = ACFRESULT (0x8000FFFFu);
