/*
 * Implements a host-visible parameter that keeps its value in real units. It converts to and from
 * the host's normalized scale through a cloned taper delegate, and to and from text through a
 * cloned display delegate. Writes go through SetValue: with an automation delegate attached they
 * become a touch, a value request and a release, and the stored value changes only when the host
 * calls UpdateNormalizedValue. Without a delegate, SetValue calls UpdateNormalizedValue itself.
 * The updateForced flag makes the next update store and report even an unchanged value. Typed get
 * and set calls answer only for the parameter's own type T.
 */
#include "aax/AAX_CParameter.h"

#include "aax/AAX_Trace.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// The taper and display are cloned, so the caller keeps its own delegates. numberOfSteps and type
// still hold their initial 0 and 1 here, so every new parameter starts with 128 steps.
template <typename T>
AAX_CParameter<T>::AAX_CParameter (const char* identifier, const AAX_IString& name, T defaultRealValue,
                                   const AAX_ITaperDelegate<T>& taperDelegate, const AAX_IDisplayDelegate<T>& displayDelegate,
                                   bool isAutomatable)
    : names (name),
      automatable (isAutomatable),
      taper (taperDelegate.Clone()),
      display (displayDelegate.Clone()),
      value (identifier, T()),
      defaultValue (defaultRealValue)
{
    if (numberOfSteps == 0)
    {
        if (type == 0)
            SetNumberOfSteps (2);
        else if (type == 1)
            SetNumberOfSteps (128);
        else
            AAXReportAssertion ("AAX_CParameter", 698, "0");
    }
    // No delegate can be attached yet, so the default is stored at once. It passes through the
    // taper, so what is kept is NormalizedToReal(RealToNormalized(default)).
    SetValue (defaultValue);
}

template <typename T>
AAX_CParameter<T>::~AAX_CParameter()
{
    // Unregisters so the delegate keeps no identifier for a parameter that is gone.
    if (automationDelegate != nullptr)
        automationDelegate->UnregisterParameter (Identifier());
}

template <typename T>
AAX_IParameterValue* AAX_CParameter<T>::CloneValue() const { return value.Clone(); }

template <typename T>
const char* AAX_CParameter<T>::Identifier() const { return value.Identifier(); }

template <typename T>
void AAX_CParameter<T>::SetName (const AAX_CString& name)
{
    if (&name != &names.Name())
        names.SetName (name);
}

template <typename T>
const AAX_CString& AAX_CParameter<T>::Name() const { return names.Name(); }

template <typename T>
void AAX_CParameter<T>::AddShortenedName (const AAX_CString& name) { names.AddShortenedName (name); }

template <typename T>
const AAX_CString& AAX_CParameter<T>::ShortenedName (int32_t maxLength) const { return names.ShortenedName (maxLength); }

template <typename T>
void AAX_CParameter<T>::ClearShortenedNames() { names.ClearShortenedNames(); }

template <typename T>
bool AAX_CParameter<T>::Automatable() const { return automatable; }

template <typename T>
void AAX_CParameter<T>::SetAutomationDelegate (AAX_IAutomationDelegate* newDelegate)
{
    // The old delegate forgets this identifier before the switch. Passing the same delegate again
    // unregisters and then registers it anew.
    if (automationDelegate != nullptr)
        automationDelegate->UnregisterParameter (Identifier());
    automationDelegate = newDelegate;
    // A parameter without a delegate registers with no one.
    if (automationDelegate != nullptr)
        automationDelegate->RegisterParameter (Identifier());
}

template <typename T>
void AAX_CParameter<T>::Touch()
{
    if (automationDelegate != nullptr)
        automationDelegate->RequestTouch (Identifier());
}

template <typename T>
void AAX_CParameter<T>::Release()
{
    if (automationDelegate != nullptr)
        automationDelegate->RequestRelease (Identifier());
}

