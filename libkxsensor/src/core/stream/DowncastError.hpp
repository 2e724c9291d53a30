#pragma once

// The error raised when a frame or profile does not hold the class asked for.

namespace libkxsensor {

// Refuses a typed view of a frame or a stream profile that does not hold the wanted class:
// throws unsupported_operation_exception with the library's fixed message.
[[noreturn]] void refuseDowncast();

}  // namespace libkxsensor
