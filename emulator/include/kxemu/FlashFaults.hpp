#pragma once

// The faults of a camera's flash that upgrade and flash-transfer tests script on its protocol
// engine; each is refused with engine_error::kFlashFailure.

#include <cstdint>

#include "kxemu/ProtocolFault.hpp"

namespace kxemu {

// The next erase request fails.
ProtocolFault eraseFails();
// The k-th (from 1) program request from now fails.
ProtocolFault flashChunkFails(unsigned k);
// The k-th (from 1) flash read from now answers with `bit` of its data inverted.
ProtocolFault readBackFlipsBit(uint32_t bit, unsigned k = 1);

}  // namespace kxemu
