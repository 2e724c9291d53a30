// The Windows layer's text helpers: UTF-16 to UTF-8 and splitting.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/WinText.hpp"

namespace libkxsensor::pal {
namespace {

struct ConversionCase {
    std::u16string wide;
    std::string utf8;
};

class WcharToUtf8 : public testing::TestWithParam<ConversionCase> {};

// The text is passed as a bare pointer, so its end is found by the terminating null and a case
// cannot hold a null inside its text.
TEST_P(WcharToUtf8, Converts) { EXPECT_EQ(wcharToUtf8(GetParam().wide.c_str()), GetParam().utf8); }

// U+20AC takes three bytes, and the surrogate pair of U+1F600 has to become one four-byte
// sequence, not two of three bytes. The expected text with the letter b is split into two literals
// because b is a hex digit and would otherwise be read as part of the \xbd escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, WcharToUtf8,
    testing::Values(ConversionCase{u"", ""},
                    ConversionCase{u"\\\\?\\usb#vid_3a7e&pid_0636", "\\\\?\\usb#vid_3a7e&pid_0636"},
                    ConversionCase{u"caf\u00e9", "caf\xc3\xa9"}, ConversionCase{u"\u20ac", "\xe2\x82\xac"},
                    ConversionCase{u"\U0001F600", "\xf0\x9f\x98\x80"},
                    // unpaired surrogates become U+FFFD, as the system converts without flags
                    ConversionCase{std::u16string{u'a', char16_t(0xD800), u'b'},
                                   "a\xef\xbf\xbd"
                                   "b"},
                    ConversionCase{std::u16string{char16_t(0xDC00)}, "\xef\xbf\xbd"}));

// An empty text converts to an empty text, but a null pointer makes the system call fail; 87 is
// ERROR_INVALID_PARAMETER, put into the message as a decimal number.
TEST(WcharToUtf8, RaisesWithTheLastErrorWhenNothingConverts) {
    try {
        wcharToUtf8(nullptr);
        FAIL() << "nothing raised";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "WideCharToMultiByte(...) returned 0 and GetLastError() is 87");
    }
}

struct SplitCase {
    std::string text;
    std::vector<std::string> pieces;
};

class SplitString : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitString, KeepsEmptyPieces) { EXPECT_EQ(splitString(GetParam().text, '#'), GetParam().pieces); }

// A text with n separators gives n + 1 pieces: "a##b" has two and gives three, "#" gives two empty
// ones, and the empty text gives one empty piece rather than none. The ampersand does not split.
INSTANTIATE_TEST_SUITE_P(Texts, SplitString,
                         testing::Values(SplitCase{"", {""}}, SplitCase{"a", {"a"}}, SplitCase{"a#b", {"a", "b"}},
                                         SplitCase{"a##b", {"a", "", "b"}}, SplitCase{"a#", {"a", ""}},
                                         SplitCase{"#a", {"", "a"}}, SplitCase{"#", {"", ""}},
                                         SplitCase{"usb#vid&pid#x", {"usb", "vid&pid", "x"}}));

}  // namespace
}  // namespace libkxsensor::pal
