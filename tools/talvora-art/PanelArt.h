#pragma once

#include "ArtPainter.h"

namespace talvora::art
{
/** The section panels' own images: the filter panel's MAIN tab (66 x 18)
    and PRE tab (65 x 18). */
juce::Array<NamedImage> paintPanelImages();
}
