#include "platform/DialogService.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <mutex>

namespace talvora
{
namespace
{
class JuceDialogService : public DialogService
{
public:
    void showAlert (const juce::String& title, const juce::String& message,
                    std::function<void()> onClosed) override
    {
        auto options = juce::MessageBoxOptions()
                           .withIconType (juce::MessageBoxIconType::WarningIcon)
                           .withTitle (title)
                           .withMessage (message)
                           .withButton ("OK");
        juce::AlertWindow::showAsync (options, [onClosed] (int) { if (onClosed) onClosed(); });
    }

    void askQuestion (const juce::String& title, const juce::String& message,
                      const juce::String& confirmText, const juce::String& cancelText,
                      std::function<void (bool)> onAnswer) override
    {
        auto options = juce::MessageBoxOptions()
                           .withIconType (juce::MessageBoxIconType::WarningIcon)
                           .withTitle (title)
                           .withMessage (message)
                           .withButton (confirmText)
                           .withButton (cancelText);
        juce::AlertWindow::showAsync (options, [onAnswer] (int result) { if (onAnswer) onAnswer (result == 1); });
    }

    void chooseFileToOpen (const juce::String& title, const juce::File& startFolder,
                           const juce::String& patterns, std::function<void (juce::File)> onChosen) override
    {
        launch (title, startFolder, patterns,
                juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                std::move (onChosen));
    }

    void chooseFileToSave (const juce::String& title, const juce::File& startFile,
                           const juce::String& patterns, std::function<void (juce::File)> onChosen) override
    {
        launch (title, startFile, patterns,
                juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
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
    }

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
                                       std::function<void()> onClosed)
{
    shown.push_back ({ "alert", title, message });
    if (onClosed)
        onClosed();
}

void ScriptedDialogService::askQuestion (const juce::String& title, const juce::String& message,
                                         const juce::String&, const juce::String&,
                                         std::function<void (bool)> onAnswer)
{
    shown.push_back ({ "question", title, message });
    bool answer = true;
    if (! answers.empty())
    {
        answer = answers.front();
        answers.pop_front();
    }
    if (onAnswer)
        onAnswer (answer);
}

void ScriptedDialogService::chooseFileToOpen (const juce::String& title, const juce::File&,
                                              const juce::String&, std::function<void (juce::File)> onChosen)
{
    shown.push_back ({ "open", title, {} });
    juce::File result;
    if (! files.empty())
    {
        result = files.front();
        files.pop_front();
    }
    if (onChosen)
        onChosen (result);
}

void ScriptedDialogService::chooseFileToSave (const juce::String& title, const juce::File&,
                                              const juce::String&, std::function<void (juce::File)> onChosen)
{
    shown.push_back ({ "save", title, {} });
    juce::File result;
    if (! files.empty())
    {
        result = files.front();
        files.pop_front();
    }
    if (onChosen)
        onChosen (result);
}
}
