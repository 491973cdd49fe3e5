/*
 * Implements a drop-down box that keeps its items in one list, with empty entries as separators,
 * shows the selection in a child label and opens an MPopupMenu to change it. The selected id lives
 * in a juce::Value mirrored by lastCurrentId. setSelectedId() and setText() update both along with
 * the label, and every change reaches listeners through sendChange(). A box named "Preset" takes
 * the header image and, under a MainComponent, its dark look for the list. lookAndFeelChanged()
 * creates the label, so it runs before anything reads it.
 */
#include "ui/widgets/MComboBox.h"
#include "ui/editor/MainComponent.h"
#include "ui/widgets/MLookAndFeel.h"
#include "ui/widgets/MPopupMenu.h"

#include "BinaryData.h"

namespace talvora
{
MComboBox::MComboBox (const juce::String& name) : juce::Component (name)
{
    // presetStyle selects the header image, a caption running the box's width and the dark list;
    // setName keeps it in step with the name.
    presetStyle = name == "Preset";
    setWantsKeyboardFocus (true);
    lookAndFeelChanged();
    currentId.addListener (this);
}

MComboBox::~MComboBox()
{
    // The open list targets this box: close it before the box goes.
    if (menuActive)
        MPopupMenu::dismissAllActiveMenus();
    currentId.removeListener (this);
}

void MComboBox::setName (const juce::String& newName)
{
    juce::Component::setName (newName);
    presetStyle = newName == "Preset";
}

//==============================================================================
void MComboBox::addItem (const juce::String& text, int itemId)
{
    // Items with no text or id 0 are dropped, since id 0 stands for no selection.
    if (text.isEmpty() || itemId == 0)
        return;
    // A separator is stored only when an item follows it, as an entry with no text and id 0, so
    // the list never starts or ends with one and repeated separators collapse.
    if (separatorPending)
    {
        separatorPending = false;
        items.add (new ItemInfo());
    }
    items.add (new ItemInfo { text, itemId });
}

void MComboBox::addSeparator()
{
    separatorPending = ! items.isEmpty();
}

void MComboBox::clear()
{
    items.clear();
    separatorPending = false;
    // An editable box keeps its typed text; a fixed one loses its selection without notifying.
    if (! label->isEditable())
        setSelectedId (0, juce::dontSendNotification);
}

int MComboBox::getNumItems() const noexcept
{
    int count = 0;
    for (auto* item : items)
        if (! item->isSeparator())
            ++count;
    return count;
}

const MComboBox::ItemInfo* MComboBox::getItemForIndex (int index) const
{
    for (auto* item : items)
        if (! item->isSeparator() && index-- == 0)
            return item;
    return nullptr;
}

juce::String MComboBox::getItemText (int index) const
{
    if (auto* item = getItemForIndex (index))
        return item->text;
    return {};
}

const MComboBox::ItemInfo* MComboBox::findItem (int itemId) const
{
    if (itemId != 0)
        for (auto* item : items)
            if (item->itemId == itemId)
                return item;
    return nullptr;
}

int MComboBox::getSelectedItemIndex() const
{
    const int selected = getSelectedId();
    for (int i = 0; i < getNumItems(); ++i)
        if (getItemForIndex (i)->itemId == selected && selected != 0)
            return i;
    return -1;
}

//==============================================================================
int MComboBox::getSelectedId() const
{
    const auto* item = findItem ((int) currentId.getValue());
    // The id counts only while the label still shows that item's text; once the user types
    // something else in an editable box it reads 0.
    return item != nullptr && getText() == item->text ? item->itemId : 0;
}

void MComboBox::setSelectedId (int itemId, juce::NotificationType notification)
{
    const auto* item = findItem (itemId);
    const juce::String text = item != nullptr ? item->text : juce::String();

    // A repeated call with the same id and text does nothing and sends nothing.
    if (lastCurrentId != itemId || label->getText() != text)
    {
        label->setText (text, juce::dontSendNotification);
        // lastCurrentId is set before the Value, so when valueChanged runs for this assignment it
        // sees no difference and doesn't select again.
        lastCurrentId = itemId;
        currentId = itemId;
        repaint();
        sendChange (notification);
    }
}

void MComboBox::setText (const juce::String& text, juce::NotificationType notification)
{
    // Searching from the end means that with duplicate texts the last matching item is selected.
    for (int i = items.size(); --i >= 0;)
    {
        const auto* item = items[i];
        if (! item->isSeparator() && item->text == text)
        {
            setSelectedId (item->itemId, notification);
            return;
        }
    }

    // Text that matches no item clears the id but is still shown, and notifies only if the shown
    // text changed.
    lastCurrentId = 0;
    currentId = 0;
    repaint();
    if (label->getText() != text)
    {
        label->setText (text, juce::dontSendNotification);
        sendChange (notification);
    }
}

juce::String MComboBox::getText() const
{
    return label->getText();
}

void MComboBox::setTextWhenNothingSelected (const juce::String& text)
{
    if (textWhenNothingSelected != text)
    {
        textWhenNothingSelected = text;
        repaint();
    }
}

void MComboBox::setEditableText (bool isEditable)
{
    if (isEditable != label->isEditable())
    {
        label->setEditable (isEditable, isEditable, false);
        setWantsKeyboardFocus (! isEditable);
        resized();
    }
}

void MComboBox::setTooltip (const juce::String& newTooltip)
{
    SettableTooltipClient::setTooltip (newTooltip);
    label->setTooltip (newTooltip);
}

juce::String MComboBox::getTooltip()
{
    return label->getTooltip();
}

void MComboBox::addListener (Listener* listener)
{
    listeners.add (listener);
}

void MComboBox::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void MComboBox::sendChange (juce::NotificationType notification)
{
    // Every notification goes through the async updater, so changes made before the message loop
    // runs reach listeners as one callback; a synchronous one is delivered at once.
    if (notification != juce::dontSendNotification)
        triggerAsyncUpdate();
    if (notification == juce::sendNotificationSync)
        handleUpdateNowIfNeeded();
}

void MComboBox::handleAsyncUpdate()
{
    // The checker stops calling further listeners once one of them deletes the box.
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [this] (Listener& l) { l.comboBoxChanged (this); });
}

