#pragma once

namespace talvora
{
/** Identity of the plug-in, shared by every wrapper and the standalone program.
    The build configuration (CMakeLists.txt) passes the same values to JUCE. */
struct PluginIdentity
{
    static constexpr const char* productName = "Talvora";
    static constexpr const char* manufacturerName = "Mirsk";
    static constexpr const char* manufacturerCode = "Mrsk";
    static constexpr const char* pluginCode = "Talv";
    static constexpr const char* versionString = "1.0.0";
    static constexpr const char* vst3Category = "Instrument|Synth";
    static constexpr const char* aaxIdentifier = "com.Mirsk.Talvora";
    static constexpr int numOutputChannels = 2;
};
}
