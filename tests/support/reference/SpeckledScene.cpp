// The tilted plane with speckles of the depth chain's benchmarks and equality tests.
#include "kxref/SpeckledScene.hpp"

#include <cstddef>

namespace kxref {

std::vector<uint16_t> speckledScene(uint32_t width, uint32_t height) {
    std::vector<uint16_t> codes(std::size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const bool speckle = (x * 7 + y * 13) % 97 == 0;
            codes[std::size_t{y} * width + x] = uint16_t(speckle ? 2000 : 600 + x / 8 + y / 16);
        }
    }
    return codes;
}

}  // namespace kxref
