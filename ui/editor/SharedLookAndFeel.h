#pragma once

#include "ui/widgets/MLookAndFeel.h"

namespace talvora
{
/** The look-and-feel all open editors share, held through a
    juce::SharedResourcePointer: the first editor creates it and makes it
    JUCE's default, remembering the default it replaced; when the last editor
    lets go, that earlier default comes back (JUCE's own when it has gone
    meanwhile). With one look-and-feel per editor, closing one of two editors
    would clear or dangle the default the other still draws with. */
class SharedLookAndFeel
{
public:
    SharedLookAndFeel();
    ~SharedLookAndFeel();

    MLookAndFeel lookAndFeel;

private:
    juce::WeakReference<juce::LookAndFeel> replacedDefault;

    JUCE_DECLARE_NON_COPYABLE (SharedLookAndFeel)
};
}
