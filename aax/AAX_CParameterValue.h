#pragma once

#include "aax/AAX_IParameterValue.h"

#include <atomic>
#include <type_traits>

/** Longest identifier a parameter keeps, with its terminating NUL. */
constexpr int32_t eParemeterDefaultMaxIdentifierSize = 32;

/** Copies an identifier into a fixed buffer: 31 characters at most, longer
    ones cut and reported to the host. A null identifier is the empty text. */
void AAX_CopyParameterIdentifier (const char* identifier, char (&buffer)[eParemeterDefaultMaxIdentifierSize]);

/** A parameter's current value. The value is atomic: the host's update
    thread writes it while other host threads read it. */
template <typename T>
class AAX_CParameterValue final : public AAX_IParameterValue
{
    static_assert (std::is_same_v<T, float> || std::is_same_v<T, bool>);

public:
    AAX_CParameterValue (const char* identifier, T initialValue) : value (initialValue)
    {
        AAX_CopyParameterIdentifier (identifier, identifierText);
    }

    AAX_IParameterValue* Clone() const override { return new AAX_CParameterValue (identifierText, Get()); }
    const char* Identifier() const override { return identifierText; }

    T Get() const { return value.load (std::memory_order_relaxed); }
    void Set (T newValue) { value.store (newValue, std::memory_order_relaxed); }

    bool GetValueAsBool (bool* output) const override { return answer (output); }
    bool GetValueAsInt32 (int32_t* output) const override { return answer (output); }
    bool GetValueAsFloat (float* output) const override { return answer (output); }
    bool GetValueAsDouble (double* output) const override { return answer (output); }
    bool GetValueAsString (AAX_IString*) const override { return false; }

private:
    template <typename Output>
    bool answer (Output* output) const
    {
        if constexpr (std::is_same_v<Output, T>)
        {
            if (output == nullptr)
                return false;
            *output = Get();
            return true;
        }
        else
        {
            (void) output;
            return false;
        }
    }

    char identifierText[eParemeterDefaultMaxIdentifierSize] {};
    std::atomic<T> value;
};
