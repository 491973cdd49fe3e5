#include "platform/DialogService.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <mutex>

namespace talvora
{
namespace
{
/** The framework's own boxes for the on-screen dialogs. The program's
    look-and-feel draws small square ring buttons whose inset follows their
    width, which would give a box's wide buttons a negative outline, so each
    box draws with a LookAndFeel_V4 of its own. */
class BoxLookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component*) override
    {
        // The associated component only carries this look-and-feel; the box
        // centres on the active window as it would without one.
        auto* window = LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3,
                                                          iconType, numButtons, nullptr);
        window->setLookAndFeel (this);
        return window;
    }
};

/** What a shown box keeps alive until it is answered: its look-and-feel and
    the off-screen component through which the box picks it up. */
struct BoxStyle
{
    BoxLookAndFeel lookAndFeel;
    juce::Component owner;

    BoxStyle() { owner.setLookAndFeel (&lookAndFeel); }
    ~BoxStyle() { owner.setLookAndFeel (nullptr); }
};

juce::MessageBoxIconType toIconType (DialogService::Icon icon)
{
    return icon == DialogService::Icon::warning ? juce::MessageBoxIconType::WarningIcon
                                                : juce::MessageBoxIconType::NoIcon;
}

class JuceDialogService : public DialogService
{
public:
    void showAlert (const juce::String& title, const juce::String& message,
                    std::function<void()> onClosed, Icon icon) override
    {
        auto style = std::make_shared<BoxStyle>();
        auto options = juce::MessageBoxOptions()
                           .withIconType (toIconType (icon))
                           .withTitle (title)
                           .withMessage (message)
                           .withButton ("OK")
                           .withAssociatedComponent (&style->owner);
        juce::AlertWindow::showAsync (options, [onClosed, style] (int) { if (onClosed) onClosed(); });
    }

    void askQuestion (const juce::String& title, const juce::String& message,
                      const juce::String& confirmText, const juce::String& cancelText,
                      std::function<void (bool)> onAnswer, Icon icon) override
    {
        auto style = std::make_shared<BoxStyle>();
        auto options = juce::MessageBoxOptions()
                           .withIconType (toIconType (icon))
                           .withTitle (title)
                           .withMessage (message)
                           .withButton (confirmText)
                           .withButton (cancelText)
                           .withAssociatedComponent (&style->owner);
        juce::AlertWindow::showAsync (options, [onAnswer, style] (int result) { if (onAnswer) onAnswer (result == 1); });
    }

    void chooseFileToOpen (const juce::String& title, const juce::File& startFolder,
                           const juce::String& patterns, std::function<void (juce::File)> onChosen) override
    {
        launch (title, startFolder, patterns,
                juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                std::move (onChosen));
    }

    void chooseFileToSave (const juce::String& title, const juce::File& startFile,
                           const juce::String& patterns, bool warnAboutOverwriting,
                           std::function<void (juce::File)> onChosen) override
    {
        launch (title, startFile, patterns,
                juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                    | (warnAboutOverwriting ? juce::FileBrowserComponent::warnAboutOverwriting : 0),
                std::move (onChosen));
    }

    void chooseFolder (const juce::String& title, const juce::File& startFolder,
                       std::function<void (juce::File)> onChosen) override
    {
        launch (title, startFolder, {},
                juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                std::move (onChosen));
    }

private:
    void launch (const juce::String& title, const juce::File& start, const juce::String& patterns,
                 int flags, std::function<void (juce::File)> onChosen)
    {
        chooser = std::make_unique<juce::FileChooser> (title, start, patterns);
        chooser->launchAsync (flags, [onChosen] (const juce::FileChooser& fc)
        {
            if (onChosen)
                onChosen (fc.getResult());
        });

        // Without a platform chooser the framework shows its own dialog box,
        // modal at once; like the message boxes it draws with a look-and-feel
        // of its own, so its wide buttons are not the program's rings.
        if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent()))
            box->setLookAndFeel (&chooserLookAndFeel);
    }

    // Declared first, so it outlives the dialog box the chooser owns.
    BoxLookAndFeel chooserLookAndFeel;
    std::unique_ptr<juce::FileChooser> chooser;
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

void ScriptedDialogService::showAlert (const juce::String& title, const juce::String& message,
                                       std::function<void()> onClosed, Icon icon)
{
    shown.push_back ({ "alert", title, message, { "OK" }, icon, {}, {}, false });
    if (onClosed)
        onClosed();
}

void ScriptedDialogService::askQuestion (const juce::String& title, const juce::String& message,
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

void ScriptedDialogService::chooseFileToOpen (const juce::String& title, const juce::File& startFolder,
                                              const juce::String& patterns, std::function<void (juce::File)> onChosen)
{
    shown.push_back ({ "open", title, {}, {}, Icon::none, startFolder, patterns, false });
    auto result = nextFile();
    if (onChosen)
        onChosen (result);
}

void ScriptedDialogService::chooseFileToSave (const juce::String& title, const juce::File& startFile,
                                              const juce::String& patterns, bool warnAboutOverwriting,
                                              std::function<void (juce::File)> onChosen)
{
    shown.push_back ({ "save", title, {}, {}, Icon::none, startFile, patterns, warnAboutOverwriting });
    auto result = nextFile();
    if (onChosen)
        onChosen (result);
}

void ScriptedDialogService::chooseFolder (const juce::String& title, const juce::File& startFolder,
                                          std::function<void (juce::File)> onChosen)
{
    shown.push_back ({ "folder", title, {}, {}, Icon::none, startFolder, {}, false });
    auto result = nextFile();
    if (onChosen)
        onChosen (result);
}
}
