#include "kxemu/FlashFaults.hpp"

#include "CommandOpcodes.hpp"
#include "kxemu/DeviceModel.hpp"

namespace kxemu {

namespace {

ProtocolFault refusal(uint16_t opcode, unsigned skip) {
    return ProtocolFault{
        .opcode = opcode, .skip = skip, .errorCode = engine_error::kFlashFailure, .errorText = "flash failure"};
}

}  // namespace

ProtocolFault eraseFails() { return refusal(kEraseFlash, 0); }

ProtocolFault flashChunkFails(unsigned k) { return refusal(kWriteFlash, k > 0 ? k - 1 : 0); }

ProtocolFault readBackFlipsBit(uint32_t bit, unsigned k) {
    return ProtocolFault{.opcode = kReadFlash, .skip = k > 0 ? k - 1 : 0, .flipDataBit = bit};
}

}  // namespace kxemu
