/*
 * Declares display delegates in two layers: a non-template base, which
 * AAX_IParameter::SetDisplayDelegate takes by reference, and a template typed by the value type T
 * that converts values to text and back.
 */
#pragma once

#include "aax/AAX_CString.h"

#include <cstdint>

/** Turns a parameter's real values into text and back. */
class AAX_IDisplayDelegateBase
{
public:
    AAX_IDisplayDelegateBase() = default;
    AAX_IDisplayDelegateBase (const AAX_IDisplayDelegateBase&) = default;
    AAX_IDisplayDelegateBase& operator= (const AAX_IDisplayDelegateBase&) = default;
    virtual ~AAX_IDisplayDelegateBase() = default;
};

template <typename T>
class AAX_IDisplayDelegate : public AAX_IDisplayDelegateBase
{
public:
    virtual AAX_IDisplayDelegate* Clone() const = 0;
    /* Takes a maxNumChars limit besides the value; each overload writes into the caller's string
       and answers with a bool. */
    virtual bool ValueToString (T value, int32_t maxNumChars, AAX_CString* valueString) const = 0;
    virtual bool ValueToString (T value, AAX_CString* valueString) const = 0;
    virtual bool StringToValue (const AAX_CString& valueString, T* value) const = 0;
};
