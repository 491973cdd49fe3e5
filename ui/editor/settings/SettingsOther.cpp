/*
 * Builds the General page: boxes for voice count, keyboard range, tuning and tuning root, sliders
 * for pitchbend depth and glide curve, four switches and a memory readout. update copies the
 * engine's tuning and the GlobalSettings values into the controls without notifications. Each
 * listener writes its change back and saves the settings, except tuning and root changes, which
 * only set the engine's values. A 40 ms timer started at attach refreshes the memory readout from
 * getCloudMemoryBytes.
 */
#include "ui/editor/settings/SettingsOther.h"

#include "engine/GlobalSettings.h"
#include "engine/MEngine.h"
#include "engine/clouds/MTalvora.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/parameters/TuningTable.h"
#include "engine/voices/VoiceManager.h"
#include "engine/dsp/DelayNetwork.h"
#include "ui/editor/panels/SectionPanel.h"

namespace talvora
{
namespace
{
/** The choices of the voices and keys boxes, id 1 upwards. */
constexpr int voiceCounts[] = { 4, 8, 16 };
// Box id 1 is 25 keys, id 2 is 49, id 3 is 61 and id 4 is 88.
constexpr int keyCounts[] = { 25, 49, 61, 88 };

// The texts keep the values' order, so box item i + 1 shows values[i].
juce::StringArray numbersOf (const int* values, size_t count)
{
    juce::StringArray texts;
    for (size_t i = 0; i < count; ++i)
        texts.add (juce::String (values[i]));
    return texts;
}
}

SettingsOther::SettingsOther()
{
    memoryCaption = makeLabel ("Memory usage", { 40, 14, 112, 20 });
    memoryLabel = makeLabel ("0 MB", { 160, 14, 72, 20 });
    // The colour has zero alpha, so the readout's background stays transparent.
    memoryLabel->setColour (juce::Label::backgroundColourId, juce::Colour (0x00191919));

    voicesCaption = makeLabel ("Maximum voices", { 40, 50, 120, 20 });
    voicesBox = makeBox (numbersOf (voiceCounts, std::size (voiceCounts)), { 160, 50, 70, 20 });

    keysCaption = makeLabel ("Keyboard range", { 40, 82, 120, 20 });
    keysBox = makeBox (numbersOf (keyCounts, std::size (keyCounts)), { 160, 82, 72, 20 });

    juce::StringArray tunings, roots;
    for (int i = 0; i < TuningTable::numTunings; ++i)
        tunings.add (TuningTable::getName (i));
    for (int i = 0; i < TuningTable::numDegrees; ++i)
        roots.add (TuningTable::getRootName (i));
    tuningCaption = makeLabel ("Tuning", { 40, 115, 120, 20 });
    tuningBox = makeBox (tunings, { 160, 115, 280, 20 });
    rootCaption = makeLabel ("Tuning root", { 40, 155, 120, 20 });
    rootBox = makeBox (roots, { 160, 155, 70, 20 });

    pitchbendCaption = makeLabel ("Pitchbend depth", { 40, 195, 120, 20 });
    // Pitchbend depth runs from 0 to 12 in steps of 0.001, and the glide curve from 0 to 100 in
    // steps of 0.01.
    pitchbendSlider = makeSlider (12.0, 0.001, { 160, 199, 164, 14 });
    glideCaption = makeLabel ("Glide curve", { 40, 235, 120, 20 });
    glideSlider = makeSlider (100.0, 0.01, { 160, 239, 164, 14 });

    fullAutomationButton = makeToggle ("Extended automation", { 40, 275, 184, 20 });
    pitchbendResamplesButton = makeToggle ("Pitchbend resamples talvora", { 40, 305, 266, 20 });
    animateKeysButton = makeToggle ("Background process animates keys ", { 40, 335, 272, 20 });
    showTooltipsButton = makeToggle ("Show tooltips", { 344, 275, 272, 20 });

    setSize (600, 400);
}

SettingsOther::~SettingsOther()
{
    stopTimer();
}

std::unique_ptr<juce::Label> SettingsOther::makeLabel (const juce::String& text, juce::Rectangle<int> bounds)
{
    auto label = std::make_unique<juce::Label> ("new label", text);
    setUpCaption (*label, 13.0f, juce::Justification::centredLeft);
    label->setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (*label);
    label->setBounds (bounds);
    return label;
}

std::unique_ptr<MComboBox> SettingsOther::makeBox (const juce::StringArray& items, juce::Rectangle<int> bounds)
{
    auto box = std::make_unique<MComboBox>();
    box->setEditableText (false);
    box->setTextWhenNothingSelected ({});
    // Items take ids from 1 in list order. An id the box lacks selects nothing and shows empty
    // text.
    for (int i = 0; i < items.size(); ++i)
        box->addItem (items[i], i + 1);
    box->addListener (this);
    addAndMakeVisible (*box);
    box->setBounds (bounds);
    return box;
}

std::unique_ptr<juce::Slider> SettingsOther::makeSlider (double maximum, double step, juce::Rectangle<int> bounds)
{
    auto slider = std::make_unique<juce::Slider> ("new slider");
    slider->setSliderStyle (juce::Slider::LinearHorizontal);
    slider->setRange (0.0, maximum, step);
    slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 42, 14);
    slider->addListener (this);
    addAndMakeVisible (*slider);
    slider->setBounds (bounds);
    return slider;
}