template <typename T>
void AAX_CParameter<T>::SetValue (T newValue)
{
    // Converted first, so the host request and the direct path carry the same normalized value.
    const double normalized = taper->RealToNormalized (newValue);
    if (automationDelegate != nullptr)
    {
        // The stored value stays unchanged here; it changes when the host answers through
        // UpdateNormalizedValue.
        Touch();
        automationDelegate->RequestValue (Identifier(), normalized);
        Release();
        return;
    }
    // Forced so that writing the value already held still stores it. The stored value is the
    // taper's NormalizedToReal of this normalized value, not newValue itself.
    updateForced = true;
    UpdateNormalizedValue (normalized);
}

template <typename T>
AAX_Result AAX_CParameter<T>::UpdateNormalizedValue (double normalizedValue)
{
    const T real = taper->NormalizedToReal (normalizedValue);
    // Skipped only when nothing forces the update and the taper gives back the value already held.
    // For example, a host echo of the current position returns success without a report.
    if (! updateForced && real == value.Get())
        return AAX_SUCCESS;

    value.Set (real);
    AAX_Result result = AAX_SUCCESS;
    // The delegate's answer becomes the result; without a delegate the result is success.
    if (automationDelegate != nullptr)
        result = automationDelegate->ReportValue (Identifier(), normalizedValue);
    // Cleared only after the store and report, so one force covers exactly one update.
    updateForced = false;
    return result;
}

// Goes through SetValue, so with a delegate attached this is only a request to the host.
template <typename T>
void AAX_CParameter<T>::SetNormalizedValue (double normalizedValue) { SetValue (taper->NormalizedToReal (normalizedValue)); }

template <typename T>
double AAX_CParameter<T>::GetNormalizedValue() const { return taper->RealToNormalized (value.Get()); }

template <typename T>
void AAX_CParameter<T>::SetNormalizedDefaultValue (double normalizedDefault)
{
    // The default is constrained by the taper before it is kept; the current value is left as it
    // is.
    defaultValue = taper->ConstrainRealValue (taper->NormalizedToReal (normalizedDefault));
}

template <typename T>
double AAX_CParameter<T>::GetNormalizedDefaultValue() const { return taper->RealToNormalized (defaultValue); }

template <typename T>
void AAX_CParameter<T>::SetToDefaultValue() { SetValue (defaultValue); }

template <typename T>
void AAX_CParameter<T>::SetNumberOfSteps (uint32_t numSteps)
{
    // A zero count is refused with an assertion, and the old count stays.
    if (numSteps == 0)
    {
        AAXReportAssertion ("AAX_CParameter", 833, "0 < numSteps");
        return;
    }
    numberOfSteps = numSteps;
}

template <typename T>
uint32_t AAX_CParameter<T>::GetNumberOfSteps() const { return numberOfSteps; }

template <typename T>
uint32_t AAX_CParameter<T>::GetStepValue() const { return GetStepValueFromNormalizedValue (GetNormalizedValue()); }

template <typename T>
double AAX_CParameter<T>::GetNormalizedValueFromStep (uint32_t step) const
{
    // With fewer than two steps there is no span to divide, so every step maps to 0. With 128
    // steps, step 64 gives 64/127 ≈ 0.504, and any step past 127 clamps to 1.0.
    if (numberOfSteps < 2)
        return 0.0;
    return std::clamp (double (step) / double (numberOfSteps - 1), 0.0, 1.0);
}

template <typename T>
uint32_t AAX_CParameter<T>::GetStepValueFromNormalizedValue (double normalizedValue) const
{
    if (numberOfSteps < 2)
        return 0;
    const double lastStep = double (numberOfSteps - 1);
    // Adding 0.5 before truncation rounds to the nearest step. With 128 steps, 0.504 × 127 + 0.5 ≈
    // 64.5 gives step 64, and −0.1 gives −12.2, which the next check turns into 0.
    const double step = normalizedValue * lastStep + 0.5;
    // A value that is no number is step 0, not an undefined conversion.
    if (! (step >= 0.0))
        return 0;
    // Values above the top of the scale clamp to the last step instead of reaching the cast.
    if (step > lastStep)
        return numberOfSteps - 1;
    return uint32_t (step);
}

