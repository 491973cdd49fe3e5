#pragma once

#include <juce_core/juce_core.h>

namespace talvora
{
/** Where the program keeps its files. Every root can be redirected through an
    environment variable, so tests never touch the real home folder:

    - settings:          $TALVORA_CONFIG_DIR, else $XDG_CONFIG_HOME/Mirsk/Talvora, else ~/.config/Mirsk/Talvora
    - common app data:   $XDG_DATA_HOME, else ~/.local/share          (content below "Mirsk/Talvora")
    - user documents:    $TALVORA_DOCUMENTS_DIR, else JUCE's user documents folder
    - user app data:     $TALVORA_APPDATA_DIR, else JUCE's user application-data folder
*/
struct ContentRoots
{
    static juce::File getSettingsFolder();
    static juce::File getCommonApplicationDataRoot();
    static juce::File getUserDocumentsRoot();
    static juce::File getUserApplicationDataRoot();

    /** "<common app data>/Mirsk/Talvora" */
    static juce::File getCommonContentFolder();
    /** "<user documents>/Mirsk/Talvora" */
    static juce::File getUserContentFolder();
};
}
