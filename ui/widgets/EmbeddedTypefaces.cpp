/*
 * Builds the three embedded typefaces once, as a JUCE singleton, and picks one for each font a
 * look-and-feel asks about; deleting the holder drops the faces and frees its singleton slot.
 */
#include "ui/widgets/EmbeddedTypefaces.h"

#include "BinaryData.h"

namespace talvora
{
JUCE_IMPLEMENT_SINGLETON (EmbeddedTypefaces)

EmbeddedTypefaces::EmbeddedTypefaces()
    : quicksandRegular (juce::Typeface::createSystemTypefaceFor (BinaryData::QuicksandRegular_otf,
                                                                 (size_t) BinaryData::QuicksandRegular_otfSize)),
      quicksandBold (juce::Typeface::createSystemTypefaceFor (BinaryData::QuicksandBold_otf,
                                                              (size_t) BinaryData::QuicksandBold_otfSize)),
      openSans (juce::Typeface::createSystemTypefaceFor (BinaryData::OpenSansRegular_ttf,
                                                         (size_t) BinaryData::OpenSansRegular_ttfSize))
{
}

EmbeddedTypefaces::~EmbeddedTypefaces()
{
    // Released in the reverse order of their making.
    openSans = nullptr;
    quicksandBold = nullptr;
    quicksandRegular = nullptr;
    // Clears the singleton pointer so a later getInstance() builds a new holder instead of
    // returning this deleted one.
    clearSingletonInstance();
}

juce::Typeface::Ptr EmbeddedTypefaces::choose (const juce::Font& font) const
{
    if (font.getTypefaceName().contains ("OpenSans"))
        return openSans;
    return font.isBold() ? quicksandBold : quicksandRegular;
}
}
