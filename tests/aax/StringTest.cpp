#include "aax/AAX_CString.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>

namespace
{
// Null passed to the constructor, to Set or to AssignText leaves an empty string, so Get never
// hands back a null pointer.
TEST (AaxString, NullTextsReadAsEmpty)
{
    const AAX_CString fromNull (nullptr);
    EXPECT_EQ (0u, fromNull.Length());
    EXPECT_STREQ ("", fromNull.Get());
    EXPECT_EQ (4294967294u, fromNull.MaxLength());

    AAX_CString text ("Master");
    text.Set (nullptr);
    EXPECT_STREQ ("", text.Get());
    text.Set ("Gain");
    EXPECT_STREQ ("", text.AssignText (nullptr).Get());
}

TEST (AaxString, CopiesAndAssignmentsKeepTheirOwnText)
{
    AAX_CString original ("abc");
    AAX_CString copy (original);
    const AAX_CString fromInterface (static_cast<const AAX_IString&> (original));
    original.Set ("xyz");
    EXPECT_STREQ ("abc", copy.Get());
    EXPECT_STREQ ("abc", fromInterface.Get());

    // Assigning a string to itself through an alias must keep the text rather than release it
    // before copying.
    auto& self = copy;
    copy = self;
    EXPECT_STREQ ("abc", copy.Get());

    copy.AssignString (original);
    EXPECT_STREQ ("xyz", copy.Get());

    // Setting a string to its own text must not read freed memory.
    copy.Set (copy.Get());
    EXPECT_STREQ ("xyz", copy.Get());
}

TEST (AaxString, Erase)
{
    struct Case { const char* text; uint32_t position, count; const char* expected; };
    // Positions at or past the end, 6 and 9 on a six-letter text, erase nothing. A count past the
    // end stops there, so 100 from position 3 leaves "abc".
    const Case cases[] = {
        { "abcdef", 3, 100, "abc" },
        { "abcdef", 2, 1, "abdef" },
        { "abcdef", 0, 6, "" },
        { "abcdef", 6, 1, "abcdef" },
        { "abcdef", 9, 1, "abcdef" },
    };
    for (const auto& c : cases)
    {
        AAX_CString text (c.text);
        text.Erase (c.position, c.count);
        EXPECT_STREQ (c.expected, text.Get()) << c.text << " at " << c.position << " count " << c.count;
    }
}

TEST (AaxString, CopyPrefix)
{
    struct Case { const char* text; uint32_t count; const char* expected; };
    // A count past the length copies the whole text, and a zero count or an empty source gives an
    // empty target. The target's old "old" is replaced, never appended to.
    const Case cases[] = { { "Master", 3, "Mas" }, { "Byp", 10, "Byp" }, { "Byp", 0, "" }, { "", 2, "" } };
    for (const auto& c : cases)
    {
        AAX_CString target ("old");
        AAX_CString (c.text).CopyPrefix (c.count, target);
        EXPECT_STREQ (c.expected, target.Get()) << c.text << " count " << c.count;
    }
}

/** The number cases, run under each locale the tests set up. */
void expectNumbersIgnoreTheLocale()
{
    struct Append { const char* start; double value; const char* expected; };
    // Output has three decimals with rounding, so 12.3456 becomes "12.346". Large values print
    // every integer digit, -1e-9 keeps its sign as "-0.000", and an existing start such as "x" is
    // kept in front.
    const Append appends[] = {
        { "", 0.5, "0.500" },
        { "", 12.0, "12.000" },
        { "", -0.25, "-0.250" },
        { "x", 1.0, "x1.000" },
        { "", 12.3456, "12.346" },
        { "", 1234567.0, "1234567.000" },
        { "", 1e20, "100000000000000000000.000" },
        { "", -1e-9, "-0.000" },
    };
    for (const auto& a : appends)
    {
        AAX_CString text (a.start);
        text.AppendNumber (a.value);
        EXPECT_STREQ (a.expected, text.Get()) << a.value;
    }

    // 0.0005 has no exact binary value, so its last decimal may round either way; only the length
    // and the "0.00" prefix are pinned.
    AAX_CString tiny;
    tiny.AppendNumber (0.0005);
    EXPECT_EQ (5u, tiny.Length());
    EXPECT_EQ (0, std::string (tiny.Get()).rfind ("0.00", 0)) << tiny.Get();

    struct Read { const char* text; bool ok; double value; };
    // A read succeeds when a number starts the text after blanks, whatever follows it, so "0,5"
    // reads its leading 0 because the parser stops at the comma. No digits, a bare sign or an
    // overflowing "1e999" fail.
    const Read reads[] = {
        { "1.5 dB", true, 1.5 },
        { "  -2.5e1x", true, -25.0 },
        { "0,5", true, 0.0 },
        { "dB", false, 0.0 },
        { "", false, 0.0 },
        { "1e999", false, 0.0 },
        { "-", false, 0.0 },
    };
    for (const auto& r : reads)
    {
        // Starting at 99 shows that a failed read still writes 0 rather than leaving the output
        // alone.
        double value = 99.0;
        EXPECT_EQ (r.ok, AAX_CString (r.text).ToDouble (&value)) << '"' << r.text << '"';
        EXPECT_EQ (r.value, value) << '"' << r.text << '"';
    }
}

TEST (AaxString, NumbersInTheClassicLocale)
{
    expectNumbersIgnoreTheLocale();
}

/** A C library locale whose decimal point is a comma, built with localedef
    into a temporary LOCPATH, and a C++ global locale with a comma numpunct. */
class DecimalCommaLocale : public ::testing::Test
{
protected:
    struct CommaPunctuation : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
    };

    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("aax-locale-" + std::to_string (::getpid()));
        std::filesystem::create_directories (folder);
        // The source defines only the numeric category, so localedef needs -c to write the locale
        // despite the missing ones.
        std::ofstream (folder / "comma.src") << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n";
        const std::string command = "localedef -c -i " + (folder / "comma.src").string() + " -f UTF-8 "
                                    + (folder / "comma.UTF-8").string() + " >/dev/null 2>&1";
        [[maybe_unused]] const int ignored = std::system (command.c_str()); // warns about the categories it lacks

        // Copied into a string because the text setlocale returns may be overwritten by the next
        // setlocale call.
        previousCLocale = std::setlocale (LC_NUMERIC, nullptr);
        ::setenv ("LOCPATH", folder.c_str(), 1);
        ASSERT_NE (nullptr, std::setlocale (LC_NUMERIC, "comma.UTF-8")) << "localedef made no comma locale";
        previousGlobal = std::locale::global (std::locale (std::locale::classic(), new CommaPunctuation));

        // Formatting 0.5 through printf proves the C locale really switched, so a pass of the
        // shared cases under this fixture means something.
        char probe[16];
        std::snprintf (probe, sizeof (probe), "%.3f", 0.5);
        ASSERT_STREQ ("0,500", probe) << "the comma locale is not in force";
    }

    void TearDown() override
    {
        // Both locales are restored before the folder is removed, so later tests see the classic
        // point again.
        std::locale::global (previousGlobal);
        std::setlocale (LC_NUMERIC, previousCLocale.c_str());
        ::unsetenv ("LOCPATH");
        std::filesystem::remove_all (folder);
    }

    std::filesystem::path folder;
    std::string previousCLocale;
    std::locale previousGlobal;
};

TEST_F (DecimalCommaLocale, NumbersStillUseAPoint)
{
    expectNumbersIgnoreTheLocale();
}
}
