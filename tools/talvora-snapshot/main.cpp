// Paints or shows Talvora's components under an X server (Xvfb in tests):
//   talvora-snapshot --gallery OUT.png   every style of the widget kit on one sheet
//   talvora-snapshot --window            the demo window; one line per result on stdout
// Each mode is one entry of the table below.

#include "BareDisplay.h"
#include "DemoWindow.h"
#include "Gallery.h"
#include "ui/widgets/MLookAndFeel.h"

#include <iostream>

namespace
{
using talvora::MLookAndFeel;

bool writePng (juce::Component& component, const juce::File& file)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

int runGallery (const juce::StringArray& args)
{
    if (args.size() != 1)
        return 2;
    auto gallery = talvora::snapshot::createGallery();
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    if (! writePng (*gallery, file))
    {
        std::cerr << "talvora-snapshot: cannot write " << file.getFullPathName() << "\n";
        return 1;
    }
    std::cout << file.getFullPathName() << "\n";
    return 0;
}

int runWindow (const juce::StringArray& args)
{
    if (! args.isEmpty())
        return 2;
    talvora::snapshot::DemoWindow window;
    window.setTopLeftPosition (100, 100);
    window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window.setVisible (true);
    if (auto* peer = window.getPeer())
        peer->grabFocus();
    std::cout << "ready" << std::endl;
    juce::MessageManager::getInstance()->runDispatchLoop();
    return 0;
}

struct Mode
{
    const char* flag;
    const char* arguments;
    int (*run) (const juce::StringArray&);
};

const Mode modes[] = {
    { "--gallery", "OUT.png", runGallery },
    { "--window", "", runWindow },
};

int usage()
{
    std::cerr << "usage:\n";
    for (const auto& mode : modes)
        std::cerr << "  talvora-snapshot " << mode.flag << " " << mode.arguments << "\n";
    return 2;
}
}

int main (int argc, char** argv)
{
    if (argc < 2)
        return usage();

    juce::StringArray args;
    for (int i = 2; i < argc; ++i)
        args.add (argv[i]);

    for (const auto& mode : modes)
    {
        if (juce::String (argv[1]) != mode.flag)
            continue;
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
                result = mode.run (args);
                talvora::setDefaultLookAndFeel (nullptr);
            }
        }
        return result == 2 ? usage() : result;
    }
    return usage();
}
