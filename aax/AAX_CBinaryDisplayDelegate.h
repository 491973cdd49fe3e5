#pragma once

#include "aax/AAX_IDisplayDelegate.h"

#include <vector>

/** Two texts, one for each state, with shorter forms for narrow displays. */
template <typename T>
class AAX_CBinaryDisplayDelegate final : public AAX_IDisplayDelegate<T>
{
    static_assert (std::is_same_v<T, bool>);

public:
    AAX_CBinaryDisplayDelegate (const char* falseText, const char* trueText);

    AAX_CBinaryDisplayDelegate* Clone() const override { return new AAX_CBinaryDisplayDelegate (*this); }
    bool ValueToString (T value, int32_t maxNumChars, AAX_CString* valueString) const override;
    bool ValueToString (T value, AAX_CString* valueString) const override;
    bool StringToValue (const AAX_CString& valueString, T* value) const override;

    /** Adds shorter texts for displays of at most maxNumChars characters. */
    virtual void AddShortenedStrings (const char* falseText, const char* trueText, int32_t maxNumChars);

private:
    struct Shortened
    {
        int32_t maxNumChars;
        AAX_CString falseText, trueText;
    };

    AAX_CString falseString, trueString;
    uint32_t longestLength;
    std::vector<Shortened> shortened; // sorted by maxNumChars, equal ones in the order added
};

extern template class AAX_CBinaryDisplayDelegate<bool>;
