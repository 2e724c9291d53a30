#pragma once

// The disparity scene that the depth chain's benchmarks and equality tests share.

#include <cstdint>
#include <vector>

namespace kxref {

// Disparity codes of a tilted plane with single-pixel speckles, as the camera's depth
// processor delivers them.
std::vector<uint16_t> speckledScene(uint32_t width, uint32_t height);

}  // namespace kxref
