// The exception classes' constructors, which log each message once at the classes' own location.
#include "common/Types.hpp"

#include <glog/logging.h>

namespace libkxsensor {

namespace {
// Every exception logs at the location of the class tree itself, not of the raising
// statement: users grep their logs for these lines.
constexpr const char* kRecoverableSource = "libkxsensor/src/common/Types.cpp";
constexpr int kRecoverableLine = 9;
constexpr const char* kUnrecoverableSource = "libkxsensor/src/common/Types.hpp";
constexpr int kUnrecoverableLine = 240;
}  // namespace

libkxsensor_exception::libkxsensor_exception(const std::string& message, uint32_t type) noexcept
    : message_(message), type_(type) {}

recoverable_exception::recoverable_exception(const std::string& message, uint32_t type) noexcept
    : libkxsensor_exception(message, type) {
    google::LogMessage(kRecoverableSource, kRecoverableLine, google::GLOG_WARNING).stream() << what();
}

unrecoverable_exception::unrecoverable_exception(const std::string& message, uint32_t type) noexcept
    : libkxsensor_exception(message, type) {
    google::LogMessage(kUnrecoverableSource, kUnrecoverableLine, google::GLOG_ERROR).stream() << what();
}

}  // namespace libkxsensor
