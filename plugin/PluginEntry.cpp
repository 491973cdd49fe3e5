#include "engine/GlissaroAudioProcessor.h"

// The factory JUCE's plug-in wrappers call to create the processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new talvora::GlissaroAudioProcessor();
}
