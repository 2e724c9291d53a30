#include "core/command/VendorUsbHostProtocol.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/command/DeviceTimeBase.hpp"
#include "core/command/RequestIdCounter.hpp"
#include "core/command/ResponseValidation.hpp"
#include "core/command/VendorExtensionUnit.hpp"

namespace libkxsensor {

namespace {

constexpr uint32_t kXuChunkSize = 1008;
constexpr uint32_t kControlChunkSize = 496;
constexpr int kAttempts = 2;
constexpr uint32_t kControlPacketSize = 512;

struct XuControl {
    uint32_t size;
    uint8_t selector;
};

// The unit has three controls: selector 2 of 64 bytes, 1 of 512 and 3 of 1024.
XuControl setControlFor(uint16_t requestLength) {
    if (requestLength <= 64) {
        return {64, 2};
    }
    if (requestLength <= 512) {
        return {512, 1};
    }
    return {1024, 3};
}

// The answer is read from the control sized for it: structured data up to 512 bytes, chunk
// reads up to 1024, everything else up to 64.
uint8_t getSelectorFor(uint16_t opcode) {
    switch (static_cast<wire::Opcode>(opcode)) {
    case wire::Opcode::GetStructuredData: return 1;
    case wire::Opcode::RawDataReadChunk:
    case wire::Opcode::ReadFlashChunk: return 3;
    default: return 2;
    }
}

bool shouldRetry(const HpStatus& status) {
    return status.statusCode == HP_STATUS_RESPONSE_ID_MISMATCH || status.respErrorCode == wire::kRetryErrorCode;
}

}  // namespace

VendorUsbHostProtocol::VendorUsbHostProtocol(std::shared_ptr<pal::UvcDevice> uvcDevice)
    : uvcDevice_(std::move(uvcDevice)), rawDataChunkSize_(kXuChunkSize), flashChunkSize_(kXuChunkSize) {
    initDeviceTimeBase();
}

VendorUsbHostProtocol::VendorUsbHostProtocol(std::shared_ptr<pal::VendorDevice> vendorDevice)
    : vendorDevice_(std::move(vendorDevice)), rawDataChunkSize_(kControlChunkSize), flashChunkSize_(kControlChunkSize) {
    initDeviceTimeBase();
}

VendorUsbHostProtocol::~VendorUsbHostProtocol() { stopTransfers(); }

bool VendorUsbHostProtocol::upgradeFirmware(const void*, uint32_t, TransferProgressCallback, bool) { return false; }

RequestWriter VendorUsbHostProtocol::newRequest(wire::Opcode opcode) {
    return RequestWriter(requestBuf_, opcode, nextRequestId());
}

VendorUsbHostProtocol::Answer VendorUsbHostProtocol::exchange(const RequestWriter& request, bool wantData) {
    Answer answer;
    const uint8_t** data = wantData ? &answer.data : nullptr;
    if (vendorDevice_) {
        answer.status = sendReceiveControl(request, data, answer.dataSize);
    } else if (uvcDevice_) {
        answer.status = sendReceiveXu(request, data, answer.dataSize);
    } else {
        answer.status = hostFailure(HP_STATUS_NO_DEVICE_FOUND, "No device found to transfer data");
    }
    return answer;
}

HpStatus VendorUsbHostProtocol::sendReceiveXu(const RequestWriter& request, const uint8_t** data, uint16_t& dataSize) {
    const XuControl control = setControlFor(request.length());
    const uint16_t opcode = request.opcode();
    const uint16_t requestId = request.requestId();
    const uint8_t getSelector = getSelectorFor(opcode);
    // The whole control goes out; the bytes after the request are zero.
    std::memset(requestBuf_ + request.length(), 0, control.size - request.length());

    const auto attempt = [&]() -> HpStatus {
        uint32_t received = 0;
        bool transferred = false;
        try {
            transferred = uvcDevice_->sendAndReceiveXu(vendorXu, control.selector, requestBuf_, control.size,
                                                       getSelector, responseBuf_, &received);
        } catch (...) {
            transferred = false;
        }
        if (!transferred) {
            return hostFailure(HP_STATUS_TRANSFER_FAILED, "Execute kx vendor xu request failed!");
        }
        if (received > wire::kBufferSize) {
            return dataSizeError();
        }
        HpStatus answer = validateResponse(responseBuf_, received, opcode, requestId, dataSize, data);
        // The data must have arrived with the control.
        if (answer.ok() && data != nullptr && *data != nullptr &&
            static_cast<uint32_t>(*data - responseBuf_) + dataSize > received) {
            return dataSizeError();
        }
        return answer;
    };

    HpStatus status;
    for (int round = 1; round <= kAttempts; ++round) {
        status = attempt();
        if (status.statusCode != HP_STATUS_TRANSFER_FAILED && !shouldRetry(status)) {
            return status;
        }
        if (round < kAttempts) {
            status.msg += " Will be retry!";
            checkStatus(status, false);
        }
    }
    return status;
}

HpStatus VendorUsbHostProtocol::sendReceiveControl(const RequestWriter& request, const uint8_t** data,
                                                   uint16_t& dataSize) {
    const uint16_t opcode = request.opcode();
    const uint16_t requestId = request.requestId();
    const std::vector<uint8_t> bytes(request.bytes(), request.bytes() + request.length());

    HpStatus status;
    uint32_t received = 0;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (!vendorDevice_->sendControlData(bytes)) {
            return hostFailure(HP_STATUS_TRANSFER_FAILED, "send control transfer failed!");
        }
        if (receiveControl(responseBuf_, wire::kBufferSize, received) != 0) {
            return hostFailure(HP_STATUS_TRANSFER_FAILED, "receive control transfer failed!");
        }
        status = validateResponse(responseBuf_, received, opcode, requestId, dataSize, data);
        if (!shouldRetry(status) || attempt == kAttempts) {
            break;
        }
        std::this_thread::sleep_for(controlRetryPause_);
    }
    if (!status.ok() || data == nullptr || *data == nullptr) {
        return status;
    }

    // Rest data: the answer ends at its data's end, which must lie inside the response buffer.
    const uint32_t end = static_cast<uint32_t>(*data - responseBuf_) + dataSize;
    if (end > wire::kBufferSize) {
        return dataSizeError();
    }
    while (received < end) {
        uint32_t more = 0;
        if (receiveControl(responseBuf_ + received, wire::kBufferSize - received, more) != 0) {
            return hostFailure(HP_STATUS_TRANSFER_FAILED, "receive rest data failed due to control transfer failed!");
        }
        if (more == 0) {
            return dataSizeError();  // the device has nothing more: the answer is shorter than announced
        }
        received += more;
    }
    return HpStatus{};
}

uint32_t VendorUsbHostProtocol::receiveControl(uint8_t* destination, uint32_t capacity, uint32_t& received) {
    std::vector<uint8_t> packet;
    if (!vendorDevice_ || !vendorDevice_->receiveControlData(packet)) {
        return HP_STATUS_TRANSFER_FAILED;
    }
    const auto count = static_cast<uint32_t>(std::min<size_t>({packet.size(), kControlPacketSize, capacity}));
    if (count > 0) {
        std::memcpy(destination, packet.data(), count);
    }
    received = count;
    return HP_STATUS_OK;
}

}  // namespace libkxsensor
