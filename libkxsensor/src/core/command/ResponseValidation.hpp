#pragma once

// The check of one answer of the device's command protocol.

#include <cstdint>

#include "core/command/HpStatus.hpp"

namespace libkxsensor {

// Checks one answer of the device: finds the response magic (at any byte position that still
// leaves a whole header inside the received bytes), then compares the request id, the opcode
// and the error code, in that order. `dataSize` receives the announced data size (16-bit
// arithmetic); `data`, when given and the size is not 0, the position of the data. The data is
// not checked against the received bytes here: the control transport completes a longer answer.
// A device's error text is read only from bytes received.
HpStatus validateResponse(const uint8_t* response, uint32_t received, uint16_t expectedOpcode,
                          uint16_t expectedRequestId, uint16_t& dataSize, const uint8_t** data = nullptr);

}  // namespace libkxsensor
