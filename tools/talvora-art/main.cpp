// Draws Talvora's images into PNG files; the build runs it and compiles the
// files in.
//   talvora-art <folder for the look-and-feel's images> <folder for the others>

#include "ArtPainter.h"
#include "EditorArt.h"
#include "PanelArt.h"

#include <iostream>

namespace
{
bool writeAll (const juce::Array<talvora::art::NamedImage>& images, const juce::File& folder)
{
    folder.createDirectory();
    for (const auto& named : images)
    {
        const auto file = folder.getChildFile (named.fileName + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        if (! out.openedOk() || ! png.writeImageToStream (named.image, out))
        {
            std::cerr << "talvora-art: cannot write " << file.getFullPathName() << "\n";
            return false;
        }
    }
    return true;
}
}

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: talvora-art <look-and-feel image folder> <other image folder>\n";
        return 2;
    }
    const auto here = juce::File::getCurrentWorkingDirectory();
    const auto resourceFolder = here.getChildFile (juce::String (argv[1]));
    const auto otherFolder = here.getChildFile (juce::String (argv[2]));
    // The fonts are copied into the first folder before the images are drawn.
    const auto boldFont = resourceFolder.getChildFile ("QuicksandBold.otf");
    const bool ok = writeAll (talvora::art::paintResourceImages(), resourceFolder)
                 && writeAll (talvora::art::paintOtherImages(), otherFolder)
                 && writeAll (talvora::art::paintEditorImages (boldFont), otherFolder)
                 && writeAll (talvora::art::paintPanelImages(), otherFolder);
    return ok ? 0 : 1;
}
