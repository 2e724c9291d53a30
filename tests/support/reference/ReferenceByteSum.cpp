// The byte-wise payload sum, one byte at a time.
#include "kxref/ReferenceByteSum.hpp"

namespace kxref {

uint32_t referenceByteSum(const uint8_t* payload, uint32_t length) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < length; ++i) {
        sum += payload[i];
    }
    return sum;
}

}  // namespace kxref
