/*
 * Runs the standalone program's start, menu and commands. initialiseApp refuses to start without a
 * display or while the settings folder's lock is held elsewhere, then hands over to the framework,
 * which goes on to call initialise. initialise sets the look-and-feel and registers the commands
 * from commandRows, then builds the menu model and the window, in that order because each needs
 * the one before. Menu items and key presses reach perform through the command manager. getEngine
 * and getHeader walk from the window down and return null at any missing link, so the file
 * commands do nothing once the window is gone.
 */
#include "app/TalvoraApplication.h"

#include "app/MainAppWindow.h"
#include "engine/GlissaroAudioProcessor.h"
#include "platform/ContentRoots.h"
#include "platform/InstanceLock.h"
#include "platform/RunMode.h"
#include "ui/editor/HeaderComponent.h"
#include "ui/editor/MainComponent.h"

#include <cstdio>

namespace talvora
{
namespace
{
// One command's menu text, description, category and optional default key; getAllCommands and
// getCommandInfo both read commandRows, so ids and shortcuts are kept in one place.
struct CommandRow
{
    juce::CommandID id;
    const char* name;
    const char* description;
    const char* category;
    int key;           // 0: no default key
    juce::ModifierKeys::Flags modifiers;
};

// Save and Save As share 's' and differ only by shift; commandModifier is Cmd on the Mac and Ctrl
// elsewhere.
const CommandRow commandRows[] = {
    { TalvoraApplication::openSoundCommand, "Open...", "Opens a sound", "General", 'o', juce::ModifierKeys::commandModifier },
    { TalvoraApplication::saveSoundCommand, "Save", "Saves a sound", "General", 's', juce::ModifierKeys::commandModifier },
    { TalvoraApplication::saveSoundAsCommand, "Save As...", "Saves a sound as", "General", 's',
      juce::ModifierKeys::Flags (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier) },
    { TalvoraApplication::showSettingsCommand, "Show settings...", "Shows the settings window.", "General", 0, juce::ModifierKeys::noModifiers },
    { TalvoraApplication::showKeyboardCommand, "Show keyboard", "Shows the keyboard.", "View", 0, juce::ModifierKeys::noModifiers },
    { TalvoraApplication::showMainEditCommand, "Show main edit", "Shows the main edit.", "View", 0, juce::ModifierKeys::noModifiers },
    { TalvoraApplication::aboutCommand, "About Talvora", "Shows the about window.", "General", 0, juce::ModifierKeys::noModifiers },
    { TalvoraApplication::preferencesCommand, "Preferences", "Shows the preferences window.", "General", ',', juce::ModifierKeys::commandModifier },
};
}

//==============================================================================
TalvoraApplication::MainMenuModel::MainMenuModel (TalvoraApplication& app) : application (app)
{
    // Watching the command manager makes the menu bar rebuild when command info or key mappings
    // change, so the shortcut text shown in the menus follows them.
    setApplicationCommandManagerToWatch (application.commandManager.get());
}

juce::StringArray TalvoraApplication::MainMenuModel::getMenuBarNames()
{
    return application.getMenuBarNames();
}

// The index is ignored: createMenu picks the menu by its name.
juce::PopupMenu TalvoraApplication::MainMenuModel::getMenuForIndex (int, const juce::String& name)
{
    juce::PopupMenu menu;
    application.createMenu (menu, name);
    return menu;
}

void TalvoraApplication::MainMenuModel::menuItemSelected (int menuItemId, int topLevelMenuIndex)
{
    application.menuItemSelected (menuItemId, topLevelMenuIndex);
}

//==============================================================================
TalvoraApplication::TalvoraApplication()
{
    // The settings of the standalone program's own scope are read and written from now on.
    RunMode::set (RunMode::Kind::standalone);
}

TalvoraApplication::~TalvoraApplication() = default;

bool TalvoraApplication::initialiseApp()
{
    // Started where there is no display (a terminal without X, say), there
    // is no window to show: say so, rather than fail inside the window's set-up.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::printf ("no display to show the Talvora window on\n");
        // A non-zero exit status marks this as a failed start, unlike the lock case below, which
        // leaves the status at 0.
        setApplicationReturnValue (1);
        return false;
    }

    const auto settings = ContentRoots::getSettingsFolder();
    const auto lockFile = settings.getChildFile ("instance.lock");
    instanceLock = std::make_unique<InstanceLock> (lockFile);
    if (instanceLock->isHeldElsewhere())
    {
        std::printf ("another Talvora runs with the settings in %s\n", settings.getFullPathName().toRawUTF8());
        return false;
    }
    // A folder where no lock can be made must not keep the program from starting.
    if (! instanceLock->isLocked())
        std::printf ("cannot lock %s: starting without the one-instance check\n", lockFile.getFullPathName().toRawUTF8());
    // JUCEApplication's own step (private) only adds the Mac main menu.
    return JUCEApplicationBase::initialiseApp();
}

