#include "platform/SafeXmlParse.h"
#include "platform/SettingsStore.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace talvora;

// The framework's parser loops forever on a processing instruction followed by
// text inside an element; such text is refused before it gets there, while
// the files this program writes (a declaration, then elements) still parse.
TEST (SafeXmlParse, RefusesWhatWouldHangTheParserAndParsesTheRest)
{
    struct Case
    {
        const char* text;
        bool parses;
    };
    const Case cases[] {
        { "<a><?x?>b", false },
        { "<a><?x?>b</a>", false },
        { "<?xml version=\"1.0\"?><a><?pi?> text</a>", false },
        { "<?xml version=\"1.0\"", false },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<a><b c=\"1\"/></a>\n", true },
        { "  <a>text</a>", true },
        { "<a><!--note-->b</a>", true },
        { "not xml", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseXmlSafely (c.text) != nullptr, c.parses) << c.text;
}

TEST (SafeXmlParse, ASettingsFileThatWouldHangReadsAsAnEmptyStore)
{
    const test::TempFolder temp;
    const auto file = temp.folder.getChildFile ("Settings.xml");
    ASSERT_TRUE (file.replaceWithText ("<TalvoraSettings><Value key=\"Tuning Table\" value=\"3\"/><?x?>b"));
    EXPECT_FALSE (SettingsStore (file).hasValue ("Tuning Table"));

    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?>\n<TalvoraSettings><Value key=\"Tuning Table\" value=\"3\"/></TalvoraSettings>"));
    EXPECT_EQ (SettingsStore (file).getValue ("Tuning Table"), "3");
}
