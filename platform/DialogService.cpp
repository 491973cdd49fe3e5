#include "platform/DialogService.h"
#include "platform/DialogBoxLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <algorithm>
#include <mutex>
#include <vector>

namespace juce
{
// The framework's own test, which its message boxes use to stay in front of
// a host's always-on-top windows.
bool juce_areThereAnyAlwaysOnTopWindows();
}

namespace talvora
{
namespace
{
/** One box or chooser on screen, with the look-and-feel it draws with. */
struct OpenDialog
{
    ~OpenDialog()
    {
        // An answered chooser's dialog box goes only after the chooser has
        // called back; it must not draw with a look-and-feel that is gone.
        if (auto* dialogBox = chooserBox.getComponent())
            dialogBox->setLookAndFeel (nullptr);
    }

    juce::Component::SafePointer<juce::Component> owner;
    // Declared first, so it outlives the box and the chooser's dialog box.
    DialogBoxLookAndFeel lookAndFeel;
    std::unique_ptr<juce::AlertWindow> box;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::Component::SafePointer<juce::Component> chooserBox;
};

/** Every open box and chooser. A box goes when it is answered, when its owner
    is deleted, or, at the latest, when the framework shuts down: this list is
    deleted at shut-down before the framework's modal manager, which would
    otherwise delete a chooser's dialog box that is no heap object of its own. */
class OpenDialogs : private juce::DeletedAtShutdown,
                    private juce::ComponentListener
{
public:
    static OpenDialogs& get()
    {
        if (instance == nullptr)
        {
            // The modal manager exists before this list, so the framework
            // deletes the list first.
            juce::ModalComponentManager::getInstance();
            instance = new OpenDialogs();
        }
        return *instance;
    }

    std::shared_ptr<OpenDialog> open (juce::Component* owner)
    {
        auto dialog = std::make_shared<OpenDialog>();
        dialog->owner = owner;
        if (owner != nullptr)
            owner->addComponentListener (this);
        dialogs.push_back (dialog);
        return dialog;
    }

    /** Takes an answered dialog off the list; null when it was closed already. */
    std::shared_ptr<OpenDialog> take (const std::weak_ptr<OpenDialog>& answered)
    {
        auto dialog = answered.lock();
        const auto it = std::find (dialogs.begin(), dialogs.end(), dialog);
        if (dialog == nullptr || it == dialogs.end())
            return nullptr;
        dialogs.erase (it);
        stopWatching (dialog->owner.getComponent());
        return dialog;
    }

private:
    OpenDialogs() = default;

    ~OpenDialogs() override
    {
        for (auto& dialog : dialogs)
            if (auto* owner = dialog->owner.getComponent())
                owner->removeComponentListener (this);
        // Newest first, as they stand in front of each other.
        std::vector<std::shared_ptr<OpenDialog>> closing (dialogs.rbegin(), dialogs.rend());
        dialogs.clear();
        close (std::move (closing));
        instance = nullptr;
    }

    void stopWatching (juce::Component* owner)
    {
        if (owner == nullptr)
            return;
        for (auto& dialog : dialogs)
            if (dialog->owner == owner)
                return;
        owner->removeComponentListener (this);
    }

    bool isOurs (const juce::Component* component) const
    {
        for (auto& dialog : dialogs)
            if (dialog->box.get() == component || dialog->chooserBox == component)
                return true;
        return false;
    }

    /** Deletes the framework's own boxes that a chooser's dialog box opened
        and that are still up in front of it (its question before replacing a
        file, its new-folder box): they would otherwise outlive the chooser.
        The framework lets go of a modal box deleted under it. */
    void closeBoxesInFrontOf (const OpenDialog& dialog)
    {
        if (dialog.chooserBox == nullptr || ! dialog.chooserBox->isCurrentlyModal (false))
            return;
        while (auto* front = juce::Component::getCurrentlyModalComponent())
        {
            if (front == dialog.chooserBox || isOurs (front) || dynamic_cast<juce::AlertWindow*> (front) == nullptr)
                break;
            delete front;
        }
    }

    void close (std::vector<std::shared_ptr<OpenDialog>> closing)
    {
        for (auto& dialog : closing)
            closeBoxesInFrontOf (*dialog);
        closing.clear();
    }

    void componentBeingDeleted (juce::Component& owner) override
    {
        owner.removeComponentListener (this);
        std::vector<std::shared_ptr<OpenDialog>> closing;
        for (auto it = dialogs.begin(); it != dialogs.end();)
        {
            if ((*it)->owner == &owner)
            {
                closing.push_back (*it);
                it = dialogs.erase (it);
            }
            else
                ++it;
        }
        // Destroyed here, before the owner's own end.
        close (std::move (closing));
    }

    std::vector<std::shared_ptr<OpenDialog>> dialogs;
    static inline OpenDialogs* instance = nullptr;
};

juce::MessageBoxIconType toIconType (DialogService::Icon icon)
{
    return icon == DialogService::Icon::warning ? juce::MessageBoxIconType::WarningIcon
                                                : juce::MessageBoxIconType::NoIcon;
}

class JuceDialogService : public DialogService
{
public:
    void showAlert (juce::Component* owner, const juce::String& title, const juce::String& message,
                    std::function<void()> onClosed, Icon icon) override
    {
        showBox (owner, title, message, { "OK" }, icon, [onClosed] (int) { if (onClosed) onClosed(); });
    }