void TalvoraApplication::initialise (const juce::String&)
{
    // Set before the window exists so every component it builds draws with this look-and-feel;
    // shutdown clears it before the member is destroyed.
    juce::Desktop::getInstance().setDefaultLookAndFeel (&lookAndFeel);

    commandManager = std::make_unique<juce::ApplicationCommandManager>();
    // Collects the ids from getAllCommands, the framework's quit command among them, and their
    // info from getCommandInfo.
    commandManager->registerAllCommandsForTarget (this);

    menuModel = std::make_unique<MainMenuModel> (*this);
    // The window's constructor makes the processor and engine and starts the standalone audio, so
    // getEngine works from here on.
    mainWindow = std::make_unique<MainAppWindow> (*menuModel, *commandManager);
}

void TalvoraApplication::shutdown()
{
    // The engine saves its settings as it goes; the device state is saved
    // only by the settings page.
    mainWindow.reset();
    // Reset after the window, whose destructor detaches the menu bar while the model still exists.
    menuModel.reset();
    juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
}

void TalvoraApplication::systemRequestedQuit()
{
    // quit ends the message loop, after which the framework calls shutdown.
    quit();
}

//==============================================================================
juce::StringArray TalvoraApplication::getMenuBarNames() const
{
    return { "File" };
}

void TalvoraApplication::createMenu (juce::PopupMenu& menu, const juce::String& name)
{
    if (name == "File")
        createFileMenu (menu);
}

void TalvoraApplication::createFileMenu (juce::PopupMenu& menu)
{
    menu.addCommandItem (commandManager.get(), openSoundCommand);
    menu.addSeparator();
    menu.addCommandItem (commandManager.get(), saveSoundCommand);
    menu.addCommandItem (commandManager.get(), saveSoundAsCommand);
    menu.addSeparator();
    menu.addCommandItem (commandManager.get(), juce::StandardApplicationCommandIDs::quit);
}

// Command items are performed by the command manager through perform, so nothing is left to do
// here.
void TalvoraApplication::menuItemSelected (int, int)
{
}

//==============================================================================
void TalvoraApplication::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    JUCEApplication::getAllCommands (commands);
    for (const auto& row : commandRows)
        commands.add (row.id);
}

void TalvoraApplication::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    for (const auto& row : commandRows)
        if (row.id == commandID)
        {
            // Flags 0: the command is always enabled and never ticked.
            result.setInfo (row.name, row.description, row.category, 0);
            if (row.key != 0)
                result.addDefaultKeypress (row.key, row.modifiers);
            return;
        }

    // Ids not in the table, such as quit, take the framework's own info.
    JUCEApplication::getCommandInfo (commandID, result);
}

bool TalvoraApplication::perform (const InvocationInfo& info)
{
    switch (info.commandID)
    {
        // The same path as the window's close button.
        case juce::StandardApplicationCommandIDs::quit: systemRequestedQuit(); return true;
        case openSoundCommand:   openSound(); return true;
        case saveSoundCommand:   saveSound(); return true;
        case saveSoundAsCommand: saveSoundAs(); return true;
        case aboutCommand:
            if (auto* header = getHeader())
                header->showAbout();
            return true;
        case preferencesCommand:
            if (auto* header = getHeader())
                header->showSettings();
            return true;
        default:
            // Returning false lets the command manager try the next target.
            return false;
    }
}

//==============================================================================
MEngine* TalvoraApplication::getEngine() const
{
    if (mainWindow == nullptr || mainWindow->processor == nullptr)
        return nullptr;
    // The engine lives inside the processor, so the pointer holds only until the window or its
    // processor is reset.
    return &mainWindow->processor->getEngine();
}

HeaderComponent* TalvoraApplication::getHeader() const
{
    if (mainWindow == nullptr)
        return nullptr;
    // Null when the editor has no child components yet.
    if (auto* main = mainWindow->getMainComponent())
        return main->headerComponent.get();
    return nullptr;
}

void TalvoraApplication::refreshHeader()
{
    if (auto* header = getHeader())
        header->update();
}

TalvoraApplication* createApplication()
{
    // The framework takes ownership of the application object and deletes it when the program
    // ends.
    return new TalvoraApplication();
}
}
