#pragma once

#include "aax/AAX_Interfaces.h"

/** Describes the plug-in's effects to the collection; AAX_SUCCESS or an
    error code. */
using AAX_DescribeEffects = AAX_Result (*) (AAX_ICollection* collection);

/** Registration: builds a collection around the host unknown, lets the
    plug-in describe its effects into it and hands the host collection's
    plug-in definition to the host. Every exception becomes a result code and
    a trace line. describeEffects is GetEffectDescriptions in the product. */
AAX_Result AAXRegisterPlugin (IACFUnknown* hostUnknown, IACFPluginDefinition** pluginDefinition,
                              AAX_DescribeEffects describeEffects);
