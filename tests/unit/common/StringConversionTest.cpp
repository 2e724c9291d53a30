// Text trimming, splitting and the conversions into numbers, lists and matrices.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/StringConversion.hpp"

namespace libkxsensor {
namespace {

using testing::ElementsAre;
using Strings = std::vector<std::string>;

// A tab or newline is kept and also shields what lies behind it: "a\n " loses only the final
// space. Text made of nothing but spaces becomes empty.
TEST(Trim, RemovesOnlySpaces) {
    EXPECT_EQ(trim("  a b  "), "a b");
    EXPECT_EQ(trim("\ta "), "\ta");
    EXPECT_EQ(trim("a\n "), "a\n");
    EXPECT_EQ(trim("   "), "");
    EXPECT_EQ(trim(""), "");
    EXPECT_EQ(trim("x"), "x");
}

// The characters @, [, ` and { sit directly outside the ranges A-Z and a-z, so a bound that is off
// by one would change them. The bytes C4 and D6 are letters in some 8-bit encodings and must pass
// through whatever the locale.
TEST(ToLowerAscii, LowersAsciiLettersAndKeepsEveryOtherByte) {
    EXPECT_EQ(toLowerAscii("\\\\?\\USB#VID_3A7E&PID_0636"), "\\\\?\\usb#vid_3a7e&pid_0636");
    EXPECT_EQ(toLowerAscii("aZ09@[`{"), "az09@[`{");
    EXPECT_EQ(toLowerAscii("\xC4\xD6X"), "\xC4\xD6x");
    EXPECT_EQ(toLowerAscii(""), "");
}

// In the string overload each character is a delimiter by itself, so ".-" cuts at either one. Runs
// of delimiters and those at the ends leave nothing behind, and an empty set returns the whole
// text as one piece.
TEST(Split, DelimiterSetNeverYieldsEmptyPieces) {
    EXPECT_THAT(split("a..b.", std::string(".")), ElementsAre("a", "b"));
    EXPECT_THAT(split(".Log..LogLevel.", std::string(".")), ElementsAre("Log", "LogLevel"));
    EXPECT_THAT(split("a-b.c", std::string(".-")), ElementsAre("a", "b", "c"));
    EXPECT_THAT(split("...", std::string(".")), ElementsAre());
    EXPECT_THAT(split("", std::string(".")), ElementsAre());
    EXPECT_THAT(split("a.b", std::string("")), ElementsAre("a.b"));
}

// In the character overload a delimiter closes a piece, even an empty one, and text after the last
// delimiter counts only if there is some. So "," gives one empty piece, ",a" gives two and an
// empty text gives none.
TEST(Split, OneDelimiterKeepsEmptyPiecesButNoneAfterTheLast) {
    EXPECT_THAT(split("a,,b,", ','), ElementsAre("a", "", "b"));
    EXPECT_THAT(split("a,", ','), ElementsAre("a"));
    EXPECT_THAT(split(",", ','), ElementsAre(""));
    EXPECT_THAT(split(",a", ','), ElementsAre("", "a"));
    EXPECT_THAT(split("abc", ','), ElementsAre("abc"));
    EXPECT_THAT(split("", ','), ElementsAre());
    EXPECT_THAT(split("usb#vid_3a7e&pid_0632#x", '#'), ElementsAre("usb", "vid_3a7e&pid_0632", "x"));
}

struct BoolCase {
    const char* text;
    std::optional<bool> converted;  // empty: not converted
};

// Words match in either case as a prefix after leading whitespace, so "truex" and "\ttrue"
// convert. A digit has to be the whole text once spaces are removed, which is why " 0 " converts
// while "\t1" and "01" do not.
TEST(ToBool, AcceptsWordsAtTheStartAndALoneDigit) {
    const BoolCase cases[] = {
        {"True", true}, {"FALSE", false}, {"  true", true},     {"\ttrue", true}, {"truex", true},
        {"1", true},    {" 0 ", false},   {"falsehood", false}, {"yes", {}},      {"tru", {}},
        {"01", {}},     {"2", {}},        {"\t1", {}},          {"", {}},         {" ", {}},
        {"1 1", {}},    {"x true", {}},
    };
    for (const BoolCase& c : cases) {
        SCOPED_TRACE(std::string("text '") + c.text + "'");
        // Both presets are needed: with one alone, a failed conversion that wrote that same value
        // would go unnoticed.
        for (const bool preset : {false, true}) {
            bool value = preset;
            EXPECT_EQ(toBool(c.text, value), c.converted.has_value());
            EXPECT_EQ(value, c.converted.value_or(preset));
        }
    }
}

struct IntCase {
    std::string text;
    bool converted;
    int32_t value;  // what the output holds afterwards; 77 is the preset
};

// A false result does not mean an untouched output: "042" fails but leaves 42. Success goes with a
// number that renders in as many characters as the trimmed text. Ten nines saturate to 2147483647,
// also ten characters, and convert; eleven nines saturate to the same value and fail. Blank text
// and a lone character that is no digit leave the preset.
TEST(ToInt, ConvertsCleanIntegersAndLeavesTheDesignedValueOtherwise) {
    const int32_t max = std::numeric_limits<int32_t>::max();
    const int32_t min = std::numeric_limits<int32_t>::min();
    const IntCase cases[] = {
        {"42", true, 42},
        {" -7 ", true, -7},
        {"0", true, 0},
        {"  5  ", true, 5},
        {"-2147483648", true, min},
        {"2147483647", true, max},
        {"9999999999", true, max},  // saturates and renders with as many characters
        {"-9999999999", true, min},
        {"99999999999", false, max},  // eleven nines
        {"-99999999999", false, min},
        {"2147483648", true, max},
        {"042", false, 42},
        {"+1", false, 1},
        {"4x", false, 4},
        {"1 2", false, 1},
        {"-0", false, 0},
        {"00", false, 0},
        {"ab", false, 0},
        {"\t12", false, 12},
        {"12\t", false, 12},
        {"x", false, 77},
        {"-", false, 77},
        {" ", false, 77},
        {"", false, 77},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE("text '" + c.text + "'");
        int32_t value = 77;
        EXPECT_EQ(toInt(c.text, value), c.converted);
        EXPECT_EQ(value, c.value);
    }
}

struct DoubleCase {
    std::string text;
    bool converted;
    double value;  // 77 is the preset
};

// Leading whitespace of other kinds is accepted, but a trailing tab is not. Text of spaces
// converts to 0, while an empty text fails and leaves the preset. As with integers, a failed
// conversion can still store the part it read, such as 1 from "1,5".
TEST(ToDouble, NeedsNothingButSpacesAfterTheNumber) {
    const DoubleCase cases[] = {
        {"1.5", true, 1.5},    {" 1e3  ", true, 1000}, {"0x10", true, 16},   {"-2.25", true, -2.25},
        {"\n3", true, 3},      {"   ", true, 0},       {"1.5x", false, 1.5}, {"abc", false, 0},
        {"1.5\t", false, 1.5}, {"1,5", false, 1},      {"", false, 77},
    };
    for (const DoubleCase& c : cases) {
        SCOPED_TRACE("text '" + c.text + "'");
        double value = 77;
        EXPECT_EQ(toDouble(c.text, value), c.converted);
        EXPECT_EQ(value, c.value);
        // The same table serves toFloat, since each of its values is exact in a float and the cast
        // loses nothing.
        float narrow = 77;
        EXPECT_EQ(toFloat(c.text, narrow), c.converted);
        EXPECT_EQ(narrow, static_cast<float>(c.value));
    }
}

// NaN compares unequal even to itself, so it has to be tested with isnan.
TEST(ToDouble, AcceptsInfinityAndNan) {
    double value = 0;
    EXPECT_TRUE(toDouble("inf", value));
    EXPECT_TRUE(std::isinf(value));
    EXPECT_TRUE(toDouble(" NaN ", value));
    EXPECT_TRUE(std::isnan(value));
}

// A value beyond the float range still counts as converted: 1e300 becomes infinity and the result
// is true.
TEST(ToFloat, NarrowsToTheNearestFloat) {
    float value = 0;
    EXPECT_TRUE(toFloat("0.1", value));
    EXPECT_EQ(value, 0.1f);
    EXPECT_TRUE(toFloat("1e300", value));
    EXPECT_TRUE(std::isinf(value));
}

// Two kinds of failure differ in what they leave. Without an opening bracket before a closing one,
// or with nothing between them, the list is untouched and keeps its 9. Once there are pieces, a
// single bad one empties the list, including what it held before the call. A trailing comma adds
// no piece.
TEST(ToIntArray, AppendsAllValuesOrEmptiesTheList) {
    struct Case {
        const char* text;
        bool converted;
        std::vector<int32_t> after;  // the list held 9 before
    };
    const Case cases[] = {
        {"[1, 2,3]", true, {9, 1, 2, 3}},
        {"[1,2,]", true, {9, 1, 2}},
        {"x[ 4 ]y", true, {9, 4}},
        {"[1,[2],3]", false, {}},  // first '[' and last ']' hold "1,[2],3"
        {"[1,,2]", false, {}},
        {"[1,x]", false, {}},
        {"[ ]", false, {}},
        {"[]", false, {9}},
        {"]1,2[", false, {9}},
        {"1,2", false, {9}},
        {"[1,2", false, {9}},
        {"", false, {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text '") + c.text + "'");
        // A fresh list for each case, so that the 9 shows whether old content survived.
        std::vector<int32_t> values{9};
        EXPECT_EQ(toIntArray(c.text, values), c.converted);
        EXPECT_EQ(values, c.after);
    }
}

TEST(ToDoubleArray, TakesABlankPieceAsZero) {
    std::vector<double> doubles;
    EXPECT_TRUE(toDoubleArray("[ ]", doubles));
    EXPECT_THAT(doubles, ElementsAre(0.0));
    std::vector<float> floats{1.0f};
    EXPECT_TRUE(toFloatArray("[0.5, 1e1]", floats));
    EXPECT_THAT(floats, ElementsAre(1.0f, 0.5f, 10.0f));
    EXPECT_FALSE(toFloatArray("[0.5,1.5x]", floats));
    EXPECT_TRUE(floats.empty());
}

// Strings need no conversion, so spaces and empty pieces stay as they are, and only missing
// brackets or empty content make the call fail. Such a failure leaves the list alone.
TEST(ToStringArray, KeepsPiecesUnchanged) {
    Strings values{"old"};
    EXPECT_TRUE(toStringArray("[a, b]", values));
    EXPECT_THAT(values, ElementsAre("old", "a", " b"));
    values.clear();
    EXPECT_TRUE(toStringArray("[,x,]", values));
    EXPECT_THAT(values, ElementsAre("", "x"));
    EXPECT_FALSE(toStringArray("[]", values));
    EXPECT_FALSE(toStringArray("a, b", values));
    EXPECT_THAT(values, ElementsAre("", "x"));
}

// The number of pieces must equal rows times columns before anything is converted: 4 x 2 needs 8,
// so six values add no row. A row is appended only once all its elements convert, so "[1,2,x,4]"
// as 2 x 2 keeps {1, 2} and drops the second row. Unlike the lists, a failure never removes rows
// that were there before.
TEST(ToIntMatrix, CutsRowsAndKeepsThoseCompletedBeforeAFailure) {
    using Matrix = std::vector<std::vector<int32_t>>;
    struct Case {
        const char* text;
        int32_t rows;
        int32_t cols;
        bool converted;
        Matrix after;  // the output held the row {0} before
    };
    const Case cases[] = {
        {"[1,2,3,4,5,6]", 2, 3, true, {{0}, {1, 2, 3}, {4, 5, 6}}},
        {"[1,2,3,4,5,6]", 3, 2, true, {{0}, {1, 2}, {3, 4}, {5, 6}}},
        {"[1,2,3,4,5,6]", 4, 2, false, {{0}}},
        {"[1,2,x,4]", 2, 2, false, {{0}, {1, 2}}},
        {"[1,x,3,4]", 2, 2, false, {{0}}},
        {"[1,2,3,4]", 2, 0, false, {{0}}},
        {"[7]", -1, -1, false, {{0}}},        // no negative sizes, whatever their product
        {"[7]", 641, 6700417, false, {{0}}},  // the product wraps to 1 in 32 bits
        {"[1,2]", 1, 2, true, {{0}, {1, 2}}},
        {"[]", 0, 0, false, {{0}}},
        {"1,2", 1, 2, false, {{0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text '") + c.text + "' " + std::to_string(c.rows) + "x" + std::to_string(c.cols));
        Matrix matrix{{0}};
        EXPECT_EQ(toIntMatrix(c.text, c.rows, c.cols, matrix), c.converted);
        EXPECT_EQ(matrix, c.after);
    }
}

// The failure comes at the last element, so the first row has already been appended and stays.
TEST(ToDoubleMatrix, ConvertsEachElementAsADouble) {
    std::vector<std::vector<double>> doubles;
    EXPECT_TRUE(toDoubleMatrix("[0.5, 1e1, 0x10, 2]", 2, 2, doubles));
    EXPECT_EQ(doubles, (std::vector<std::vector<double>>{{0.5, 10}, {16, 2}}));
    std::vector<std::vector<float>> floats;
    EXPECT_FALSE(toFloatMatrix("[1,2,3,a]", 2, 2, floats));
    EXPECT_EQ(floats, (std::vector<std::vector<float>>{{1, 2}}));
}

}  // namespace
}  // namespace libkxsensor
