#pragma once

#include "ui/widgets/MKeyboardComponent.h"

namespace talvora
{
/** The editor's on-screen keyboard. It shows the keys from 36 up to 84 (or
    96 for 61 and 88 keys) across its whole width, veils the keys outside the
    playable range of the global settings in grey and, while "animate keys"
    is on and delay clouds are active, the keys whose cloud is queued for
    rendering. In the standalone program the computer keys "awsedftgyhuj"
    play notes 48 to 59 (with Shift 60 to 71, with Ctrl 72 to 83). */
class KeyboardControl : public MKeyboardComponent
{
public:
    explicit KeyboardControl (juce::MidiKeyboardState& state);

    // EngineBase
    void attach() override;
    void update() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Maps the three octaves of computer keys (the standalone program's). */
    void mapComputerKeys();

    bool isKeyEnabled (int note) const noexcept { return note >= 0 && note < 128 && keyEnabled[(size_t) note]; }

    void paint (juce::Graphics&) override;

    static constexpr juce::uint32 whiteKeyColour = 0xfffcfcfc;
    static constexpr juce::uint32 blackKeyColour = 0xff293237;
    static constexpr juce::uint32 disabledOverlayColour = 0x7f808080;

private:
    /** Whether the note is playable now, by the settings and its cloud. */
    bool computeKeyEnabled (int note) const;
    juce::Colour keyColour (int note, juce::Colour base) const;

    std::array<bool, 128> keyEnabled {};
    int lastNumberOfKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardControl)
};
}