template <typename T>
void AAX_CParameter<T>::SetStepValue (uint32_t step)
{
    // Ignored with fewer than two steps; otherwise it becomes a SetNormalizedValue request through
    // the taper.
    if (numberOfSteps >= 2)
        SetNormalizedValue (GetNormalizedValueFromStep (step));
}

template <typename T>
bool AAX_CParameter<T>::GetValueString (int32_t, AAX_CString* valueString) const
{
    return display->ValueToString (value.Get(), valueString);
}

template <typename T>
bool AAX_CParameter<T>::GetValueString (AAX_CString* valueString) const
{
    return display->ValueToString (value.Get(), valueString);
}

template <typename T>
template <typename Other>
bool AAX_CParameter<T>::normalizedFrom (Other realValue, double* normalizedValue) const
{
    // Chosen at compile time, so only a call whose type matches T converts. On a float parameter,
    // for example, the double overload answers false and leaves its output untouched.
    if constexpr (std::is_same_v<Other, T>)
    {
        if (normalizedValue == nullptr)
            return false;
        *normalizedValue = taper->RealToNormalized (realValue);
        return true;
    }
    else
    {
        (void) realValue;
        (void) normalizedValue;
        return false;
    }
}

template <typename T>
template <typename Other>
bool AAX_CParameter<T>::realFrom (double normalizedValue, Other* realValue) const
{
    if constexpr (std::is_same_v<Other, T>)
    {
        if (realValue == nullptr)
            return false;
        *realValue = taper->NormalizedToReal (normalizedValue);
        return true;
    }
    else
    {
        (void) normalizedValue;
        (void) realValue;
        return false;
    }
}

template <typename T>
template <typename Other>
bool AAX_CParameter<T>::setWith (Other newValue)
{
    // A matching type answers true even when SetValue only sent a request to the host.
    if constexpr (std::is_same_v<Other, T>)
    {
        SetValue (newValue);
        return true;
    }
    else
    {
        (void) newValue;
        return false;
    }
}

template <typename T>
bool AAX_CParameter<T>::GetNormalizedValueFromBool (bool v, double* n) const { return normalizedFrom (v, n); }
template <typename T>
bool AAX_CParameter<T>::GetNormalizedValueFromInt32 (int32_t v, double* n) const { return normalizedFrom (v, n); }
template <typename T>
bool AAX_CParameter<T>::GetNormalizedValueFromFloat (float v, double* n) const { return normalizedFrom (v, n); }
template <typename T>
bool AAX_CParameter<T>::GetNormalizedValueFromDouble (double v, double* n) const { return normalizedFrom (v, n); }

template <typename T>
bool AAX_CParameter<T>::GetNormalizedValueFromString (const AAX_CString& valueString, double* normalizedValue) const
{
    T real {};
    // The display delegate parses the text. On a parse failure or a null output, nothing is
    // written.
    if (normalizedValue == nullptr || ! display->StringToValue (valueString, &real))
        return false;
    *normalizedValue = taper->RealToNormalized (real);
    return true;
}

template <typename T>
bool AAX_CParameter<T>::GetBoolFromNormalizedValue (double n, bool* v) const { return realFrom (n, v); }
template <typename T>
bool AAX_CParameter<T>::GetInt32FromNormalizedValue (double n, int32_t* v) const { return realFrom (n, v); }
template <typename T>
bool AAX_CParameter<T>::GetFloatFromNormalizedValue (double n, float* v) const { return realFrom (n, v); }
template <typename T>
bool AAX_CParameter<T>::GetDoubleFromNormalizedValue (double n, double* v) const { return realFrom (n, v); }

template <typename T>
bool AAX_CParameter<T>::GetStringFromNormalizedValue (double normalizedValue, int32_t maxLength, AAX_CString& valueString) const
{
    const T real = taper->NormalizedToReal (normalizedValue);
    // When the display succeeds, the text is already written. A value outside the taper's minimum
    // and maximum therefore answers false but leaves that text in valueString.
    return display->ValueToString (real, maxLength, &valueString)
        && ! (taper->GetMinimumValue() > real) && ! (real > taper->GetMaximumValue());
}