std::unique_ptr<juce::ToggleButton> SettingsOther::makeToggle (const juce::String& text, juce::Rectangle<int> bounds)
{
    auto button = std::make_unique<juce::ToggleButton> (text);
    button->setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    button->addListener (this);
    addAndMakeVisible (*button);
    button->setBounds (bounds);
    return button;
}

void SettingsOther::attach()
{
    EngineBase::attach();
    update();
    // A later attach refreshes the controls but does not restart the poll. 40 ms gives 25 readouts
    // a second.
    if (! isTimerRunning())
        startTimer (40);
}

void SettingsOther::update()
{
    if (engine == nullptr)
        return;

    // Tuning and root indices count from 0 and box ids from 1, so index 3 selects id 4.
    tuningBox->setSelectedId (engine->tuningIndex.load() + 1, juce::dontSendNotification);
    rootBox->setSelectedId (engine->tuningRoot.load() + 1, juce::dontSendNotification);

    // A stored count the box does not offer (12 voices, say) leaves the box as it is.
    for (size_t i = 0; i < std::size (voiceCounts); ++i)
        if (GlobalSettings::maxVoices.load() == voiceCounts[i])
            voicesBox->setSelectedId ((int) i + 1, juce::dontSendNotification);

    // Any keyboard size but 25, 61 and 88 plays the 49-key range.
    int keysId = 2;
    for (size_t i = 0; i < std::size (keyCounts); ++i)
        if (GlobalSettings::numberOfKeys.load() == keyCounts[i])
            keysId = (int) i + 1;
    keysBox->setSelectedId (keysId, juce::dontSendNotification);

    // No notifications are sent, so filling the controls here never runs the listeners that would
    // write and save settings.
    pitchbendSlider->setValue (GlobalSettings::pitchbendDepth.load(), juce::dontSendNotification);
    glideSlider->setValue (GlobalSettings::portamentoCurve.load(), juce::dontSendNotification);
    fullAutomationButton->setToggleState (GlobalSettings::fullAutomation.load(), juce::dontSendNotification);
    pitchbendResamplesButton->setToggleState (GlobalSettings::pitchbendResamples.load(), juce::dontSendNotification);
    animateKeysButton->setToggleState (GlobalSettings::animateKeys.load(), juce::dontSendNotification);
    showTooltipsButton->setToggleState (GlobalSettings::showTooltips.load(), juce::dontSendNotification);
}

