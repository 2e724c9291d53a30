#pragma once

namespace libkxsensor {

// Refuses a typed view of a frame or a stream profile that does not hold the wanted class:
// throws unsupported_operation_exception with the library's fixed message.
[[noreturn]] void refuseDowncast();

}  // namespace libkxsensor
