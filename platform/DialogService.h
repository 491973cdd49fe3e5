#pragma once

#include <juce_core/juce_core.h>
#include <deque>
#include <functional>
#include <memory>

namespace juce
{
class Component;
}

namespace talvora
{
/** Alerts, questions and file choosers, all asynchronous: the answer arrives
    in a continuation, so whatever must happen after the user answered is
    written inside it. Stands in for native blocking message boxes and file
    dialogs; modal loops stay switched off.

    Every box and chooser has an owner, the component whose action asked for
    it. It never outlives its owner: when the owner is deleted first, the box
    closes and is destroyed at once, without an answer (the continuation is
    dropped, as nothing is left to act on it). A box without an owner (the
    engine's reports) belongs to the program and closes at the framework's
    shut-down at the latest. */
class DialogService
{
public:
    virtual ~DialogService() = default;

    /** The symbol a box shows beside its message. */
    enum class Icon { warning, none };

    /** An information or error box with one button, "OK". */
    virtual void showAlert (juce::Component* owner, const juce::String& title, const juce::String& message,
                            std::function<void()> onClosed = {}, Icon icon = Icon::warning) = 0;

    /** A box with two buttons; true when the first was pressed. */
    virtual void askQuestion (juce::Component* owner, const juce::String& title, const juce::String& message,
                              const juce::String& confirmText, const juce::String& cancelText,
                              std::function<void (bool confirmed)> onAnswer, Icon icon = Icon::warning) = 0;

    /** A file chooser; an empty File when cancelled. The save chooser asks
        before an existing file is chosen when warnAboutOverwriting is set. */
    virtual void chooseFileToOpen (juce::Component* owner, const juce::String& title, const juce::File& startFolder,
                                   const juce::String& patterns,
                                   std::function<void (juce::File)> onChosen) = 0;
    virtual void chooseFileToSave (juce::Component* owner, const juce::String& title, const juce::File& startFile,
                                   const juce::String& patterns, bool warnAboutOverwriting,
                                   std::function<void (juce::File)> onChosen) = 0;
    /** A chooser of folders only; an empty File when cancelled. */
    virtual void chooseFolder (juce::Component* owner, const juce::String& title, const juce::File& startFolder,
                               std::function<void (juce::File)> onChosen) = 0;

    /** The service used by the program; JUCE's windows unless replaced. */
    static DialogService& get();
    /** Replaces the service (tests); nullptr restores JUCE's. */
    static void set (std::shared_ptr<DialogService> service);
};

/** A dialog service that answers from a script and records what was asked. */
class ScriptedDialogService : public DialogService
{
public:
    /** One box or chooser as it was asked for: kind "alert", "question",
        "open", "save" or "folder"; the buttons of a box; the start file or folder, the
        patterns and the overwrite warning of a chooser. */
    struct Shown
    {
        juce::String kind, title, message;
        juce::StringArray buttons;
        Icon icon = Icon::none;
        juce::File start;
        juce::String patterns;
        bool warnAboutOverwriting = false;
    };

    void showAlert (juce::Component* owner, const juce::String& title, const juce::String& message,
                    std::function<void()> onClosed, Icon icon) override;
    void askQuestion (juce::Component* owner, const juce::String& title, const juce::String& message,
                      const juce::String& confirmText, const juce::String& cancelText,
                      std::function<void (bool)> onAnswer, Icon icon) override;
    void chooseFileToOpen (juce::Component* owner, const juce::String& title, const juce::File& startFolder,
                           const juce::String& patterns, std::function<void (juce::File)> onChosen) override;
    void chooseFileToSave (juce::Component* owner, const juce::String& title, const juce::File& startFile,
                           const juce::String& patterns, bool warnAboutOverwriting,
                           std::function<void (juce::File)> onChosen) override;
    void chooseFolder (juce::Component* owner, const juce::String& title, const juce::File& startFolder,
                       std::function<void (juce::File)> onChosen) override;

    /** Answers for the next questions, in order; true when none is left. */
    std::deque<bool> answers;
    /** Files for the next choosers, in order; cancel when none is left. */
    std::deque<juce::File> files;
    std::vector<Shown> shown;

private:
    juce::File nextFile();
};
}
