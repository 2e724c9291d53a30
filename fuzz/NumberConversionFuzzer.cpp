// Numbers, lists and matrices from configuration text. The first byte picks the matrix shape
// (rows in its high nibble, columns in its low one); the rest is the text.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/StringConversion.hpp"

using namespace libkxsensor;

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

template <typename T>
void checkShape(bool converted, const std::vector<std::vector<T>>& matrix, int32_t rows, int32_t cols) {
    if (converted) {
        check(matrix.size() == static_cast<size_t>(rows));
        for (const std::vector<T>& row : matrix) {
            check(row.size() == static_cast<size_t>(cols));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const int32_t rows = (data[0] >> 4) & 0x7;
    const int32_t cols = data[0] & 0x7;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    bool flag = false;
    toBool(text, flag);
    int32_t number = 0;
    if (toInt(text, number)) {
        // A clean integer reads back as itself, unless it saturated.
        const bool saturated =
            number == std::numeric_limits<int32_t>::max() || number == std::numeric_limits<int32_t>::min();
        check(saturated || std::to_string(number) == trim(text));
    }
    float single = 0;
    double real = 0;
    check(toFloat(text, single) == toDouble(text, real));

    std::vector<int32_t> ints;
    std::vector<float> floats;
    std::vector<double> doubles;
    std::vector<std::string> strings;
    if (!toIntArray(text, ints)) {
        check(ints.empty());
    }
    toFloatArray(text, floats);
    if (toDoubleArray(text, doubles)) {
        check(toStringArray(text, strings) && strings.size() == doubles.size());
    }

    std::vector<std::vector<int32_t>> intMatrix;
    std::vector<std::vector<float>> floatMatrix;
    std::vector<std::vector<double>> doubleMatrix;
    checkShape(toIntMatrix(text, rows, cols, intMatrix), intMatrix, rows, cols);
    checkShape(toFloatMatrix(text, rows, cols, floatMatrix), floatMatrix, rows, cols);
    checkShape(toDoubleMatrix(text, rows, cols, doubleMatrix), doubleMatrix, rows, cols);

    for (const std::string& piece : split(text, std::string(".#"))) {
        check(!piece.empty() && piece.find_first_of(".#") == std::string::npos);
    }
    // The one-delimiter pieces joined again give the text, less a final delimiter.
    std::string joined;
    const std::vector<std::string> pieces = split(text, ',');
    for (size_t i = 0; i < pieces.size(); ++i) {
        joined += (i == 0 ? "" : ",") + pieces[i];
    }
    check(joined == text || joined + "," == text);
    return 0;
}
