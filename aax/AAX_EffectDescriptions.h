#pragma once

#include "aax/AAX_Interfaces.h"

/** Describes Talvora to the host: one effect with one component (stereo
    output, buffer length, processor field, bypass data-in port, MIDI in and
    out), the manufacturer and the package. AAX_SUCCESS or the first failing
    host answer. */
AAX_Result GetEffectDescriptions (AAX_ICollection* collection);
