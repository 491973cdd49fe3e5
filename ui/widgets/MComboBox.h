#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace talvora
{
/** The drop-down list of every panel and page. It draws a stretched image
    (the header image for a box named "Preset", the wide image for a box
    wider than 199 pixels, else the narrow one) under a centred Quicksand
    bold caption, and opens an MPopupMenu list below itself with rows of 12
    to 20 pixels. Listeners hear of a new selection asynchronously, once per
    turn of the message loop, the newest listener first. */
class MComboBox : public juce::Component,
                  public juce::SettableTooltipClient,
                  public juce::Label::Listener,
                  public juce::Value::Listener,
                  public juce::AsyncUpdater
{
public:
    explicit MComboBox (const juce::String& name = {});
    ~MComboBox() override;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void comboBoxChanged (MComboBox* box) = 0;
    };

    /** One entry; an entry with empty text is a separator. */
    struct ItemInfo
    {
        juce::String text;
        int itemId = 0;
        bool isSeparator() const noexcept { return text.isEmpty(); }
    };

    /** Sets the name; a box named "Preset" (exactly) takes the header look. */
    void setName (const juce::String& newName) override;

    /** Ignored for empty text or id 0; a pending separator goes in first. */
    void addItem (const juce::String& text, int itemId);
    /** Puts a separator before the next item (nothing on an empty box). */
    void addSeparator();
    /** Removes every entry and selects nothing, without notification. */
    void clear();

    int getNumItems() const noexcept;
    /** The real entry (not a separator) at the index, or null. */
    const ItemInfo* getItemForIndex (int index) const;
    juce::String getItemText (int index) const;

    /** The selected entry's id: 0 when none is, or when the caption shows
        something other than that entry's text. */
    int getSelectedId() const;
    /** Selects the entry (an unknown id shows an empty caption); listeners
        hear of it only when the id or the caption changed. */
    void setSelectedId (int itemId, juce::NotificationType notification = juce::sendNotificationAsync);
    /** Selects the last entry with this text, or shows the text with id 0. */
    void setText (const juce::String& text, juce::NotificationType notification = juce::sendNotificationAsync);
    juce::String getText() const;

    void setTextWhenNothingSelected (const juce::String& text);
    void setEditableText (bool isEditable);

    void setTooltip (const juce::String& newTooltip) override;
    juce::String getTooltip() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Opens the list below the box, unless it is open already. */
    void showPopup();
    bool isPopupActive() const noexcept { return menuActive; }

    /** The caption label (a child filling the box). */
    juce::Label& getCaption() const noexcept { return *label; }

    //==========================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void colourChanged() override { lookAndFeelChanged(); }
    void parentHierarchyChanged() override { lookAndFeelChanged(); }
    void enablementChanged() override { repaint(); }
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    /** The box never steps with the wheel: the event goes on to the parent. */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;

    void labelTextChanged (juce::Label*) override { triggerAsyncUpdate(); }
    void valueChanged (juce::Value&) override;
    void handleAsyncUpdate() override;

private:
    const ItemInfo* findItem (int itemId) const;
    int getSelectedItemIndex() const;
    void nudgeSelectedItem (int delta);
    void sendChange (juce::NotificationType notification);

    juce::OwnedArray<ItemInfo> items;
    juce::Value currentId;
    int lastCurrentId = 0;
    bool isButtonDown = false, separatorPending = false, menuActive = false, presetStyle = false;
    juce::ListenerList<Listener> listeners;
    std::unique_ptr<juce::Label> label;
    juce::String textWhenNothingSelected, noChoicesMessage { "(no choices)" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MComboBox)
};
}
