/*
 * Builds the keyboard bar's children at fixed pixel positions and, once attach sees an engine,
 * puts the on-screen keyboard over the empty keyboard area and starts a 40 ms timer. Each update
 * copies the engine's polyphony, sounding-voice count, pitch wheel and sustain pedal into the
 * controls without notifications, so no handler fires. User actions go the other way: the sustain
 * toggle sets the host parameter, the three pitch buttons send a pitch-wheel message through the
 * engine's MIDI handling, and an edit of the maximum-voices box is clamped to 1..16 before it
 * reaches setNumVoices. Every handler returns at once while no engine is set.
 */
#include "ui/editor/KeyboardComponent.h"

#include "engine/MEngine.h"
#include "engine/parameters/ParameterId.h"
#include "engine/voices/VoiceManager.h"
#include "ui/widgets/KeyboardControl.h"
#include "ui/widgets/MLabel.h"
#include "ui/widgets/PitchBendSlider.h"
#include "ui/widgets/TypedNumber.h"

#include "TalvoraArt.h"

namespace talvora
{
namespace
{
const juce::Colour captionColour (0xffc3c3c3);

// A bold, non-editable caption in the shared grey; used for the fixed captions and for the
// sounding-voices count, which only update rewrites.
std::unique_ptr<juce::Label> makeCaption (const juce::String& text, juce::Justification justification)
{
    auto label = std::make_unique<juce::Label> ("new label", text);
    label->setFont (juce::Font ("Quicksand", 13.0f, juce::Font::bold));
    label->setJustificationType (justification);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, captionColour);
    return label;
}

// Its off and on colours are the same grey, so the fill does not change with the toggle state; the
// toggle state still flips on each click, before buttonClicked runs.
std::unique_ptr<juce::TextButton> makeToggle (const juce::String& name)
{
    auto button = std::make_unique<juce::TextButton> (name);
    button->setButtonText ({});
    button->setClickingTogglesState (true);
    button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff6b6c6e));
    button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff6b6c6e));
    return button;
}
}

