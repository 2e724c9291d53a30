// Host-made failure statuses and the check that logs or raises a failed status.
#include "core/command/HpStatus.hpp"

#include <glog/logging.h>

#include "common/Types.hpp"

namespace libkxsensor {

HpStatus hostFailure(HpStatusCode code, std::string msg) {
    // The marker in respErrorCode tells this status apart from one carrying a code the device
    // sent.
    return HpStatus{code, kHostFailureErrorCode, std::move(msg)};
}

HpStatus dataSizeError() { return hostFailure(HP_STATUS_DATA_SIZE_ERROR, "data size error!"); }

bool checkStatus(const HpStatus& status, bool throwOnError) {
    // Both codes are printed as signed numbers: the host marker 0xFFFF appears as 65535, while
    // 0xFFFFFFFF would appear as -1.
    const auto code = static_cast<int32_t>(status.statusCode);
    const auto errorCode = static_cast<int32_t>(status.respErrorCode);
    std::string text;
    switch (status.statusCode) {
    case HP_STATUS_OK: return true;
    // Returns before throwOnError is looked at, so callers see a warning only as false.
    case HP_STATUS_DEVICE_WARNING:
        LOG(WARNING) << "Request failed, device response with warning, errorCode: " << errorCode
                     << ", msg: " << status.msg;
        return false;
    case HP_STATUS_DEVICE_ERROR:
        text = "Request failed, device response with error, errorCode: " + std::to_string(errorCode) +
               ", msg: " + status.msg;
        break;
    // Has a fixed text without code or message, so it throws or logs here instead of sharing the
    // path below.
    case HP_STATUS_DEVICE_UNKNOWN_ERROR:
        if (throwOnError) {
            throw io_exception("Request failed, device response with unknown error!");
        }
        LOG(ERROR) << "Request failed, device respone with unknown error!";
        return false;
    // Covers the remaining codes; dataSizeError() gives "Request failed, statusCode: 12, msg: data
    // size error!".
    default: text = "Request failed, statusCode: " + std::to_string(code) + ", msg: " + status.msg; break;
    }
    if (throwOnError) {
        throw io_exception(text);
    }
    LOG(ERROR) << text;
    return false;
}

}  // namespace libkxsensor
