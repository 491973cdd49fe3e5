/*
 * Turns a bool into one of two display texts and back, with optional shorter text pairs for narrow
 * displays. AddShortenedStrings keeps those pairs sorted by width. The width-limited ValueToString
 * picks among them only when the limit is below the longer full text; otherwise both ValueToString
 * overloads give the full texts. StringToValue accepts only the full texts.
 */
#include "aax/AAX_CBinaryDisplayDelegate.h"

#include <algorithm>
#include <cstring>

template <typename T>
AAX_CBinaryDisplayDelegate<T>::AAX_CBinaryDisplayDelegate (const char* falseText, const char* trueText)
    : falseString (falseText), trueString (trueText),
      longestLength (std::max (falseString.Length(), trueString.Length()))
{
}

template <typename T>
bool AAX_CBinaryDisplayDelegate<T>::ValueToString (T value, AAX_CString* valueString) const
{
    if (valueString == nullptr)
        return false;
    *valueString = value ? trueString : falseString;
    return true;
}

template <typename T>
bool AAX_CBinaryDisplayDelegate<T>::ValueToString (T value, int32_t maxNumChars, AAX_CString* valueString) const
{
    // A negative width counts as 0. Example: with full texts of lengths 3 and 5, a limit of 5
    // takes the full texts and a limit of 4 goes to the shortened pairs.
    const int32_t limit = std::max (maxNumChars, 0);
    if (shortened.empty() || uint32_t (limit) >= longestLength)
        return ValueToString (value, valueString);
    if (valueString == nullptr)
        return false;

    // The longest shortened form that fits, else the shortest there is.
    const Shortened* chosen = &shortened.front();
    // Scanning from the widest, widths {3, 6} with a limit of 5 give the width-3 pair; a limit of
    // 2 fits neither and keeps the front one.
    for (auto entry = shortened.rbegin(); entry != shortened.rend(); ++entry)
        if (entry->maxNumChars <= limit)
        {
            chosen = &*entry;
            break;
        }
    *valueString = value ? chosen->trueText : chosen->falseText;
    return true;
}

template <typename T>
bool AAX_CBinaryDisplayDelegate<T>::StringToValue (const AAX_CString& valueString, T* value) const
{
    // When both full texts are equal, that text reads as true.
    const bool isTrue = std::strcmp (valueString.Get(), trueString.Get()) == 0;
    const bool isFalse = ! isTrue && std::strcmp (valueString.Get(), falseString.Get()) == 0;
    if (value != nullptr)
        *value = isTrue;
    return isTrue || isFalse;
}

template <typename T>
void AAX_CBinaryDisplayDelegate<T>::AddShortenedStrings (const char* falseText, const char* trueText, int32_t maxNumChars)
{
    shortened.push_back ({ maxNumChars, AAX_CString (falseText), AAX_CString (trueText) });
    std::stable_sort (shortened.begin(), shortened.end(),
                      [] (const Shortened& a, const Shortened& b) { return a.maxNumChars < b.maxNumChars; });
}

template class AAX_CBinaryDisplayDelegate<bool>;
