#pragma once

// Hands out a fuzzer's input piece by piece.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Hands out the fuzzer's bytes piece by piece; past the end every byte reads as 0.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t byte() { return offset_ < size_ ? data_[offset_++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(byte() | (byte() << 8)); }
    std::vector<uint8_t> bytes(size_t count) {
        count = std::min(count, size_ - offset_);
        std::vector<uint8_t> out(data_ + offset_, data_ + offset_ + count);
        offset_ += count;
        return out;
    }
    bool empty() const { return offset_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
};
