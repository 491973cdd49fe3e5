/*
 * Declares the abstract parameter the host and the effect talk through. Its value is carried as a
 * normalised double, with conversions to and from bool, int32, float, double and string, plus step
 * and default handling. The taper and display delegates are taken as base-class references, so a
 * typed delegate of any T can be passed.
 */
#pragma once

#include "aax/AAX_CString.h"
#include "aax/AAX_IDisplayDelegate.h"
#include "aax/AAX_IParameterValue.h"
#include "aax/AAX_ITaperDelegate.h"
#include "aax/AAX_Interfaces.h"

/** One parameter a host can automate, show and store, in the order of its
    operations. Typed operations answer false for the other types. */
class AAX_IParameter
{
public:
    virtual ~AAX_IParameter() = default;
    /* Answers an AAX_IParameterValue carrying the identifier and one value of the parameter's
       type. */
    virtual AAX_IParameterValue* CloneValue() const = 0;
    virtual const char* Identifier() const = 0;
    virtual void SetName (const AAX_CString& name) = 0;
    virtual const AAX_CString& Name() const = 0;
    /* Shortened names are added one at a time; ShortenedName looks one up by a maxLength, and
       ClearShortenedNames drops them all. */
    virtual void AddShortenedName (const AAX_CString& name) = 0;
    virtual const AAX_CString& ShortenedName (int32_t maxLength) const = 0;
    virtual void ClearShortenedNames() = 0;
    virtual bool Automatable() const = 0;
    virtual void SetAutomationDelegate (AAX_IAutomationDelegate* automationDelegate) = 0;
    virtual void Touch() = 0;
    virtual void Release() = 0;
    virtual void SetNormalizedValue (double normalizedValue) = 0;
    virtual double GetNormalizedValue() const = 0;
    virtual void SetNormalizedDefaultValue (double normalizedDefault) = 0;
    virtual double GetNormalizedDefaultValue() const = 0;
    virtual void SetToDefaultValue() = 0;
    /* Steps count in uint32_t; the two converters below go from a step index to a normalised value
       and back. */
    virtual void SetNumberOfSteps (uint32_t numSteps) = 0;
    virtual uint32_t GetNumberOfSteps() const = 0;
    virtual uint32_t GetStepValue() const = 0;
    virtual double GetNormalizedValueFromStep (uint32_t step) const = 0;
    virtual uint32_t GetStepValueFromNormalizedValue (double normalizedValue) const = 0;
    virtual void SetStepValue (uint32_t step) = 0;
    virtual bool GetValueString (int32_t maxLength, AAX_CString* valueString) const = 0;
    virtual bool GetValueString (AAX_CString* valueString) const = 0;
    /* These const converters turn a typed value into its normalised form through an out pointer,
       without touching the parameter's own value. */
    virtual bool GetNormalizedValueFromBool (bool value, double* normalizedValue) const = 0;
    virtual bool GetNormalizedValueFromInt32 (int32_t value, double* normalizedValue) const = 0;
    virtual bool GetNormalizedValueFromFloat (float value, double* normalizedValue) const = 0;
    virtual bool GetNormalizedValueFromDouble (double value, double* normalizedValue) const = 0;
    virtual bool GetNormalizedValueFromString (const AAX_CString& valueString, double* normalizedValue) const = 0;
    /* The reverse converters: a normalised value goes in and the typed value comes out through a
       pointer; the string forms write into a reference instead. */
    virtual bool GetBoolFromNormalizedValue (double normalizedValue, bool* value) const = 0;
    virtual bool GetInt32FromNormalizedValue (double normalizedValue, int32_t* value) const = 0;
    virtual bool GetFloatFromNormalizedValue (double normalizedValue, float* value) const = 0;
    virtual bool GetDoubleFromNormalizedValue (double normalizedValue, double* value) const = 0;
    virtual bool GetStringFromNormalizedValue (double normalizedValue, int32_t maxLength, AAX_CString& valueString) const = 0;
    virtual bool GetStringFromNormalizedValue (double normalizedValue, AAX_CString& valueString) const = 0;
    /* Unlike the const converters above, the setters change the parameter and answer with a bool. */
    virtual bool SetValueFromString (const AAX_CString& valueString) = 0;
    virtual bool GetValueAsBool (bool* value) const = 0;
    virtual bool GetValueAsInt32 (int32_t* value) const = 0;
    virtual bool GetValueAsFloat (float* value) const = 0;
    virtual bool GetValueAsDouble (double* value) const = 0;
    virtual bool GetValueAsString (AAX_IString* value) const = 0;
    virtual bool SetValueWithBool (bool value) = 0;
    virtual bool SetValueWithInt32 (int32_t value) = 0;
    virtual bool SetValueWithFloat (float value) = 0;
    virtual bool SetValueWithDouble (double value) = 0;
    virtual bool SetValueWithString (const AAX_IString& value) = 0;
    /* Type and orientation are plain int32_t values whose meaning this interface does not fix. */
    virtual void SetType (int32_t type) = 0;
    virtual int32_t GetType() const = 0;
    virtual void SetOrientation (int32_t orientation) = 0;
    virtual int32_t GetOrientation() const = 0;
    virtual void SetTaperDelegate (AAX_ITaperDelegateBase& taperDelegate, bool preserveValue) = 0;
    virtual void SetDisplayDelegate (AAX_IDisplayDelegateBase& displayDelegate) = 0;
    /* Unlike SetNormalizedValue, which returns nothing, this answers with an AAX_Result. */
    virtual AAX_Result UpdateNormalizedValue (double normalizedValue) = 0;
};