KeyboardComponent::KeyboardComponent()
{
    // An empty placeholder that fixes where the on-screen keyboard goes; it exists before any
    // engine, and attach copies its bounds to the KeyboardControl.
    keyboardArea = std::make_unique<juce::Component> ("new component");
    addAndMakeVisible (*keyboardArea);
    keyboardArea->setBounds (98, 3, 786, 89);

    sustainLabel = makeCaption ("SUSTAIN", juce::Justification::centred);
    addAndMakeVisible (*sustainLabel);
    sustainLabel->setBounds (902, 47, 60, 20);

    pitchBendSlider = std::make_unique<PitchBendSlider>();
    pitchBendSlider->setName ("new slider");
    // 0..16383 is the 14-bit pitch-wheel range, the same values as pitchBottom and pitchTop, so
    // update can set the engine's wheel value directly.
    pitchBendSlider->setRange (0.0, 16383.0, 0.0);
    pitchBendSlider->setSliderStyle (juce::Slider::LinearVertical);
    pitchBendSlider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    addAndMakeVisible (*pitchBendSlider);
    pitchBendSlider->setBounds (27, 7, 14, 79);

    sustainButton = makeToggle ("sustain button");
    sustainButton->setColour (juce::TextButton::textColourOnId, juce::Colour (0x01080805));
    addAndMakeVisible (*sustainButton);
    sustainButton->setBounds (916, 61, 30, 30);

    pitchUpButton = makeToggle ("new button");
    addAndMakeVisible (*pitchUpButton);
    pitchUpButton->setBounds (53, 3, 25, 25);

    pitchCentreButton = makeToggle ("new button");
    addAndMakeVisible (*pitchCentreButton);
    pitchCentreButton->setBounds (53, 33, 25, 25);

    pitchDownButton = makeToggle ("new button");
    addAndMakeVisible (*pitchDownButton);
    pitchDownButton->setBounds (53, 64, 25, 25);

    // The strip along the top: an image button that does nothing when clicked.
    separatorButton = std::make_unique<juce::ImageButton> ("new button");
    const auto separator = juce::ImageCache::getFromMemory (TalvoraArt::keyboard_separator_png,
                                                            TalvoraArt::keyboard_separator_pngSize);
    // The same image for normal, hover and pressed, so the strip looks the same in every state; it
    // is rescaled to the 980 x 7 bounds with its proportions kept.
    separatorButton->setImages (false, true, true,
                                separator, 1.0f, juce::Colours::transparentBlack,
                                separator, 1.0f, juce::Colours::transparentBlack,
                                separator, 1.0f, juce::Colours::transparentBlack);
    addAndMakeVisible (*separatorButton);
    separatorButton->setBounds (0, 0, 980, 7);

    soundingVoicesLabel = makeCaption ("10", juce::Justification::centredLeft);
    soundingVoicesLabel->setColour (juce::Label::backgroundColourId, juce::Colour (0x00191919));
    addAndMakeVisible (*soundingVoicesLabel);
    soundingVoicesLabel->setBounds (904, 28, 24, 16);

    maxVoicesLabel = std::make_unique<MLabel> ("new label", "10");
    maxVoicesLabel->setTooltip ("Set the maximum number of voices.");
    maxVoicesLabel->setFont (juce::Font ("Quicksand", 13.0f, juce::Font::bold));
    maxVoicesLabel->setJustificationType (juce::Justification::centred);
    // Editable on a single or a double click, and a loss of focus keeps the typed text, so
    // labelTextChanged also runs when the user clicks away.
    maxVoicesLabel->setEditable (true, true, false);
    maxVoicesLabel->setColour (juce::Label::backgroundColourId, juce::Colour (0x1a868484));
    maxVoicesLabel->setColour (juce::Label::textColourId, captionColour);
    maxVoicesLabel->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    maxVoicesLabel->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    maxVoicesLabel->setColour (juce::TextEditor::highlightColourId, juce::Colour (0x40575757));
    maxVoicesLabel->parameterId = ParameterId::maxNumVoices;
    maxVoicesLabel->addListener (this);
    addAndMakeVisible (*maxVoicesLabel);
    maxVoicesLabel->setBounds (937, 27, 24, 18);

    slashLabel = makeCaption ("/", juce::Justification::centredLeft);
    addAndMakeVisible (*slashLabel);
    slashLabel->setBounds (922, 28, 20, 16);

    voicesLabel = makeCaption ("VOICES", juce::Justification::centred);
    addAndMakeVisible (*voicesLabel);
    voicesLabel->setBounds (900, 7, 60, 20);

    // One listener for all these buttons; buttonClicked tells them apart by comparing pointers.
    for (auto* button : { static_cast<juce::Button*> (sustainButton.get()), static_cast<juce::Button*> (pitchUpButton.get()),
                          static_cast<juce::Button*> (pitchCentreButton.get()), static_cast<juce::Button*> (pitchDownButton.get()),
                          static_cast<juce::Button*> (separatorButton.get()) })
        button->addListener (this);

    leftImage = juce::ImageCache::getFromMemory (TalvoraArt::keyboard_left_png, TalvoraArt::keyboard_left_pngSize);
    rightImage = juce::ImageCache::getFromMemory (TalvoraArt::keyboard_right_png, TalvoraArt::keyboard_right_pngSize);

    // MainComponent::resized later gives this bar 980 x 92 at y 620, which replaces this size.
    setSize (925, 100);
}

// The label's listener is removed while the label still exists, and the keyboard control goes
// first of the children.
KeyboardComponent::~KeyboardComponent()
{
    keyboardControl.reset();
    maxVoicesLabel->removeListener (this);
    voicesLabel.reset();
    slashLabel.reset();
    maxVoicesLabel.reset();
    soundingVoicesLabel.reset();
    separatorButton.reset();
    pitchDownButton.reset();
    pitchCentreButton.reset();
    pitchUpButton.reset();
    sustainButton.reset();
    pitchBendSlider.reset();
    sustainLabel.reset();
    keyboardArea.reset();
    stopTimer();
}

void KeyboardComponent::attach()
{
    // The on-screen keyboard is made only once, at the first attach that has an engine; later
    // attaches keep it.
    if (keyboardControl == nullptr && engine != nullptr)
    {
        keyboardControl = std::make_unique<KeyboardControl> (engine->keyboardState);
        addAndMakeVisible (*keyboardControl);
        // Added after every other child, so it lies on top of the placeholder area it covers.
        keyboardControl->setBounds (keyboardArea->getBounds());
    }

    EngineBase::attach();

    // The guard keeps a repeated attach from restarting the timer's interval.
    if (! isTimerRunning())
        startTimer (timerIntervalMs);
    // The first picture shows the engine's numbers, not the placeholders.
    update();
}

