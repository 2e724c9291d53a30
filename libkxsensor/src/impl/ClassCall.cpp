// What an exception in flight becomes when it leaves a converting member of the class interface.
#include "impl/ClassCall.hpp"

#include <kavrix/Error.hpp>

#include "impl/ExceptionClassification.hpp"

namespace libkxsensor::api {

void rethrowForClassInterface(const char* function, const std::string& args) {
    const ClassifiedException classified = classifyCurrentException();
    switch (classified.kind) {
    case ExceptionKind::Library: throw kx::Error(function, args, classified.message, classified.type);
    case ExceptionKind::Standard: throw;
    case ExceptionKind::Other: break;
    }
    throw kx::Error(function, args, "unknown exception", 0);
}

}  // namespace libkxsensor::api
