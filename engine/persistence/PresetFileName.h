#pragma once

#include <juce_core/juce_core.h>

namespace talvora
{
/** A preset name as the name of a file in one folder: characters a file name
    cannot hold (path separators among them) are dropped, leading dots too,
    so the file stays in the folder it is proposed in; "New Sound" when
    nothing is left. */
juce::String makePresetFileName (const juce::String& presetName);

/** The file a "save as" chooser proposes: the legal name of the preset with
    ".tlv" in the last save folder, or the next unused numbered name there
    when that file exists. */
juce::File proposeSaveAsFile (const juce::String& presetName);
}
