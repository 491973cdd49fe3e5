/*
 * Declares the float-or-bool parameter whose methods are defined in AAX_CParameter.cpp. The extern
 * declarations at the end mean only the float and bool versions exist. The fields are declared in
 * an order that gives numberOfSteps and type their defaults before the constructor body picks the
 * step count. That order also sets taper, display and defaultValue before the constructor calls
 * SetValue.
 */
#pragma once

#include "aax/AAX_CParameterValue.h"
#include "aax/AAX_CShortNameSet.h"
#include "aax/AAX_IParameter.h"

#include <atomic>
#include <memory>

/** A host-visible parameter of type float or bool. With the host's
    automation delegate attached, setting a value only asks the host; the
    value changes when the host confirms it through UpdateNormalizedValue.
    Without one, setting a value changes it at once. */
template <typename T>
class AAX_CParameter final : public AAX_IParameter
{
public:
    AAX_CParameter (const char* identifier, const AAX_IString& name, T defaultValue,
                    const AAX_ITaperDelegate<T>& taperDelegate, const AAX_IDisplayDelegate<T>& displayDelegate,
                    bool automatable);
    /* Copying is deleted: each parameter owns its cloned delegates and registers its own
       identifier with the automation delegate. */
    AAX_CParameter (const AAX_CParameter&) = delete;
    AAX_CParameter& operator= (const AAX_CParameter&) = delete;
    ~AAX_CParameter() override;

    AAX_IParameterValue* CloneValue() const override;
    const char* Identifier() const override;
    void SetName (const AAX_CString& name) override;
    const AAX_CString& Name() const override;
    void AddShortenedName (const AAX_CString& name) override;
    const AAX_CString& ShortenedName (int32_t maxLength) const override;
    void ClearShortenedNames() override;
    bool Automatable() const override;
    void SetAutomationDelegate (AAX_IAutomationDelegate* automationDelegate) override;
    void Touch() override;
    void Release() override;
    void SetNormalizedValue (double normalizedValue) override;
    double GetNormalizedValue() const override;
    void SetNormalizedDefaultValue (double normalizedDefault) override;
    double GetNormalizedDefaultValue() const override;
    void SetToDefaultValue() override;
    void SetNumberOfSteps (uint32_t numSteps) override;
    uint32_t GetNumberOfSteps() const override;
    uint32_t GetStepValue() const override;
    double GetNormalizedValueFromStep (uint32_t step) const override;
    uint32_t GetStepValueFromNormalizedValue (double normalizedValue) const override;
    void SetStepValue (uint32_t step) override;
    bool GetValueString (int32_t maxLength, AAX_CString* valueString) const override;
    bool GetValueString (AAX_CString* valueString) const override;
    bool GetNormalizedValueFromBool (bool value, double* normalizedValue) const override;
    bool GetNormalizedValueFromInt32 (int32_t value, double* normalizedValue) const override;
    bool GetNormalizedValueFromFloat (float value, double* normalizedValue) const override;
    bool GetNormalizedValueFromDouble (double value, double* normalizedValue) const override;
    bool GetNormalizedValueFromString (const AAX_CString& valueString, double* normalizedValue) const override;
    bool GetBoolFromNormalizedValue (double normalizedValue, bool* value) const override;
    bool GetInt32FromNormalizedValue (double normalizedValue, int32_t* value) const override;
    bool GetFloatFromNormalizedValue (double normalizedValue, float* value) const override;
    bool GetDoubleFromNormalizedValue (double normalizedValue, double* value) const override;
    bool GetStringFromNormalizedValue (double normalizedValue, int32_t maxLength, AAX_CString& valueString) const override;
    bool GetStringFromNormalizedValue (double normalizedValue, AAX_CString& valueString) const override;
    bool SetValueFromString (const AAX_CString& valueString) override;
    bool GetValueAsBool (bool* value) const override;
    bool GetValueAsInt32 (int32_t* value) const override;
    bool GetValueAsFloat (float* value) const override;
    bool GetValueAsDouble (double* value) const override;
    bool GetValueAsString (AAX_IString* value) const override;
    bool SetValueWithBool (bool value) override;
    bool SetValueWithInt32 (int32_t value) override;
    bool SetValueWithFloat (float value) override;
    bool SetValueWithDouble (double value) override;
    bool SetValueWithString (const AAX_IString& value) override;
    void SetType (int32_t type) override;
    int32_t GetType() const override;
    void SetOrientation (int32_t orientation) override;
    int32_t GetOrientation() const override;
    void SetTaperDelegate (AAX_ITaperDelegateBase& taperDelegate, bool preserveValue) override;
    void SetDisplayDelegate (AAX_IDisplayDelegateBase& displayDelegate) override;
    /* The path by which the host's confirmed value is stored. The value is converted through the
       taper and reported back to the automation delegate. */
    AAX_Result UpdateNormalizedValue (double normalizedValue) override;

    /** Asks for a new value (see the class comment). */
    void SetValue (T newValue);

    /* Reads the atomic value without any lock. */
    T GetValue() const { return value.Get(); }
    /* Kept in real units and changed through SetNormalizedDefaultValue. */
    T GetDefaultValue() const { return defaultValue; }

private:
    /** For the typed operations: the value when Other is T. */
    template <typename Other>
    bool setWith (Other newValue);
    template <typename Other>
    bool normalizedFrom (Other realValue, double* normalizedValue) const;
    template <typename Other>
    bool realFrom (double normalizedValue, Other* realValue) const;

    AAX_CShortNameSet names;
    const bool automatable;
    /* 0 only until the constructor picks a count; SetNumberOfSteps never sets it back to 0. */
    uint32_t numberOfSteps = 0;
    /* 1 by default, which gives the constructor's 128 steps. */
    int32_t type = 1;
    int32_t orientation = 0;
    /* Owned clones of the delegates passed in, replaced only by SetTaperDelegate and
       SetDisplayDelegate. */
    std::unique_ptr<AAX_ITaperDelegate<T>> taper;
    std::unique_ptr<AAX_IDisplayDelegate<T>> display;
    /* Not owned: this class only registers and unregisters with it and never deletes it. */
    AAX_IAutomationDelegate* automationDelegate = nullptr;
    /* True at the start and after a forced SetValue or SetTaperDelegate. The next
       UpdateNormalizedValue then stores and reports even an equal value, and clears the flag. */
    std::atomic<bool> updateForced { true };
    /* Also holds the identifier, so Identifier() returns the copied text of at most 31 characters. */
    AAX_CParameterValue<T> value;
    T defaultValue;
};

/* Tells other files that the float and bool versions are built in AAX_CParameter.cpp, so they are
   not instantiated again. */
extern template class AAX_CParameter<float>;
extern template class AAX_CParameter<bool>;
