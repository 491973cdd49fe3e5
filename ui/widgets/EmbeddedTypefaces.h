#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace talvora
{
/** The three typefaces built from the embedded font files: Quicksand regular,
    Quicksand bold and Open Sans regular, made in that order when the first
    look-and-feel is constructed. JUCE deletes the holder when it shuts down,
    before its own font machinery goes, so no face outlives it. A face whose
    data could not be read stays null. */
class EmbeddedTypefaces : public juce::DeletedAtShutdown
{
public:
    EmbeddedTypefaces();
    ~EmbeddedTypefaces() override;

    juce::Typeface::Ptr quicksandRegular, quicksandBold, openSans;

    /** The face for a font: Open Sans when the font's typeface name contains
        "OpenSans" (case-sensitive), else Quicksand bold or regular by the
        font's bold flag. May be null (see above). */
    juce::Typeface::Ptr choose (const juce::Font& font) const;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (EmbeddedTypefaces)
};
}
