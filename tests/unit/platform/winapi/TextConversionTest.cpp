// The stand-in's UTF-8 and UTF-16 conversions.
#include <string>

#include <gtest/gtest.h>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/base/LastError.hpp"
#include "platform/winapi/base/StringApi.hpp"

namespace winapi {
namespace {

// Checks the conversions between UTF-8 and UTF-16 through the Windows calls and the toUtf16
// helper. A zero output size asks for the length needed, and a result of 0 means failure, with the
// reason in GetLastError. An input length of -1 takes in the terminator, while an explicit length
// converts just that many units.
TEST(TextConversion, ReportsTheSizeThenConvertsWhenItFits) {
    const std::string text = "caf\xc3\xa9";
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text.data(), -1, nullptr, 0), 5);  // four units and the zero
    WCHAR wide[5];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text.data(), -1, wide, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text.data(), -1, wide, 5), 5);
    EXPECT_EQ(std::u16string(wide), u"caf\u00e9");

    char narrow[6];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, 4, nullptr, 0, nullptr, nullptr), 5);  // no zero without -1
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, 4, narrow, 4, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, 4, narrow, 5, nullptr, nullptr), 5);
    EXPECT_EQ(std::string(narrow, 5), text);
}

TEST(TextConversion, InvalidTextIsReplacedUnlessRefused) {
    const std::string invalid =
        "a\xff"
        "b\xc0\xaf";  // a stray byte, an overlong slash
    // One replacement for each bad byte: 0xFF gives one, and the overlong pair 0xC0 0xAF gives two
    // rather than a slash.
    EXPECT_EQ(toUtf16(invalid), u"a\ufffdb\ufffd\ufffd");
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, invalid.data(), -1, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    // Half of a surrogate pair, which has no UTF-8 form.
    const WCHAR lone[] = {0xD800, 0};
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, -1, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

TEST(TextConversion, RefusesWhatItDoesNotServe) {
    WCHAR wide[4];
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", -1, wide, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // An explicit length of zero is an error, not an empty conversion.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a", 0, wide, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0x4, "a", -1, wide, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    BOOL usedDefault = FALSE;
    // UTF-8 can encode every character, so a default character and its flag are refused.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", -1, nullptr, 0, "?", &usedDefault), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace winapi
