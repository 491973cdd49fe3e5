#pragma once

#include "aax/AAX_CString.h"

#include <map>

/** A parameter's full name and its shortened forms, each kept under its own
    length (a new text of the same length replaces the old one). */
class AAX_CShortNameSet
{
public:
    explicit AAX_CShortNameSet (const AAX_IString& fullName) : name (fullName) {}

    void SetName (const AAX_IString& fullName) { name.AssignString (fullName); }
    const AAX_CString& Name() const { return name; }

    void AddShortenedName (const AAX_IString& shortName);
    void ClearShortenedNames() { shortenedNames.clear(); }

    /** The full name when it fits (or maxLength is negative, or there are
        no shortened names); else the longest shortened name that fits; else
        the shortest one. */
    const AAX_CString& ShortenedName (int32_t maxLength) const;

private:
    AAX_CString name;
    std::map<int32_t, AAX_CString> shortenedNames;
};
