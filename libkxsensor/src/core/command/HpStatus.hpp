#pragma once

// The result of one command-protocol request: status codes, the record and its check.

#include <cstdint>
#include <string>

namespace libkxsensor {

enum HpStatusCode : uint32_t {
    HP_STATUS_OK = 0,
    HP_STATUS_NO_DEVICE_FOUND = 1,
    HP_STATUS_TRANSFER_FAILED = 2,
    HP_STATUS_TRANSFER_BUSY = 3,
    HP_STATUS_DATA_SIZE_INVALID = 4,
    HP_STATUS_RESPONSE_BAD_MAGIC = 5,
    HP_STATUS_RESPONSE_ID_MISMATCH = 6,
    HP_STATUS_RESPONSE_OPCODE_MISMATCH = 7,
    HP_STATUS_DEVICE_WARNING = 9,
    HP_STATUS_DEVICE_ERROR = 10,
    HP_STATUS_DEVICE_UNKNOWN_ERROR = 11,
    HP_STATUS_DATA_SIZE_ERROR = 12,
    // The read-back of a flash write differs from the data written.
    HP_STATUS_VERIFY_FAILED = 13,
};

// Marks a status that was not taken from a device's answer.
inline constexpr uint32_t kHostFailureErrorCode = 0xFFFF;

// Result of one request of the command protocol.
struct HpStatus {
    uint32_t statusCode = HP_STATUS_OK;
    uint32_t respErrorCode = 0;  // the device's error code for 9 and 10
    std::string msg;

    bool ok() const { return statusCode == HP_STATUS_OK; }
};

// A failure the host found itself: respErrorCode is kHostFailureErrorCode.
HpStatus hostFailure(HpStatusCode code, std::string msg);

// The answer's data size is not the one the request needs, or the answer does not fit.
HpStatus dataSizeError();

// True exactly for success. A device warning is logged and never raised; every other failure
// raises io_exception with the composed text when throwOnError is set, else it is logged at ERROR.
bool checkStatus(const HpStatus& status, bool throwOnError);

}  // namespace libkxsensor
