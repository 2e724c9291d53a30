// The reference encoder of run-length-coded depth frames.
#include "kxemu/DepthRleEncoder.hpp"

#include <algorithm>
#include <utility>

namespace kxemu {

// Keeps the low 14 bits of each pixel and splits every row into three parts: the high 8 bits, the
// low 4 bits, then the middle 2 bits. A row of 640 pixels takes 640 + 320 + 160 = 1120 bytes. The
// value 0x1234 becomes 0x48, 4 and 3.
std::vector<uint8_t> packDepthRows(const uint16_t* pixels, uint32_t width, uint32_t height) {
    const size_t stride = size_t{width} + width / 2 + width / 4;
    std::vector<uint8_t> rows(stride * height, 0);
    for (uint32_t y = 0; y < height; ++y) {
        const uint16_t* row = pixels + size_t{y} * width;
        uint8_t* high = rows.data() + y * stride;
        uint8_t* nibbles = high + width;
        uint8_t* twoBits = nibbles + width / 2;
        for (uint32_t x = 0; x < width / 4 * 4; ++x) {
            const uint16_t value = row[x] & 0x3FFF;
            const uint32_t g = x / 4;
            const uint32_t k = x % 4;
            high[x] = uint8_t(value >> 6);
            // The first pixel of four goes into the top two bits and the last into the lowest two.
            // The OR relies on the rows starting as zeros.
            twoBits[g] |= uint8_t(((value >> 4) & 3) << (6 - 2 * k));
            nibbles[2 * g + k / 2] |= uint8_t((value & 0x0F) << (k % 2 == 0 ? 4 : 0));
        }
    }
    return rows;
}

// A count byte with its top bit set means repeat the next byte; without it, that many literal
// bytes follow. The bytes 5 5 5 5 9 become 84 05 01 09 in hex.
std::vector<uint8_t> encodeRuns(const std::vector<uint8_t>& bytes) {
    constexpr size_t kMaxRun = 127;
    std::vector<uint8_t> coded;
    coded.reserve(bytes.size() + bytes.size() / kMaxRun + 2);
    auto repeatLength = [&bytes](size_t at) {
        size_t length = 1;
        while (at + length < bytes.size() && length < kMaxRun && bytes[at + length] == bytes[at]) {
            ++length;
        }
        return length;
    };
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t repeat = repeatLength(at);
        if (repeat >= 3) {
            coded.push_back(uint8_t(0x80 | repeat));
            coded.push_back(bytes[at]);
            at += repeat;
            continue;
        }
        size_t end = at;
        // Stops where a repeat of three or more begins. The first step always succeeds, since the
        // repeat at this position was just found to be shorter than three, so a literal count is
        // never zero.
        while (end < bytes.size() && end - at < kMaxRun && repeatLength(end) < 3) {
            ++end;
        }
        coded.push_back(uint8_t(end - at));
        coded.insert(coded.end(), bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(end));
        at = end;
    }
    // The stream is swapped in pairs afterwards, so it needs an even length.
    if (coded.size() % 2 != 0) {
        coded.push_back(0);
    }
    return coded;
}

void swapBytePairs(std::vector<uint8_t>& stream) {
    for (size_t k = 0; k + 1 < stream.size(); k += 2) {
        std::swap(stream[k], stream[k + 1]);
    }
}

std::vector<uint8_t> encodeRleDepth(const uint16_t* pixels, uint32_t width, uint32_t height) {
    std::vector<uint8_t> stream = encodeRuns(packDepthRows(pixels, width, height));
    swapBytePairs(stream);
    return stream;
}

}  // namespace kxemu
