// Path helpers: UTF-8 and wide text, the working directory, file checks and absolute paths.
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "common/PathUtils.hpp"
#include "kxtest/TestDirectory.hpp"

namespace libkxsensor {
namespace {

// One wide character per code point requires a 32-bit wchar_t, as on Linux. The bytes F0 9F 98 80
// carry the bits 0, 0x1F, 0x18 and 0, which combine to 0x1F600.
TEST(Utf8ToWide, DecodesEachCodePointIntoOneWideCharacter) {
    EXPECT_EQ(utf8ToWide("\xC3\xA4"), std::wstring(1, L'\u00E4'));
    // The literal is split because 'b' is a hex digit and would otherwise be read as part of the
    // escape \xAC.
    EXPECT_EQ(utf8ToWide("a\xE2\x82\xAC"
                         "b"),
              (std::wstring{L'a', L'\u20AC', L'b'}));
    EXPECT_EQ(utf8ToWide("\xF0\x9F\x98\x80"), std::wstring(1, static_cast<wchar_t>(0x1F600)));
    EXPECT_EQ(utf8ToWide(""), L"");
}

// A sequence that begins correctly and then breaks off counts as one error: E2 82 before 'x' gives
// a single replacement, and 'x' is kept. Bytes that cannot form a valid beginning are replaced one
// by one, so F4 90 80 80 gives four. Decoding resumes at the byte that broke the sequence, which
// is how C3 C3 A4 still yields U+00E4.
TEST(Utf8ToWide, ReplacesEachMalformedSequence) {
    const wchar_t bad = 0xFFFD;
    struct Case {
        std::string text;
        std::wstring wide;
    };
    const Case cases[] = {
        {"\x80", {bad}},  // stray continuation byte
        {"a\xFF"
         "b",
         {L'a', bad, L'b'}},  // byte never used in UTF-8
        {"\xC3", {bad}},      // truncated at the end
        {"\xE2\x82"
         "x",
         {bad, L'x'}},                               // truncated: one replacement, then the breaking byte
        {"\xC0\xAF", {bad, bad}},                    // overlong form
        {"\xED\xA0\x80", {bad, bad, bad}},           // encoded surrogate
        {"\xF4\x90\x80\x80", {bad, bad, bad, bad}},  // past U+10FFFF
        {"\xC3\xC3\xA4", {bad, L'\u00E4'}},
    };
    for (const Case& c : cases) {
        // PrintToString escapes the invalid bytes, so the trace stays readable.
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(utf8ToWide(c.text), c.wide);
    }
}

// Surrogates and values beyond U+10FFFF have no UTF-8 form and become EF BF BD, the encoding of
// U+FFFD. The mixed text at the end makes the round trip with sequences of one to four bytes.
TEST(WideToUtf8, EncodesAndReplacesWhatUtf8CannotHold) {
    EXPECT_EQ(wideToUtf8(std::wstring(1, L'\u00E4')), "\xC3\xA4");
    EXPECT_EQ(wideToUtf8(std::wstring(1, static_cast<wchar_t>(0x1F600))), "\xF0\x9F\x98\x80");
    EXPECT_EQ(wideToUtf8(L""), "");
    EXPECT_EQ(wideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(wideToUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
    EXPECT_EQ(wideToUtf8(std::wstring(1, static_cast<wchar_t>(-1))), "\xEF\xBF\xBD");
    const std::string mixed = "Log/\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80.xml";
    EXPECT_EQ(wideToUtf8(utf8ToWide(mixed)), mixed);
}

TEST(CurrentDirectory, IsTheWholeWorkingDirectory) {
    EXPECT_EQ(currentDirectory(), std::filesystem::current_path().string());
    // Longer than the 255 characters a fixed buffer would hold.
    std::filesystem::path deep = std::filesystem::current_path();
    // Six names of 60 characters, each with a separator, add 366 characters, while each single
    // name stays within the usual limit of 255.
    for (int i = 0; i < 6; ++i) {
        deep /= std::string(60, static_cast<char>('a' + i));
    }
    std::filesystem::create_directories(deep);
    std::filesystem::current_path(deep);
    EXPECT_EQ(currentDirectory(), deep.string());
    // fullPath must cope with the long working directory too, not just currentDirectory.
    EXPECT_EQ(fullPath("x.xml"), deep.string() + "/x.xml");
}

TEST(FileExists, IsTrueOnlyForSomethingThatIsNotADirectory) {
    const std::filesystem::path file = kxtest::writeFile("present.xml", "<a/>");
    const std::filesystem::path hidden = kxtest::writeFile(".hidden", "");
    // The file is made read-only because the check asks whether it exists, not whether it can be
    // written.
    chmod(file.c_str(), 0444);
    std::filesystem::create_directory("folder");
    EXPECT_TRUE(fileExists(file.string()));
    EXPECT_TRUE(fileExists(std::string("present.xml")));
    EXPECT_TRUE(fileExists(hidden.string()));
    // A device is not a regular file but still counts; among things that exist, only directories
    // are refused.
    EXPECT_TRUE(fileExists(std::string("/dev/null")));
    EXPECT_FALSE(fileExists(std::string("")));
    EXPECT_FALSE(fileExists(std::string("folder")));
    EXPECT_FALSE(fileExists(std::string("missing.xml")));
    // Here a regular file stands where a directory would have to be, so the lookup fails and the
    // answer is false.
    EXPECT_FALSE(fileExists(std::string("present.xml/below")));

    const std::filesystem::path umlaut = kxtest::writeFile("\xC3\xA4.xml", "");
    // The wide overload must reach the file whose name on disk is the UTF-8 form of the same text.
    EXPECT_TRUE(fileExists(std::wstring(L"\u00E4.xml")));
    EXPECT_TRUE(fileExists(utf8ToWide(umlaut.string())));
    EXPECT_FALSE(fileExists(std::wstring(L"")));
    EXPECT_FALSE(fileExists(std::wstring(L"folder")));
}

// The result is worked out from the text alone, so parts such as "/x/y" need not exist, and a
// symbolic link before ".." is not followed.
TEST(FullPath, ResolvesAgainstTheWorkingDirectoryLexically) {
    const std::string cwd = std::filesystem::current_path().string();
    const std::string parent = std::filesystem::current_path().parent_path().string();
    struct Case {
        std::string path;
        std::string full;
    };
    // An empty path stays empty instead of becoming the working directory. "a/../../b/" enters a,
    // leaves it, climbs to the parent and adds b, and its trailing slash is kept. "/x/y/.." and
    // "/x/y/." end without one, and ".." at the root stays at the root.
    const Case cases[] = {
        {"", ""},
        {"name.xml", cwd + "/name.xml"},
        {"./a/./b", cwd + "/a/b"},
        {"../name.xml", parent + "/name.xml"},
        {cwd + "/../Data/name.xml", parent + "/Data/name.xml"},
        {"a/../../b/", parent + "/b/"},
        {"a//b", cwd + "/a/b"},
        {"/x/y/..", "/x"},
        {"/..", "/"},
        {"/", "/"},
        {"/x/y/.", "/x/y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("path '" + c.path + "'");
        EXPECT_EQ(fullPath(c.path), c.full);
    }
}

}  // namespace
}  // namespace libkxsensor