void KeyboardComponent::update()
{
    if (engine == nullptr)
        return;

    auto& voices = engine->getVoiceManager();
    // While the user is typing in the box the 40 ms refresh leaves its text alone; otherwise the
    // next tick would overwrite the typing.
    if (! maxVoicesLabel->isBeingEdited())
        maxVoicesLabel->setText (juce::String (voices.polyphony), juce::dontSendNotification);
    soundingVoicesLabel->setText (juce::String (voices.getNumSoundingVoices()), juce::dontSendNotification);

    // One load of the atomic value, so the three buttons and the slider all show the same wheel
    // value.
    const int wheel = engine->pitchWheel.load();
    // Only the exact values light a button: with the wheel at 8000 all three are off and only the
    // slider shows the position.
    pitchUpButton->setToggleState (wheel == pitchTop, juce::dontSendNotification);
    pitchCentreButton->setToggleState (wheel == pitchCentre, juce::dontSendNotification);
    pitchDownButton->setToggleState (wheel == pitchBottom, juce::dontSendNotification);
    pitchBendSlider->setValue (wheel, juce::dontSendNotification);

    // The pedal counts as down above 0.5, so 0.6 lights the button and 0.5 does not.
    sustainButton->setToggleState (engine->getValue (ParameterId::sustainPedal, 0) > 0.5f, juce::dontSendNotification);
}

void KeyboardComponent::paint (juce::Graphics& g)
{
    // drawImage uses the opacity of the current colour, so the left image is drawn slightly
    // see-through and the right one fully opaque.
    g.setColour (juce::Colours::black.withAlpha (0.979f));
    // The two images flank the keyboard area: 0..98 on the left and 884..980 on the right, at the
    // area's top and height.
    g.drawImage (leftImage, 0, 3, 98, 89, 0, 0, leftImage.getWidth(), leftImage.getHeight());
    g.setColour (juce::Colours::black);
    g.drawImage (rightImage, 884, 3, 96, 89, 0, 0, rightImage.getWidth(), rightImage.getHeight());
}

void KeyboardComponent::buttonClicked (juce::Button* button)
{
    if (engine == nullptr)
        return;

    // The button has already toggled itself, so its state is the new pedal value: 1 when now on, 0
    // when now off.
    if (button == sustainButton.get())
        engine->setValueNotifyingHost (ParameterId::sustainPedal, sustainButton->getToggleState() ? 1.0f : 0.0f, 0);
    else if (button == pitchUpButton.get())
        setPitchWheel (pitchTop, *pitchUpButton);
    else if (button == pitchCentreButton.get())
        setPitchWheel (pitchCentre, *pitchCentreButton);
    else if (button == pitchDownButton.get())
        setPitchWheel (pitchBottom, *pitchDownButton);
}

// The slider moves at once and the other two buttons go off; the clicked button keeps whatever
// state the click gave it, and the next update sets it by the engine's wheel value.
void KeyboardComponent::setPitchWheel (int value, juce::Button& clicked)
{
    pitchBendSlider->setValue (value, juce::dontSendNotification);
    for (auto* other : { pitchUpButton.get(), pitchCentreButton.get(), pitchDownButton.get() })
        if (other != &clicked)
            other->setToggleState (false, juce::dontSendNotification);
    // As a wheel message from MIDI input would, on the engine's channel (1 for omni).
    engine->handleMidiMessage (makePitchWheelMessage (engine->midiChannel.load(), value));
}

// Runs when an edit of the maximum-voices box is committed; other labels are ignored.
void KeyboardComponent::labelTextChanged (juce::Label* label)
{
    if (label != maxVoicesLabel.get() || engine == nullptr)
        return;

    // Text that is no number ("abc", an empty box) keeps the count the bar
    // had, as Escape does, and the box shows it again.
    const int polyphony = engine->getVoiceManager().polyphony;
    const auto number = readTypedNumber (label->getText());
    // Typed numbers are clamped to 1..16 and then truncated: "24" gives 16, "0" gives 1, "7.9"
    // gives 7.
    const int n = number.has_value() ? (int) juce::jlimit (1.0, 16.0, *number) : polyphony;
    // The box shows the value actually used, with no notification so this handler does not run
    // again.
    label->setText (juce::String (n), juce::dontSendNotification);
    // The engine is only asked to change when the count differs, so retyping the current count
    // does nothing.
    if (n != polyphony)
        engine->setNumVoices (n);
}
}