    void askQuestion (juce::Component* owner, const juce::String& title, const juce::String& message,
                      const juce::String& confirmText, const juce::String& cancelText,
                      std::function<void (bool)> onAnswer, Icon icon) override
    {
        showBox (owner, title, message, { confirmText, cancelText }, icon,
                 [onAnswer] (int result) { if (onAnswer) onAnswer (result == 1); });
    }

    void chooseFileToOpen (juce::Component* owner, const juce::String& title, const juce::File& startFolder,
                           const juce::String& patterns, std::function<void (juce::File)> onChosen) override
    {
        launch (owner, title, startFolder, patterns,
                juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                std::move (onChosen));
    }

    void chooseFileToSave (juce::Component* owner, const juce::String& title, const juce::File& startFile,
                           const juce::String& patterns, bool warnAboutOverwriting,
                           std::function<void (juce::File)> onChosen) override
    {
        launch (owner, title, startFile, patterns,
                juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                    | (warnAboutOverwriting ? juce::FileBrowserComponent::warnAboutOverwriting : 0),
                std::move (onChosen));
    }

    void chooseFolder (juce::Component* owner, const juce::String& title, const juce::File& startFolder,
                       std::function<void (juce::File)> onChosen) override
    {
        launch (owner, title, startFolder, {},
                juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                std::move (onChosen));
    }

private:
    /** A box with one or two buttons; the first answers 1 (Return), the last
        0 (Escape). The box centres on the active window. */
    static void showBox (juce::Component* owner, const juce::String& title, const juce::String& message,
                         const juce::StringArray& buttons, Icon icon, std::function<void (int)> onResult)
    {
        auto dialog = OpenDialogs::get().open (owner);
        dialog->box.reset (dialog->lookAndFeel.createAlertWindow (title, message, buttons[0], buttons[1], {},
                                                                  toIconType (icon), buttons.size(), nullptr));
        dialog->box->setAlwaysOnTop (juce::juce_areThereAnyAlwaysOnTopWindows());
        const std::weak_ptr<OpenDialog> shown (dialog);
        dialog->box->enterModalState (true, juce::ModalCallbackFunction::create ([shown, onResult] (int result)
        {
            // Kept until the answer is delivered, then destroyed with its box.
            if (auto answered = OpenDialogs::get().take (shown))
                onResult (result);
        }), false);
    }

