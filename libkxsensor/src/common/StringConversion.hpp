#pragma once

// Text cutting and the conversions of configuration text into values.

#include <cstdint>
#include <string>
#include <vector>

// Text cutting and the conversions of configuration text into values. Bad text is reported
// through the result, never thrown; what an output holds after a failure is part of the contract
// (the configuration store hands its caller's output straight through).
namespace libkxsensor {

// Removes leading and trailing spaces (0x20 only; tabs and line ends are kept).
std::string trim(const std::string& text);

// The text with ASCII letters lower-cased; every other byte is kept, whatever the locale.
std::string toLowerAscii(std::string text);

// Maximal runs of characters outside the delimiter set; never yields an empty piece.
std::vector<std::string> split(const std::string& text, const std::string& delimiters);

// Every delimiter ends a piece ("a,,b" gives "a", "", "b"); a final delimiter starts no new piece.
std::vector<std::string> split(const std::string& text, char delimiter);

// "true"/"false" at the start of the text in any case (after white space), or a lone "0"/"1"
// between spaces. The value is untouched on failure.
bool toBool(const std::string& text, bool& value);

// A clean decimal integer between spaces; out-of-range numbers saturate. On failure the value
// holds the leading number of a text longer than one character, and is untouched otherwise.
bool toInt(const std::string& text, int32_t& value);

// The longest number prefix (decimal, hexadecimal, infinity, NaN) followed by nothing but spaces.
// On failure the value holds that prefix's number (0 when none) unless the text was empty.
bool toFloat(const std::string& text, float& value);
bool toDouble(const std::string& text, double& value);

// "[a,b,...]": values are appended to the list; a value that does not convert empties it.
bool toIntArray(const std::string& text, std::vector<int32_t>& values);
bool toFloatArray(const std::string& text, std::vector<float>& values);
bool toDoubleArray(const std::string& text, std::vector<double>& values);
// Appends every piece between the brackets unchanged; true when the brackets were found.
bool toStringArray(const std::string& text, std::vector<std::string>& values);

// "[a,b,...]" holding exactly rows x cols values, appended as rows of cols values. A value that
// does not convert ends the parse: the rows completed before it stay.
bool toIntMatrix(const std::string& text, int32_t rows, int32_t cols, std::vector<std::vector<int32_t>>& matrix);
bool toFloatMatrix(const std::string& text, int32_t rows, int32_t cols, std::vector<std::vector<float>>& matrix);
bool toDoubleMatrix(const std::string& text, int32_t rows, int32_t cols, std::vector<std::vector<double>>& matrix);

}  // namespace libkxsensor
