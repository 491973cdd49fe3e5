/*
 * Stores shortened names by their length and picks one to fit a given width.
 */
#include "aax/AAX_CShortNameSet.h"

void AAX_CShortNameSet::AddShortenedName (const AAX_IString& shortName)
{
    shortenedNames[int32_t (shortName.Length())] = AAX_CString (shortName);
}

const AAX_CString& AAX_CShortNameSet::ShortenedName (int32_t maxLength) const
{
    if (maxLength < 0 || uint32_t (maxLength) >= name.Length() || shortenedNames.empty())
        return name;

    // With names of length 4 and 8, maxLength 6 lands on 8 and steps back to 4. maxLength 2 lands
    // on the first name, which is returned even though it is too long.
    auto fitting = shortenedNames.upper_bound (maxLength);
    if (fitting == shortenedNames.begin())
        return fitting->second;
    return std::prev (fitting)->second;
}