    static void launch (juce::Component* owner, const juce::String& title, const juce::File& start,
                        const juce::String& patterns, int flags, std::function<void (juce::File)> onChosen)
    {
        auto dialog = OpenDialogs::get().open (owner);
        dialog->chooser = std::make_unique<juce::FileChooser> (title, start, patterns);
        const std::weak_ptr<OpenDialog> shown (dialog);
        dialog->chooser->launchAsync (flags, [shown, onChosen] (const juce::FileChooser& chooser)
        {
            const auto result = chooser.getResult();
            // Held until the answer is delivered; the chooser has nothing
            // left to do once it calls back.
            if (auto answered = OpenDialogs::get().take (shown); answered != nullptr && onChosen)
                onChosen (result);
        });

        // Without a platform chooser the framework shows its own dialog box,
        // modal at once; like the message boxes it draws with the boxes' own
        // look-and-feel.
        if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent()))
        {
            box->setLookAndFeel (&dialog->lookAndFeel);
            // The framework took the window's colour and set out its title with
            // the look the box was made with, the program's light one; both
            // follow the box's own dark look, or its light captions would sit
            // on a light window.
            box->setBackgroundColour (dialog->lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId));
            if (auto* content = box->getContentComponent())
                content->resized();
            dialog->chooserBox = box;
        }
    }
};

std::mutex serviceLock;
std::shared_ptr<DialogService>& currentService()
{
    static std::shared_ptr<DialogService> service;
    return service;
}
}

DialogService& DialogService::get()
{
    std::lock_guard<std::mutex> lock (serviceLock);
    auto& service = currentService();
    if (service == nullptr)
        service = std::make_shared<JuceDialogService>();
    return *service;
}

void DialogService::set (std::shared_ptr<DialogService> service)
{
    std::lock_guard<std::mutex> lock (serviceLock);
    currentService() = std::move (service);
}

void ScriptedDialogService::showAlert (juce::Component*, const juce::String& title, const juce::String& message,
                                       std::function<void()> onClosed, Icon icon)
{
    shown.push_back ({ "alert", title, message, { "OK" }, icon, {}, {}, false });
    if (onClosed)
        onClosed();
}

void ScriptedDialogService::askQuestion (juce::Component*, const juce::String& title, const juce::String& message,
                                         const juce::String& confirmText, const juce::String& cancelText,
                                         std::function<void (bool)> onAnswer, Icon icon)
{
    shown.push_back ({ "question", title, message, { confirmText, cancelText }, icon, {}, {}, false });
    bool answer = true;
    if (! answers.empty())
    {
        answer = answers.front();
        answers.pop_front();
    }
    if (onAnswer)
        onAnswer (answer);
}

juce::File ScriptedDialogService::nextFile()
{
    juce::File result;
    if (! files.empty())
    {
        result = files.front();
        files.pop_front();
    }
    return result;
}

void ScriptedDialogService::chooseFileToOpen (juce::Component*, const juce::String& title, const juce::File& startFolder,
                                              const juce::String& patterns, std::function<void (juce::File)> onChosen)
{
    shown.push_back ({ "open", title, {}, {}, Icon::none, startFolder, patterns, false });
    auto result = nextFile();
    if (onChosen)
        onChosen (result);
}

void ScriptedDialogService::chooseFileToSave (juce::Component*, const juce::String& title, const juce::File& startFile,
                                              const juce::String& patterns, bool warnAboutOverwriting,
                                              std::function<void (juce::File)> onChosen)
{
    shown.push_back ({ "save", title, {}, {}, Icon::none, startFile, patterns, warnAboutOverwriting });
    auto result = nextFile();
    if (onChosen)
        onChosen (result);
}

void ScriptedDialogService::chooseFolder (juce::Component*, const juce::String& title, const juce::File& startFolder,
                                          std::function<void (juce::File)> onChosen)
{
    shown.push_back ({ "folder", title, {}, {}, Icon::none, startFolder, {}, false });
    auto result = nextFile();
    if (onChosen)
        onChosen (result);
}
}
