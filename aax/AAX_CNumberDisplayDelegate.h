#pragma once

#include "aax/AAX_IDisplayDelegate.h"

#include <type_traits>

/** A number with a fixed count of decimals and no unit spacer, written and
    read the same in every locale. */
template <typename T, int Precision, int SpaceAfter>
class AAX_CNumberDisplayDelegate final : public AAX_IDisplayDelegate<T>
{
    static_assert (Precision == 3 && SpaceAfter == 0, "numbers are shown with 3 decimals and no spacer");

public:
    AAX_CNumberDisplayDelegate* Clone() const override { return new AAX_CNumberDisplayDelegate (*this); }

    bool ValueToString (T value, AAX_CString* valueString) const override
    {
        if (valueString == nullptr)
            return false;
        valueString->Set ("");
        valueString->AppendNumber (double (value));
        return true;
    }

    /** The same text cut to maxNumChars; a cut that ends on the point drops it. */
    bool ValueToString (T value, int32_t maxNumChars, AAX_CString* valueString) const override
    {
        if (! ValueToString (value, valueString))
            return false;
        const uint32_t limit = maxNumChars > 0 ? uint32_t (maxNumChars) : 0;
        if (valueString->Length() > limit)
            valueString->Erase (limit, valueString->Length() - limit);
        if (limit > 0 && valueString->Length() == limit && valueString->Get()[limit - 1] == '.')
            valueString->Erase (limit - 1, 1);
        return true;
    }

    /** Text beyond T's range does not read, like text without a number. */
    bool StringToValue (const AAX_CString& valueString, T* value) const override;
};

bool AAX_ReadFloatText (const AAX_CString& text, float* value);

template <typename T, int Precision, int SpaceAfter>
bool AAX_CNumberDisplayDelegate<T, Precision, SpaceAfter>::StringToValue (const AAX_CString& valueString, T* value) const
{
    static_assert (std::is_same_v<T, float>);
    return AAX_ReadFloatText (valueString, value);
}
