#pragma once

// The VST2 interface as JUCE's VST wrapper includes it, taken from Debian's
// fst headers with one correction: fst leaves the three output and input pin
// flags at 0, so every pin would say "not active, not stereo" and hosts that
// pair outputs by the stereo flag would see unrelated mono outputs. The flags
// get their interface values here; fst's zero constants are renamed out of
// the way while its header is read.

#define kVstPinIsActive fstUnknownPinIsActive
#define kVstPinIsStereo fstUnknownPinIsStereo
#define kVstPinUseSpeaker fstUnknownPinUseSpeaker
#include <pluginterfaces/fst/aeffect.h>
#undef kVstPinIsActive
#undef kVstPinIsStereo
#undef kVstPinUseSpeaker

enum
{
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2
};