void MComboBox::valueChanged (juce::Value&)
{
    if (lastCurrentId != (int) currentId.getValue())
        setSelectedId (currentId.getValue(), juce::sendNotificationAsync);
}

//==============================================================================
void MComboBox::paint (juce::Graphics& g)
{
    // The image follows the style and width: the header for presets, the wide tuning image above
    // 199 pixels, the plain one otherwise, always stretched to fill.
    const auto image = presetStyle ? getEmbeddedImage (BinaryData::dropdown_header_png, BinaryData::dropdown_header_pngSize)
                     : getWidth() > 199 ? getEmbeddedImage (BinaryData::dropdown_tuning_wide_png,
                                                            BinaryData::dropdown_tuning_wide_pngSize)
                                        : getEmbeddedImage (BinaryData::dropdown_png, BinaryData::dropdown_pngSize);
    g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    // The placeholder is drawn at half alpha only while the label is empty and not being edited,
    // on as many lines as the label's height fits, at least one.
    if (textWhenNothingSelected.isNotEmpty() && label->getText().isEmpty() && ! label->isBeingEdited())
    {
        const auto font = label->getFont();
        g.setColour (findColour (juce::ComboBox::textColourId).withMultipliedAlpha (0.5f));
        g.setFont (font);
        g.drawFittedText (textWhenNothingSelected, label->getBounds().reduced (2, 1), label->getJustificationType(),
                          juce::jmax (1, (int) ((float) label->getHeight() / font.getHeight())),
                          label->getMinimumHorizontalScale());
    }
}

void MComboBox::resized()
{
    if (getWidth() > 0 && getHeight() > 0)
    {
        // On the light boxes the caption ends where the image's arrow begins
        // (12.75 of the image's pixels from its right edge, stretched with
        // it), so a long text is squeezed beside the arrow, not run under it;
        // its margins are narrow for the same reason.
        int width = getWidth() - 4;
        if (! presetStyle)
        {
            const float imageWidth = getWidth() > 199 ? 283.0f : 72.0f;
            // At a width of 100 the plain image is 72 pixels wide, so the caption ends at 100 ×
            // 59.25 / 72 - 2 = 80 pixels instead of 96.
            width = juce::jmin (width, (int) ((float) getWidth() * (imageWidth - 12.75f) / imageWidth) - 2);
            label->setBorderSize ({ 1, 2, 1, 2 });
        }
        label->setBounds (1, 1, width, getHeight() - 2);
        label->setFont (juce::Font ("Quicksand", getName() == "Preset" ? 14.0f : 12.0f, juce::Font::bold));
    }
}

