#include "impl/ErrorRecord.hpp"

#include <cstring>
#include <new>

#include "impl/ExceptionClassification.hpp"

namespace libkxsensor::api {

namespace {

void copyCut(char (&target)[KX_ERROR_TEXT_SIZE], const char* text) {
    if (text != nullptr) {
        // The record is zero-filled, so the last byte stays the terminating zero.
        std::strncpy(target, text, KX_ERROR_TEXT_SIZE - 1);
    }
}

}  // namespace

kx_error* newErrorRecord(uint32_t status, const char* message, const char* function, const char* args,
                         uint32_t exceptionType) noexcept {
    auto* record = new (std::nothrow) kx_error{};
    if (record == nullptr) {
        return nullptr;
    }
    record->status = status;
    copyCut(record->message, message);
    copyCut(record->function, function);
    copyCut(record->args, args);
    record->exception_type = exceptionType;
    return record;
}

void translateApiException(const char* function, const std::string& args, kx_error** error) noexcept {
    if (error == nullptr) {
        return;
    }
    try {
        const ClassifiedException caught = classifyCurrentException();
        const char* message = caught.kind == ExceptionKind::Other ? "unknown error" : caught.message.c_str();
        *error = newErrorRecord(KX_STATUS_ERROR, message, function, args.c_str(), caught.type);
    } catch (...) {
        // No memory for the texts: the record is made without them.
        *error = newErrorRecord(KX_STATUS_ERROR, nullptr, function, nullptr, KX_EXCEPTION_TYPE_STD_EXCEPTION);
    }
}

}  // namespace libkxsensor::api
