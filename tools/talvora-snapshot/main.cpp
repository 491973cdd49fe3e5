// Paints or shows Talvora's components under an X server (Xvfb in tests):
//   talvora-snapshot --gallery OUT.png   every style of the widget kit on one sheet
//   talvora-snapshot --editor OUT.png    the plug-in's editor as a host opens it; prints its size
//   talvora-snapshot --window [--gallery | --editor]
//                                        stays up (the demo window by default) until
//                                        SIGTERM or SIGINT; one line per menu result on stdout
// Options for all of them:
//   --tree FILE.json      the component tree (at exit for a window)
//   --hide-keyboard       clears the engine's keyboard-bar flag before the editor opens
//   --hide-sections       clears the engine's section-area flag before the editor opens
//   --state FILE          loads a state (preset) file into the processor first
//   --save-state FILE     writes the processor's state at exit

#include "BareDisplay.h"
#include "ComponentTree.h"
#include "DemoWindow.h"
#include "Gallery.h"
#include "LiveWidgets.h"
#include "engine/GlissaroAudioProcessor.h"
#include "engine/persistence/StateSizeLimit.h"
#include "platform/PlainFile.h"
#include "ui/widgets/MLookAndFeel.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

namespace juce
{
// JUCE's own loop step; with modal loops switched off it is the only way to
// run the loop for a while from here.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
using talvora::GlissaroAudioProcessor;
using talvora::MLookAndFeel;

struct Options
{
    bool gallery = false, editor = false, window = false;
    juce::File image, tree, state, saveState;
    bool hideKeyboard = false, hideSections = false;
};

int usage()
{
    std::cerr << "usage:\n"
                 "  talvora-snapshot --gallery OUT.png [options]\n"
                 "  talvora-snapshot --editor OUT.png [options]\n"
                 "  talvora-snapshot --window [--gallery | --editor] [options]\n"
                 "options: --tree FILE.json --hide-keyboard --hide-sections --state FILE --save-state FILE\n";
    return 2;
}

bool parse (const juce::StringArray& args, Options& options)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        auto hasValue = [&] { return i + 1 < args.size() && ! args[i + 1].startsWith ("--"); };
        auto value = [&] { return cwd.getChildFile (args[++i]); };

        if (arg == "--gallery" || arg == "--editor")
        {
            (arg == "--gallery" ? options.gallery : options.editor) = true;
            if (hasValue())
                options.image = value();
        }
        else if (arg == "--window")
            options.window = true;
        else if (arg == "--hide-keyboard")
            options.hideKeyboard = true;
        else if (arg == "--hide-sections")
            options.hideSections = true;
        else if ((arg == "--tree" || arg == "--state" || arg == "--save-state") && hasValue())
            (arg == "--tree" ? options.tree : arg == "--state" ? options.state : options.saveState) = value();
        else
            return false;
    }
    if (options.gallery && options.editor)
        return false;
    // A still image needs its file; a window needs none.
    return options.window ? options.image == juce::File() : (options.gallery || options.editor) && options.image != juce::File();
}

/** A visible descendant of the component is partly transparent. */
bool isFading (const juce::Component& component)
{
    for (auto* child : component.getChildren())
        if (child->isVisible() && (child->getAlpha() < 1.0f || isFading (*child)))
            return true;
    return false;
}

/** Runs the message loop until no shown component is partly transparent any
    more, so an overlay the editor fades in at open is in the picture; gives up
    after two seconds. */
void finishFades (const juce::Component& root)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (2);
    while (isFading (root) && std::chrono::steady_clock::now() < deadline)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