void MComboBox::lookAndFeelChanged()
{
    // The caption colour follows the name at this moment: a box named
    // "Preset" before it joins its parent gets the white caption.
    setColour (juce::ComboBox::textColourId, getName() == "Preset" ? juce::Colours::white : juce::Colours::black);

    // The label is rebuilt with its editing flags, justification, tooltip and text carried over,
    // then recoloured from the box's text colour.
    auto newLabel = std::make_unique<juce::Label> (juce::String(), juce::String());
    newLabel->setJustificationType (juce::Justification::centred);
    if (label != nullptr)
    {
        newLabel->setEditable (label->isEditableOnSingleClick(), label->isEditableOnDoubleClick(),
                               label->doesLossOfFocusDiscardChanges());
        newLabel->setJustificationType (label->getJustificationType());
        newLabel->setTooltip (label->getTooltip());
        newLabel->setText (label->getText(), juce::dontSendNotification);
        removeChildComponent (label.get());
    }
    label = std::move (newLabel);
    addAndMakeVisible (label.get());
    setWantsKeyboardFocus (! label->isEditable());

    label->addListener (this);
    label->addMouseListener (this, false);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::textColourId, findColour (juce::ComboBox::textColourId));
    label->setColour (juce::TextEditor::textColourId, findColour (juce::ComboBox::textColourId));
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::TextEditor::highlightColourId, findColour (juce::TextEditor::highlightColourId));
    label->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    resized();
}

//==============================================================================
void MComboBox::showPopup()
{
    // Only one list per box: later calls while it is open return at once, which makes the repeated
    // calls from drag and release harmless.
    if (menuActive)
        return;

    const int selected = getSelectedId();
    MPopupMenu menu;
    if (auto* main = findParentComponentOfClass<MainComponent>())
        menu.setLookAndFeel (presetStyle ? static_cast<juce::LookAndFeel*> (&main->darkLookAndFeel) : &getLookAndFeel());

    for (auto* item : items)
    {
        if (item->isSeparator())
            menu.addSeparator();
        else
            menu.addItem (item->itemId, item->text, true, item->itemId == selected);
    }
    if (items.isEmpty())
        menu.addItem (1, noChoicesMessage, false, false);

    menuActive = true;
    juce::Component::SafePointer<MComboBox> self (this);
    // Entries are as tall as the box, kept within 12..20 pixels, and the list is at least as wide
    // as the box.
    menu.showMenuAsync (MPopupMenu::Options()
                            .withTargetComponent (this)
                            .withItemThatMustBeVisible (selected)
                            .withMinimumWidth (getWidth())
                            .withMaximumNumColumns (1)
                            .withStandardItemHeight (juce::jlimit (12, 20, getHeight())),
                        [self] (int result)
                        {
                            // The box may be gone by the time the list closes; then the result is
                            // dropped.
                            if (self == nullptr)
                                return;
                            self->menuActive = false;
                            if (result != 0)
                                self->setSelectedId (result, juce::sendNotificationAsync);
                        });
}

void MComboBox::mouseDown (const juce::MouseEvent& e)
{
    // Holding the button keeps drag events coming every 300 ms, then every 50 ms once dragging.
    beginDragAutoRepeat (300);
    isButtonDown = isEnabled() && ! e.mods.isRightButtonDown();
    // The right button never opens the list; a click on an editable caption is left for editing,
    // while one on the box's own area still opens it.
    if (isButtonDown && (e.eventComponent == this || ! label->isEditable()))
        showPopup();
}

void MComboBox::mouseDrag (const juce::MouseEvent& e)
{
    beginDragAutoRepeat (50);
    if (isButtonDown && e.mouseWasDraggedSinceMouseDown())
        showPopup();
}

void MComboBox::mouseUp (const juce::MouseEvent& release)
{
    if (! isButtonDown)
        return;

    isButtonDown = false;
    repaint();
    const auto e = release.getEventRelativeTo (this);
    if (reallyContains (e.getPosition(), true) && (release.eventComponent == this || ! label->isEditable()))
        showPopup();
}

void MComboBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A wheel over the caption reaches the box twice: passed up by the
    // caption and as the caption's mouse listener. Only the first goes on.
    if (e.eventComponent == this)
        juce::Component::mouseWheelMove (e, wheel);
}

bool MComboBox::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::upKey || key == juce::KeyPress::leftKey)
    {
        nudgeSelectedItem (-1);
        return true;
    }
    if (key == juce::KeyPress::downKey || key == juce::KeyPress::rightKey)
    {
        nudgeSelectedItem (1);
        return true;
    }
    if (key == juce::KeyPress::returnKey)
    {
        showPopup();
        return true;
    }
    return false;
}

bool MComboBox::keyStateChanged (bool isKeyDown)
{
    // While an arrow key is held the box claims the key state, so those keys aren't passed on to
    // other components.
    return isKeyDown
        && (juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::upKey)
            || juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::leftKey)
            || juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::downKey)
            || juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::rightKey));
}

void MComboBox::nudgeSelectedItem (int delta)
{
    // With nothing selected the index is -1: down gives item 0, up gives -2 and does nothing;
    // moving past the last item also does nothing.
    const int index = getSelectedItemIndex() + delta;
    if (auto* item = getItemForIndex (index); item != nullptr && index >= 0)
        setSelectedId (item->itemId, juce::sendNotificationAsync);
}
}