void SettingsOther::comboBoxChanged (MComboBox* box)
{
    if (engine == nullptr)
        return;

    // Ids outside a box's range leave the engine untouched, id 0 included, which a box reports
    // when nothing is selected.
    const int id = box->getSelectedId();
    if (box == tuningBox.get())
    {
        // Saved with the next change on this page or at the engine's shut-down.
        if (id >= 1 && id <= TuningTable::numTunings)
            engine->tuningIndex = id - 1;
    }
    else if (box == rootBox.get())
    {
        if (id >= 1 && id <= TuningTable::numDegrees)
            engine->tuningRoot = id - 1;
    }
    else if (box == voicesBox.get())
    {
        // Id 2 gives 8 voices; anything outside 1 to 3 returns before the save.
        if (id < 1 || id > (int) std::size (voiceCounts))
            return;
        const int count = voiceCounts[id - 1];
        // The voice manager leaves the setting alone when this engine already
        // holds that many voices (another instance may have changed it since),
        // so the choice is written here as well and reaches the save.
        GlobalSettings::maxVoices = count;
        engine->getVoiceManager().setMaxVoices (count);
        engine->saveSettings();
    }
    else if (box == keysBox.get())
    {
        changeNumberOfKeys (id);
    }
}

void SettingsOther::changeNumberOfKeys (int selectedId)
{
    // Ids outside 1 to 4 do nothing; id 3 asks the engine for 61 keys.
    if (selectedId < 1 || selectedId > (int) std::size (keyCounts))
        return;
    // Silences the audio, stops every voice and gives the pool new clouds for the new range.
    engine->changeNumberOfKeys (keyCounts[selectedId - 1]);
    engine->saveSettings();
}

void SettingsOther::buttonClicked (juce::Button* button)
{
    if (engine == nullptr)
        return;

    const bool on = button->getToggleState();
    if (button == fullAutomationButton.get())
        GlobalSettings::fullAutomation = on;
    else if (button == pitchbendResamplesButton.get())
        GlobalSettings::pitchbendResamples = on;
    else if (button == animateKeysButton.get())
        GlobalSettings::animateKeys = on;
    else if (button == showTooltipsButton.get())
    {
        GlobalSettings::showTooltips = on;
        // The main component creates or removes its tooltip window when it hears this.
        engine->sendChangeMessage();
    }
    else
        return;

    // Only the four known switches reach the save, because any other button returned above.
    engine->saveSettings();
}

void SettingsOther::sliderValueChanged (juce::Slider* slider)
{
    if (engine == nullptr)
        return;

    // Each value the slider passes through, every drag step included, is stored and saved.
    if (slider == pitchbendSlider.get())
        GlobalSettings::pitchbendDepth = (float) slider->getValue();
    else if (slider == glideSlider.get())
        GlobalSettings::portamentoCurve = (float) slider->getValue();
    else
        return;

    engine->saveSettings();
}

void SettingsOther::timerCallback()
{
    if (engine == nullptr)
        return;
    // Shifting by 20 divides by 1,048,576 and drops the remainder, so 3,500,000 bytes shows as "3
    // MB".
    const auto megabytes = getCloudMemoryBytes (*engine) >> 20;
    memoryLabel->setText (juce::String ((juce::int64) megabytes) + " MB", juce::dontSendNotification);
}

size_t SettingsOther::getCloudMemoryBytes (MEngine& measuredEngine)
{
    // The total is the pool's store plus, for each slot that holds a voice, the delay networks of
    // its two cloud slots.
    size_t bytes = measuredEngine.getPool().getStoreBytes();
    auto& voices = measuredEngine.getVoiceManager();
    // Every slot up to maxVoiceSlots is checked, whatever the voice setting; a slot with no voice
    // adds nothing.
    for (int v = 0; v < VoiceManager::maxVoiceSlots; ++v)
        if (auto* voice = voices.getVoice (v))
            for (int slot = 0; slot < 2; ++slot)
                bytes += voice->getCloudSlot (slot).getNetwork().getMemoryBytes();
    return bytes;
}
}
