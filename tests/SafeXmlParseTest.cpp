#include "platform/SafeXmlParse.h"
#include "platform/SettingsStore.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace talvora;

namespace
{
juce::String nested (int levels, const juce::String& inside = {})
{
    return juce::String::repeatedString ("<a>", levels) + inside + juce::String::repeatedString ("</a>", levels);
}
}

// The framework's parser loops forever on a processing instruction followed by
// text inside an element and recurses once per level of nesting; such text is
// refused before it gets there, while the files this program writes (a
// declaration, then elements) still parse.
TEST (SafeXmlParse, RefusesWhatWouldHangTheParserAndParsesTheRest)
{
    struct Case
    {
        juce::String text;
        bool parses;
    };
    const auto siblings = "<a>" + juce::String::repeatedString ("<v k=\"1\"/><w></w>", 2000) + "</a>";
    const Case cases[] {
        { "<a><?x?>b", false },
        { "<a><?x?>b</a>", false },
        { "<?xml version=\"1.0\"?><a><?pi?> text</a>", false },
        { "<?xml version=\"1.0\"", false },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<a><b c=\"1\"/></a>\n", true },
        { "  <a>text</a>", true },
        { "<a><!--note-->b</a>", true },
        { "not xml", false },
        { nested (50000), false },
        { nested (maxXmlDepth), true },
        { nested (maxXmlDepth + 1), false },
        { nested (maxXmlDepth - 1, "<b x=\"/>\" y='>'>t</b>"), true },
        { nested (maxXmlDepth, "<b x=\"/>\"/>"), true },
        { nested (maxXmlDepth, "<b x=\"/>\">t</b>"), false },
        { siblings, true },
        { "<a>" + juce::String::repeatedString (" ", maxXmlChars) + "</a>", false },
        // Each of these lets the parser see elements where the nesting check
        // sees none, so it is refused whatever it holds.
        { "<a x=\"<b>\"/>", false },
        { "<a !\"<b><b>\"/>", false },
        { "<a <!-- c -->/>", false },
        { "<!DOCTYPE a [<!ENTITY e \"<b>\">]><a>&e;</a>", false },
        { "<a><![CDATA[<b>]]></a>", false },
        { "<a x=\"&#x22\"><b>\"/>", false },
        { "<a>&e;</a>", false },
        { "<a x=\"&lt;&amp;&quot;&apos;&gt;&#10;&#x1F600;\">&lt;b&gt;</a>", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseXmlSafely (c.text) != nullptr, c.parses) << c.text.substring (0, 80);
}

TEST (SafeXmlParse, ASettingsFileThatWouldHangReadsAsAnEmptyStore)
{
    const test::TempFolder temp;
    const auto file = temp.folder.getChildFile ("Settings.xml");
    ASSERT_TRUE (file.replaceWithText ("<TalvoraSettings><Value key=\"Tuning Table\" value=\"3\"/><?x?>b"));
    EXPECT_FALSE (SettingsStore (file).hasValue ("Tuning Table"));

    const auto deep = "<TalvoraSettings><Value key=\"Tuning Table\" value=\"3\"/>" + nested (50000) + "</TalvoraSettings>";
    ASSERT_TRUE (file.replaceWithText (deep));
    const SettingsStore deepStore (file);
    EXPECT_TRUE (deepStore.isCorrupt());
    EXPECT_FALSE (deepStore.hasValue ("Tuning Table"));
    EXPECT_EQ (file.loadFileAsString(), deep) << "the file is left as it was";

    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?>\n<TalvoraSettings><Value key=\"Tuning Table\" value=\"3\"/></TalvoraSettings>"));
    EXPECT_EQ (SettingsStore (file).getValue ("Tuning Table"), "3");
}
