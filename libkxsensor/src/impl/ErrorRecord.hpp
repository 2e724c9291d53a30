// The flat interface's error records: made when a call fails, freed by the application.
#pragma once

#include <cstdint>
#include <string>

#include <kavrix/KavrixSDK.h>

namespace libkxsensor::api {

// A zero-filled record with the texts cut after their 255th character; null when no memory is left.
kx_error* newErrorRecord(uint32_t status, const char* message, const char* function, const char* args,
                         uint32_t exceptionType) noexcept;

// Inside a catch handler of a flat function: classifies the exception in flight and, when the
// error address is not null, stores a new record there.
void translateApiException(const char* function, const std::string& args, kx_error** error) noexcept;

}  // namespace libkxsensor::api
