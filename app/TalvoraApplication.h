#pragma once

#include "ui/widgets/MLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace talvora
{
class HeaderComponent;
class InstanceLock;
class MainAppWindow;
class MEngine;

/** The standalone program: one window with the synthesizer's editor, a
    "File" menu and the commands that open and save sounds and show the
    about and settings windows. Everything runs on the message thread. */
class TalvoraApplication : public juce::JUCEApplication
{
public:
    /** The command ids (the quit command is the framework's). */
    enum CommandIds
    {
        openSoundCommand = 0x200020,
        saveSoundCommand = 0x200040,
        saveSoundAsCommand = 0x200041,
        showSettingsCommand = 0x200077,
        showKeyboardCommand = 0x200074,
        showMainEditCommand = 0x200078,
        aboutCommand = 0x2010A0,
        preferencesCommand = 0x2010A1
    };

    /** The menu bar of the window: its menus come from the application. */
    class MainMenuModel : public juce::MenuBarModel
    {
    public:
        explicit MainMenuModel (TalvoraApplication& application);

        juce::StringArray getMenuBarNames() override;
        juce::PopupMenu getMenuForIndex (int index, const juce::String& name) override;
        void menuItemSelected (int menuItemId, int topLevelMenuIndex) override;

    private:
        TalvoraApplication& application;
    };

    TalvoraApplication();
    ~TalvoraApplication() override;

    const juce::String getApplicationName() override { return "Talvora"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    /** One instance runs per user and settings folder, which initialiseApp
        checks; the framework's own check would lock a file that every user
        of the machine shares. */
    bool moreThanOneInstanceAllowed() override { return true; }
    /** Ends the start (status 0, with one line on standard output) while
        another program runs with the same settings folder. */
    bool initialiseApp() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    /** A second start hands its command line over; nothing is done with it. */
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override;

    juce::StringArray getMenuBarNames() const;
    void createMenu (juce::PopupMenu& menu, const juce::String& name);
    void createFileMenu (juce::PopupMenu& menu);
    void menuItemSelected (int menuItemId, int topLevelMenuIndex);

    // ApplicationCommandTarget (the next target is the framework's)
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    // The file commands. Choosers and questions go through the DialogService;
    // what follows them runs in their continuation.
    void openSound();
    /** Loads a ".tlv" file (a refused one is reported) and refreshes the header. */
    bool loadSoundFile (const juce::File& file);
    /** Overwrites the current preset file after asking, or saves as when there is none. */
    void saveSound();
    void saveSoundAs();
    /** The header's question, without an icon; it belongs to the main window. */
    void confirmOverwrite (const juce::File& file, std::function<void (bool overwrite)> onAnswer);

    /** The engine of the window's processor, or null without a window. */
    MEngine* getEngine() const;
    /** The editor's header, when the editor's first child is the main component. */
    HeaderComponent* getHeader() const;

    // Declared so that they go in the reverse order: the window, the menu
    // model (which watches the command manager), the commands, the
    // look-and-feel everything drew with, and last the instance lock.
    std::unique_ptr<InstanceLock> instanceLock;
    MLookAndFeel lookAndFeel;
    std::unique_ptr<juce::ApplicationCommandManager> commandManager;
    std::unique_ptr<MainMenuModel> menuModel;
    std::unique_ptr<MainAppWindow> mainWindow;

private:
    void refreshHeader();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TalvoraApplication)
};

/** The framework's application factory for the program entry. */
TalvoraApplication* createApplication();
}
