#pragma once

// An MD5 digest that takes its input in pieces.

#include <array>
#include <cstddef>
#include <cstdint>

namespace libkxsensor {

// MD5 message digest (RFC 1321), fed in pieces of any size.
class Md5 {
public:
    using Digest = std::array<uint8_t, 16>;

    Md5();
    void update(const uint8_t* data, size_t size);
    // Pads, appends the bit length and returns the digest; the object is spent afterwards.
    Digest finish();

private:
    void transform(const uint8_t* block);

    std::array<uint32_t, 4> state_;
    uint64_t bitCount_ = 0;
    std::array<uint8_t, 64> block_{};
};

}  // namespace libkxsensor
