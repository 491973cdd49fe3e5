#pragma once

#include "aax/AAX_IString.h"

#include <cstdint>

/** A parameter's identifier with one value of its type. Each typed getter
    answers true only for the value's own type, and leaves its output alone
    otherwise. */
class AAX_IParameterValue
{
public:
    virtual ~AAX_IParameterValue() = default;
    virtual AAX_IParameterValue* Clone() const = 0;
    virtual const char* Identifier() const = 0;
    virtual bool GetValueAsBool (bool* value) const = 0;
    virtual bool GetValueAsInt32 (int32_t* value) const = 0;
    virtual bool GetValueAsFloat (float* value) const = 0;
    virtual bool GetValueAsDouble (double* value) const = 0;
    virtual bool GetValueAsString (AAX_IString* value) const = 0;
};
