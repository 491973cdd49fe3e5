/*
 * Returns a filter mode's menu name from the row table, or a fallback for out-of-range modes.
 */
#include "engine/dsp/FilterTypes.h"

namespace talvora
{
const char* getFilterTypeName (int type) noexcept
{
    return FilterTypes::isValid (type) ? FilterTypes::rows[type].name : "no name";
}
}
