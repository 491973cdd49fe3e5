#pragma once

#include "aax/AAX_WrapperTable.h"

/*  The plug-in-side interfaces of the host wrappers (AAX_ICollection,
    AAX_IController, ...), declared from the wrapper table in slot order. */
AAX_WRAPPER_TABLE (AAX_DECLARE_WRAPPER_INTERFACE)