template <typename T>
bool AAX_CParameter<T>::GetStringFromNormalizedValue (double normalizedValue, AAX_CString& valueString) const
{
    const T real = taper->NormalizedToReal (normalizedValue);
    return display->ValueToString (real, &valueString)
        && ! (taper->GetMinimumValue() > real) && ! (real > taper->GetMaximumValue());
}

template <typename T>
bool AAX_CParameter<T>::SetValueFromString (const AAX_CString& valueString)
{
    T real {};
    if (! display->StringToValue (valueString, &real))
        return false;
    SetValue (real);
    return true;
}

template <typename T>
bool AAX_CParameter<T>::GetValueAsBool (bool* v) const { return value.GetValueAsBool (v); }
template <typename T>
bool AAX_CParameter<T>::GetValueAsInt32 (int32_t* v) const { return value.GetValueAsInt32 (v); }
template <typename T>
bool AAX_CParameter<T>::GetValueAsFloat (float* v) const { return value.GetValueAsFloat (v); }
template <typename T>
bool AAX_CParameter<T>::GetValueAsDouble (double* v) const { return value.GetValueAsDouble (v); }

template <typename T>
bool AAX_CParameter<T>::GetValueAsString (AAX_IString* output) const
{
    // The output is assigned only on success, so a failed conversion leaves it as it was.
    if (output == nullptr)
        return false;
    AAX_CString text;
    const bool ok = GetValueString (&text);
    if (ok)
        output->AssignString (text);
    return ok;
}

template <typename T>
bool AAX_CParameter<T>::SetValueWithBool (bool v) { return setWith (v); }
template <typename T>
bool AAX_CParameter<T>::SetValueWithInt32 (int32_t v) { return setWith (v); }
template <typename T>
bool AAX_CParameter<T>::SetValueWithFloat (float v) { return setWith (v); }
template <typename T>
bool AAX_CParameter<T>::SetValueWithDouble (double v) { return setWith (v); }

template <typename T>
bool AAX_CParameter<T>::SetValueWithString (const AAX_IString& text)
{
    return SetValueFromString (AAX_CString (text));
}

template <typename T>
void AAX_CParameter<T>::SetType (int32_t newType) { type = newType; }
template <typename T>
int32_t AAX_CParameter<T>::GetType() const { return type; }
template <typename T>
void AAX_CParameter<T>::SetOrientation (int32_t newOrientation) { orientation = newOrientation; }
template <typename T>
int32_t AAX_CParameter<T>::GetOrientation() const { return orientation; }

template <typename T>
void AAX_CParameter<T>::SetTaperDelegate (AAX_ITaperDelegateBase& taperDelegate, bool preserveValue)
{
    // A delegate for another value type is ignored, with no report.
    auto* typed = dynamic_cast<AAX_ITaperDelegate<T>*> (&taperDelegate);
    if (typed == nullptr)
        return;

    // Read with the old taper before the swap, so the non-preserving path keeps the same
    // normalized position.
    const double normalized = GetNormalizedValue();
    taper.reset (typed->Clone());
    updateForced = true;
    // preserveValue keeps the real value and passes it again through the new taper as a SetValue,
    // which is a host request when a delegate is attached. Otherwise the old normalized position
    // is applied at once and yields the new taper's real value. The force set above makes either
    // path store and report even an unchanged value.
    if (preserveValue)
        SetValue (value.Get());
    else
        UpdateNormalizedValue (normalized);
}

template <typename T>
void AAX_CParameter<T>::SetDisplayDelegate (AAX_IDisplayDelegateBase& displayDelegate)
{
    auto* typed = dynamic_cast<AAX_IDisplayDelegate<T>*> (&displayDelegate);
    if (typed == nullptr)
        return;

    display.reset (typed->Clone());
    // Re-reports the unchanged value so the host hears of the new display. Without a delegate,
    // nothing is reported.
    if (automationDelegate != nullptr)
        automationDelegate->ReportValue (Identifier(), GetNormalizedValue());
}

// Only float and bool are built, the two types AAX_CParameterValue accepts.
template class AAX_CParameter<float>;
template class AAX_CParameter<bool>;