bool writePng (juce::Component& component, const juce::File& file)
{
    finishFades (component);
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

bool loadState (GlissaroAudioProcessor& processor, const juce::File& file)
{
    const auto data = talvora::readPlainFile (file, talvora::maxStateBytes);
    if (! data.has_value())
        return false;
    processor.setStateInformation (data->getData(), (int) data->getSize());
    return true;
}

bool saveState (GlissaroAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock data;
    processor.getStateInformation (data);
    return file.replaceWithData (data.getData(), data.getSize());
}

talvora::snapshot::LiveWidgets* findLiveWidgets (juce::Component& root)
{
    if (auto* live = dynamic_cast<talvora::snapshot::LiveWidgets*> (&root))
        return live;
    for (auto* child : root.getChildren())
        if (auto* live = findLiveWidgets (*child))
            return live;
    return nullptr;
}

std::atomic<bool> quitRequested { false };

/** Ends the message loop once a signal asked for it; the signal handler
    itself only sets the flag. */
struct QuitWatcher : juce::Timer
{
    QuitWatcher() { startTimer (50); }
    void timerCallback() override
    {
        if (quitRequested.load())
            juce::MessageManager::getInstance()->stopDispatchLoop();
    }
};

void showUntilQuit (juce::Component& content)
{
    std::signal (SIGTERM, [] (int) { quitRequested.store (true); });
    std::signal (SIGINT, [] (int) { quitRequested.store (true); });
    content.setTopLeftPosition (100, 100);
    content.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    content.setVisible (true);
    if (auto* peer = content.getPeer())
        peer->grabFocus();
    std::cout << "ready" << std::endl;
    QuitWatcher watcher;
    juce::MessageManager::getInstance()->runDispatchLoop();
    content.removeFromDesktop();
}

int fail (const juce::String& message)
{
    std::cerr << "talvora-snapshot: " << message << "\n";
    return 1;
}

int run (const Options& options)
{
    std::unique_ptr<GlissaroAudioProcessor> editorProcessor;
    std::unique_ptr<juce::Component> content;
    GlissaroAudioProcessor* processor = nullptr;

    if (options.editor)
    {
        editorProcessor = std::make_unique<GlissaroAudioProcessor>();
        processor = editorProcessor.get();
    }
    else if (options.gallery)
    {
        content = talvora::snapshot::createGallery();
        processor = &findLiveWidgets (*content)->getProcessor();
    }
    else
        content = std::make_unique<talvora::snapshot::DemoWindow>();

    if (processor != nullptr)
    {
        if (options.state != juce::File() && ! loadState (*processor, options.state))
            return fail ("cannot read " + options.state.getFullPathName());
        auto& engine = processor->getEngine();
        if (options.hideKeyboard)
            engine.keyboardVisible = false;
        if (options.hideSections)
            engine.editorVisible = false;
        // The widgets of the gallery were bound before the state came in.
        engine.sendSynchronousChangeMessage();
    }

    if (options.editor)
        // As a host does: the processor makes the editor, the host owns it.
        content.reset (processor->createEditorIfNeeded());

    int result = 0;
    if (options.window)
        showUntilQuit (*content);
    else if (! writePng (*content, options.image))
        result = fail ("cannot write " + options.image.getFullPathName());
    else if (options.editor)
        std::cout << content->getWidth() << "x" << content->getHeight() << std::endl;
    else
        std::cout << options.image.getFullPathName() << std::endl;

    if (options.tree != juce::File() && ! talvora::snapshot::writeComponentTree (*content, options.tree))
        result = fail ("cannot write " + options.tree.getFullPathName());
    if (processor != nullptr && options.saveState != juce::File() && ! saveState (*processor, options.saveState))
        result = fail ("cannot write " + options.saveState.getFullPathName());

    content.reset();
    return result;
}
}

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    Options options;
    if (! parse (args, options))
        return usage();

    if (! talvora::prepareBareXDisplay())
    {
        std::cerr << "talvora-snapshot: cannot open the X display\n";
        return 1;
    }

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        {
            MLookAndFeel lookAndFeel;
            talvora::setDefaultLookAndFeel (&lookAndFeel);
            result = run (options);
            talvora::setDefaultLookAndFeel (nullptr);
        }
    }
    return result;
}
