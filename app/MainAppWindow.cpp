#include "app/MainAppWindow.h"

#include "engine/GlissaroAudioProcessor.h"
#include "ui/editor/KeyboardComponent.h"
#include "ui/editor/MainComponent.h"
#include "ui/widgets/KeyboardControl.h"

namespace talvora
{
namespace
{
juce::String applicationName()
{
    auto* application = juce::JUCEApplicationBase::getInstance();
    return application != nullptr ? application->getApplicationName() : juce::String ("Talvora");
}
}

MainAppWindow::MainAppWindow (juce::MenuBarModel& menuModel, juce::ApplicationCommandManager& commands)
    : juce::DocumentWindow (applicationName(),
                            juce::Colour (backgroundColour),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton,
                            true),
      commandManager (commands)
{
    setUsingNativeTitleBar (true);
    setMenuBar (&menuModel);
    addKeyListener (commandManager.getKeyMappings());
    setResizable (false, false);
    const juce::ComponentBoundsConstrainer defaults;
    setResizeLimits (defaults.getMinimumWidth(), minimumHeight, defaults.getMaximumWidth(), defaults.getMaximumHeight());

    processor = std::make_unique<GlissaroAudioProcessor>();
    processor->getEngine().initialiseStandaloneAudio();

    // The window takes the editor's size and follows it from then on.
    setContentOwned (processor->createEditorIfNeeded(), true);
    // The native title bar lies outside the window: the border is the menu bar.
    const auto border = getContentComponentBorder();
    centreWithSize (getContentComponent()->getWidth() + border.getLeftAndRight(),
                    getContentComponent()->getHeight() + border.getTopAndBottom());
    setVisible (true);
}

MainAppWindow::~MainAppWindow()
{
    setMenuBar (nullptr);
    deleteEditorAndProcessor();
}

void MainAppWindow::deleteEditorAndProcessor()
{
    if (processor != nullptr && getContentComponent() != nullptr)
    {
        processor->editorBeingDeleted (dynamic_cast<juce::AudioProcessorEditor*> (getContentComponent()));
        clearContentComponent();
    }
    // The engine goes with the processor: it leaves the devices, saves its
    // settings and then deletes the device manager.
    processor.reset();
}

MainComponent* MainAppWindow::getMainComponent() const
{
    if (auto* editor = getContentComponent())
        if (editor->getNumChildComponents() > 0)
            return dynamic_cast<MainComponent*> (editor->getChildComponent (0));
    return nullptr;
}

bool MainAppWindow::keyPressed (const juce::KeyPress& key)
{
    // The framework asks a window before its key listeners; the command keys come first.
    if (commandManager.getKeyMappings()->keyPressed (key, this))
        return true;

    auto* main = getMainComponent();
    if (main == nullptr)
        return true;

    auto* keyboard = main->keyboardComponent != nullptr ? main->keyboardComponent->getKeyboardControl() : nullptr;
    if (keyboard == nullptr)
        return true;

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != keyboard && ! keyboard->isParentOf (focused))
        keyboard->grabKeyboardFocus();
    return true;
}

void MainAppWindow::closeButtonPressed()
{
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}
}
