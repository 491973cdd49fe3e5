#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class AAX_IParameter;
class AAX_IAutomationDelegate;

/** The effect's parameters in the order they were added, with a lookup by
    identifier. The registry owns its parameters and hands each one the
    host's automation delegate. Changed only while the effect initialises
    and uninitialises, so it needs no lock. */
class AAX_CParameterRegistry
{
public:
    AAX_CParameterRegistry() = default;
    AAX_CParameterRegistry (const AAX_CParameterRegistry&) = delete;
    AAX_CParameterRegistry& operator= (const AAX_CParameterRegistry&) = delete;
    ~AAX_CParameterRegistry();

    void SetAutomationDelegate (AAX_IAutomationDelegate* delegate) { automationDelegate = delegate; }

    /** Takes the parameter and answers true; a null parameter or one whose
        identifier is already registered is refused (false) and stays the
        caller's to delete. */
    bool Add (AAX_IParameter* parameter);

    /** Deletes every parameter in list order and empties the registry. */
    void RemoveAll();

    AAX_IParameter* Find (const char* identifier) const;
    int32_t IndexOf (const char* identifier) const;
    int32_t Count() const { return int32_t (parameters.size()); }
    AAX_IParameter* Parameter (int32_t index) const;

private:
    AAX_IAutomationDelegate* automationDelegate = nullptr;
    std::vector<AAX_IParameter*> parameters;
    std::map<std::string, AAX_IParameter*, std::less<>> index;
};
