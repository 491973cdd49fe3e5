/*
 * Keeps owned parameters in a vector for add order and in a map for lookup by identifier, and
 * hands each added parameter the registry's automation delegate.
 */
#include "aax/AAX_CParameterRegistry.h"

#include "aax/AAX_IParameter.h"

#include <cstring>
#include <string_view>

AAX_CParameterRegistry::~AAX_CParameterRegistry()
{
    RemoveAll();
}

bool AAX_CParameterRegistry::Add (AAX_IParameter* parameter)
{
    if (parameter == nullptr)
        return false;

    const char* identifier = parameter->Identifier();
    // The map's transparent comparator lets a string_view be looked up without building a string.
    if (index.find (std::string_view (identifier)) != index.end())
        return false;

    // The delegate is attached before the parameter is stored, so the parameter registers its
    // identifier right away.
    parameter->SetAutomationDelegate (automationDelegate);
    parameters.push_back (parameter);
    index.emplace (identifier, parameter);
    return true;
}

void AAX_CParameterRegistry::RemoveAll()
{
    // Emptied first, so a parameter's destructor never sees itself listed.
    auto removed = std::move (parameters);
    // A moved-from vector is valid but not surely empty, so it is cleared.
    parameters.clear();
    index.clear();
    for (auto* parameter : removed)
        delete parameter;
}

AAX_IParameter* AAX_CParameterRegistry::Find (const char* identifier) const
{
    if (identifier == nullptr)
        return nullptr;

    const auto found = index.find (std::string_view (identifier));
    return found != index.end() ? found->second : nullptr;
}

int32_t AAX_CParameterRegistry::IndexOf (const char* identifier) const
{
    if (identifier == nullptr)
        return -1;

    // A linear scan in add order, unlike Find's map lookup.
    for (size_t i = 0; i < parameters.size(); ++i)
        if (std::strcmp (parameters[i]->Identifier(), identifier) == 0)
            return int32_t (i);

    return -1;
}

AAX_IParameter* AAX_CParameterRegistry::Parameter (int32_t position) const
{
    return position >= 0 && size_t (position) < parameters.size() ? parameters[size_t (position)] : nullptr;
}
