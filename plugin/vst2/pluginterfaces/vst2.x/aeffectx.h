#pragma once

// See aeffect.h: fst's extended interface, with the corrected pin flags.
#include "aeffect.h"
#include <pluginterfaces/fst/aeffectx.h>
