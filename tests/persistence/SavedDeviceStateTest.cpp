// The standalone program's saved device state as its start-up reads it: no
// file is the first start (every MIDI input on), anything unreadable gives
// no state and no MIDI input, a parsed file gives the document.

#include "engine/persistence/SavedDeviceState.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace talvora
{
TEST (SavedDeviceState, MissingFileIsTheFirstStartAndUnreadableOnesGiveNothing)
{
    test::TempFolder temp;
    const auto bytes = [&] (const char* name, std::initializer_list<unsigned char> data)
    {
        auto file = temp.folder.getChildFile (name);
        file.replaceWithData (data.begin(), data.size());
        return file;
    };
    // The file is larger than maxFileSize by the length of the tag, even though its start is a
    // valid element.
    auto huge = temp.folder.getChildFile ("huge.xml");
    huge.replaceWithText ("<DEVICESETUP deviceType=\"ALSA\"/>" + juce::String::repeatedString (" ", (int) SavedDeviceState::maxFileSize));

    struct Case { const char* what; juce::File file; bool firstStart; const char* tag; };
    // Only a missing path, a missing file or a folder counts as a first start. Every other file is
    // read, and only a file that parses gives a document, whatever its root tag.
    const Case cases[] = {
        { "no path", juce::File(), true, nullptr },
        { "nothing there", temp.folder.getChildFile ("absent.xml"), true, nullptr },
        { "a folder", temp.folder, true, nullptr },
        { "empty", temp.touch ("empty.xml"), false, nullptr },
        { "not XML", temp.write ("text.xml", "audio settings"), false, nullptr },
        { "cut short", temp.write ("short.xml", "<DEVICESETUP deviceType=\"AL"), false, nullptr },
        { "processing instruction inside", temp.write ("pi.xml", "<DEVICESETUP><?x y?>text</DEVICESETUP>"), false, nullptr },
        { "bad UTF-8", bytes ("bytes.xml", { '<', 'A', ' ', 'b', '=', '"', 0xc3, '"', '/', '>' }), false, nullptr },
        { "entity for half a surrogate", temp.write ("entity.xml", "<DEVICESETUP deviceType=\"&#xD800;\"/>"), false, nullptr },
        { "too large", huge, false, nullptr },
        { "nested 50,000 levels deep", temp.write ("deep.xml", "<DEVICESETUP>" + juce::String::repeatedString ("<a>", 50000)
                                                                + juce::String::repeatedString ("</a>", 50000) + "</DEVICESETUP>"),
          false, nullptr },
        { "a pipe", temp.endlessFiles ("pipe.xml", "zero.xml")[0], false, nullptr },
        { "a link to an endless device", temp.folder.getChildFile ("zero.xml"), false, nullptr },
        { "foreign element", temp.write ("foreign.xml", "<TalvoraSettings/>"), false, "TalvoraSettings" },
        { "saved state", temp.write ("state.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                  "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Out\">"
                                                  "<MIDIINPUT name=\"Keys\" identifier=\"k1\"/></DEVICESETUP>"),
          false, "DEVICESETUP" },
    };

    // On a first start every listed input is enabled. In every other case none are, even for a
    // saved state that names the "Keys" input.
    const juce::Array<juce::MidiDeviceInfo> inputs { juce::MidiDeviceInfo ("Keys", "k1"), juce::MidiDeviceInfo ("Pads", "p2") };
    for (auto& c : cases)
    {
        const auto state = SavedDeviceState::read (c.file);
        EXPECT_EQ (state.firstStart, c.firstStart) << c.what;
        EXPECT_EQ (state.document != nullptr ? state.document->getTagName() : juce::String(), juce::String (c.tag)) << c.what;
        EXPECT_EQ (state.midiInputsToEnable (inputs),
                   c.firstStart ? juce::StringArray ("k1", "p2") : juce::StringArray()) << c.what;
    }
}
}
