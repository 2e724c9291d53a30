// Finding the response magic and checking an answer's header, opcode, request id and sizes.
#include "core/command/ResponseValidation.hpp"

#include <algorithm>
#include <optional>

#include "core/command/WireFormat.hpp"

namespace libkxsensor {

namespace {

// Position 0 is tried whatever arrived; later positions only while a whole header fits.
std::optional<uint32_t> findMagic(const uint8_t* response, uint32_t received) {
    if (received >= 2 && readU16(response) == wire::kResponseMagic) {
        return 0;
    }
    for (uint32_t p = 1; p + wire::kResponseHeaderSize <= received; ++p) {
        if (readU16(response + p) == wire::kResponseMagic) {
            return p;
        }
    }
    return std::nullopt;
}

}  // namespace

HpStatus validateResponse(const uint8_t* response, uint32_t received, uint16_t expectedOpcode,
                          uint16_t expectedRequestId, uint16_t& dataSize, const uint8_t** data) {
    const std::optional<uint32_t> found = findMagic(response, received);
    if (!found) {
        return hostFailure(HP_STATUS_RESPONSE_BAD_MAGIC, "device response with bad magic");
    }
    const uint32_t p = *found;
    if (p + wire::kResponseHeaderSize > received) {
        return dataSizeError();
    }
    const uint8_t* header = response + p;
    if (readU16(header + 6) != expectedRequestId) {
        return hostFailure(HP_STATUS_RESPONSE_ID_MISMATCH, "device response with inconsistent response id");
    }
    if (readU16(header + 4) != expectedOpcode) {
        return hostFailure(HP_STATUS_RESPONSE_OPCODE_MISMATCH, "device response with inconsistent opcode");
    }
    const uint16_t errorCode = readU16(header + 8);
    if (errorCode == wire::kUnknownErrorCode) {
        return hostFailure(HP_STATUS_DEVICE_UNKNOWN_ERROR, "device response with unknown error");
    }

    dataSize = static_cast<uint16_t>(2 * readU16(header + 2) - 2);
    const uint8_t* payload = header + wire::kResponseHeaderSize;
    if (data != nullptr && dataSize != 0) {
        *data = payload;
    }
    if (errorCode == 0) {
        return HpStatus{};
    }

    const uint32_t textLimit = std::min<uint32_t>(dataSize, received - p - wire::kResponseHeaderSize);
    const uint8_t* textEnd = std::find(payload, payload + textLimit, uint8_t{0});
    HpStatus status;
    status.statusCode = errorCode >= wire::kFirstErrorCode ? HP_STATUS_DEVICE_ERROR : HP_STATUS_DEVICE_WARNING;
    status.respErrorCode = errorCode;
    status.msg.assign(reinterpret_cast<const char*>(payload), static_cast<size_t>(textEnd - payload));
    return status;
}

}  // namespace libkxsensor
