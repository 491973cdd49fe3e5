#pragma once

#include "ArtPainter.h"

namespace talvora::art
{
/** The header's background (980 x 93, the product logo inside the about
    area), the MIDI light (8 x 8, off and on), the header's buttons (33 x 30
    normal and on, 33 x 15 previous and next, 33 x 30 settings), the maker's
    logo (102 x 35), the section area's front plate (980 x 529), the keyboard
    bar's end pieces (98 x 89 left, 96 x 89 right) and the about window's
    picture (600 x 401).
    boldFont is the Quicksand Bold file; JUCE's sans face stands in when it
    cannot be read. */
juce::Array<NamedImage> paintEditorImages (const juce::File& boldFont);
}
