// Trimming, splitting and the conversions of configuration text into numbers, lists and matrices.
#include "common/StringConversion.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include <locale.h>

namespace libkxsensor {

namespace {

bool isCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// When from equals the text's length the search finds nothing, so a fully consumed text counts as
// clean.
bool onlySpaces(const std::string& text, size_t from) { return text.find_first_not_of(' ', from) == std::string::npos; }

// Decimal integer as atoi reads it (white space, optional sign, digits), saturated to 32 bits.
int32_t parseSaturated(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && isCSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // 2147483648, one past the largest int32_t, is the magnitude of the smallest one, so
    // -2147483648 is represented exactly.
    constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t magnitude = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        // Clamping at each digit keeps the product far inside 64 bits, however many digits follow.
        magnitude = std::min(magnitude * 10 + (text[i] - '0'), limit);
    }
    if (negative) {
        return static_cast<int32_t>(-magnitude);
    }
    return static_cast<int32_t>(std::min(magnitude, limit - 1));
}

// strtod in the "C" locale, whatever locale the application has set.
double parseDoublePrefix(const char* text, char** end) {
    // Created once on first use and kept for the life of the process. It makes 1.5 parse with a
    // point even if the application has chosen a decimal comma.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return cLocale != static_cast<locale_t>(nullptr) ? strtod_l(text, end, cLocale) : std::strtod(text, end);
}

// The pieces strictly between the first '[' and the last ']', cut on ','. False when the
// brackets are missing or nothing lies between them.
bool bracketedPieces(const std::string& text, std::vector<std::string>& pieces) {
    const size_t open = text.find('[');
    const size_t close = text.rfind(']');
    // The closing bracket must lie at least two places after the opening one: [5] has them at 0
    // and 2 and passes, while [] has them at 0 and 1 and fails.
    if (open == std::string::npos || close == std::string::npos || close < open + 2) {
        return false;
    }
    // Empty pieces survive this split, so [1,,2] gives three, and the number converters then
    // refuse the middle one.
    pieces = split(text.substr(open + 1, close - open - 1), ',');
    return true;
}

// Missing brackets leave the caller's list as it was, but a piece that fails to convert also
// removes the values that were there before the call.
template <typename T, typename Convert>
bool appendList(const std::string& text, std::vector<T>& values, Convert convert) {
    std::vector<std::string> pieces;
    if (!bracketedPieces(text, pieces)) {
        return false;
    }
    for (const std::string& piece : pieces) {
        T value{};
        if (!convert(piece, value)) {
            values.clear();
            return false;
        }
        values.push_back(value);
    }
    return true;
}

template <typename T, typename Convert>
bool appendMatrix(const std::string& text, int32_t rows, int32_t cols, std::vector<std::vector<T>>& matrix,
                  Convert convert) {
    std::vector<std::string> pieces;
    // The count is checked before anything is converted, so a wrong size leaves the matrix
    // untouched. The product is taken in 64 bits because 65536 x 65536 does not fit in 32.
    if (!bracketedPieces(text, pieces) || rows <= 0 || cols <= 0 ||
        int64_t{rows} * int64_t{cols} != static_cast<int64_t>(pieces.size())) {
        return false;
    }
    std::vector<T> row;
    for (const std::string& piece : pieces) {
        T value{};
        if (!convert(piece, value)) {
            return false;
        }
        row.push_back(value);
        if (row.size() == static_cast<size_t>(cols)) {
            matrix.push_back(std::move(row));
            // A moved-from vector has unspecified contents; clearing it makes it a valid empty row
            // again.
            row.clear();
        }
    }
    return true;
}

}  // namespace

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    // The text holds at least one character other than a space here, so the backward search always
    // finds one.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string toLowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::vector<std::string> split(const std::string& text, const std::string& delimiters) {
    std::vector<std::string> pieces;
    size_t start = text.find_first_not_of(delimiters);
    while (start != std::string::npos) {
        const size_t end = text.find_first_of(delimiters, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(delimiters, end);
    }
    return pieces;
}

std::vector<std::string> split(const std::string& text, char delimiter) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find(delimiter, start);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, end - start));
        // After a final delimiter start equals the size and the loop ends, so "a," gives one
        // piece.
        start = end + 1;
    }
    return pieces;
}

bool toBool(const std::string& text, bool& value) {
    if (text.empty()) {
        return false;
    }
    const std::string lower = toLowerAscii(text);
    size_t start = 0;
    while (start < lower.size() && isCSpace(lower[start])) {
        ++start;
    }
    // Only the first four characters are compared, so whatever follows the word is ignored. start
    // is at most the size, which keeps compare from throwing on text that is all white space.
    if (lower.compare(start, 4, "true") == 0) {
        value = true;
        return true;
    }
    if (lower.compare(start, 5, "false") == 0) {
        value = false;
        return true;
    }
    // trim removes spaces only, so a tab before 1 fails here although a tab before true is skipped
    // above.
    const std::string trimmed = trim(text);
    if (trimmed == "0" || trimmed == "1") {
        value = trimmed == "1";
        return true;
    }
    return false;
}

bool toInt(const std::string& text, int32_t& value) {
    const std::string trimmed = trim(text);
    if (trimmed.empty()) {
        return false;
    }
    // A single character needs its own test: a lone letter would parse as 0, which prints as one
    // character and would pass the length check below.
    if (trimmed.size() == 1) {
        if (!isDigit(trimmed[0])) {
            return false;
        }
        value = trimmed[0] - '0';
        return true;
    }
    value = parseSaturated(trimmed);
    // The number must print back at the length of the text. 12a parses as 12, two characters
    // against three, and fails; 007 prints as 7 and fails too; -5 passes.
    return std::to_string(value).size() == trimmed.size();
}

bool toDouble(const std::string& text, double& value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    value = parseDoublePrefix(text.c_str(), &end);
    // When no number is found end stays at the start, so abc fails with value 0. For 1.5x it stops
    // after three characters, and the x causes the failure with value 1.5.
    return onlySpaces(text, static_cast<size_t>(end - text.c_str()));
}

bool toFloat(const std::string& text, float& value) {
    if (text.empty()) {
        return false;
    }
    double parsed = 0;
    const bool converted = toDouble(text, parsed);
    value = static_cast<float>(parsed);
    return converted;
}

bool toIntArray(const std::string& text, std::vector<int32_t>& values) { return appendList(text, values, toInt); }

bool toFloatArray(const std::string& text, std::vector<float>& values) { return appendList(text, values, toFloat); }

bool toDoubleArray(const std::string& text, std::vector<double>& values) { return appendList(text, values, toDouble); }

// The converter accepts any piece and spaces are kept: [a, b] gives "a" and " b".
bool toStringArray(const std::string& text, std::vector<std::string>& values) {
    return appendList(text, values, [](const std::string& piece, std::string& v) {
        v = piece;
        return true;
    });
}

// Spaces around a number are accepted by toInt, so [1, 2, 3, 4] with rows 2 and cols 2 appends the
// rows 1 2 and 3 4.
bool toIntMatrix(const std::string& text, int32_t rows, int32_t cols, std::vector<std::vector<int32_t>>& matrix) {
    return appendMatrix(text, rows, cols, matrix, toInt);
}

bool toFloatMatrix(const std::string& text, int32_t rows, int32_t cols, std::vector<std::vector<float>>& matrix) {
    return appendMatrix(text, rows, cols, matrix, toFloat);
}

bool toDoubleMatrix(const std::string& text, int32_t rows, int32_t cols, std::vector<std::vector<double>>& matrix) {
    return appendMatrix(text, rows, cols, matrix, toDouble);
}

}  // namespace libkxsensor
