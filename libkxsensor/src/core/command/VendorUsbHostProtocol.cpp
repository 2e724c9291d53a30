// The protocol object: its transport, its buffers and the one path every request takes.

#include "core/command/VendorUsbHostProtocol.hpp"

#include "core/command/ControlTransferTransport.hpp"
#include "core/command/DeviceTimeBase.hpp"
#include "core/command/ExtensionUnitTransport.hpp"
#include "core/command/RequestIdCounter.hpp"

namespace libkxsensor {

namespace {

template <class Transport, class Device>
std::unique_ptr<ICommandTransport> transportFor(std::shared_ptr<Device> device) {
    if (!device) {
        return nullptr;
    }
    return std::make_unique<Transport>(std::move(device));
}

}  // namespace

VendorUsbHostProtocol::VendorUsbHostProtocol(std::shared_ptr<pal::UvcDevice> uvcDevice)
    : VendorUsbHostProtocol(transportFor<ExtensionUnitTransport>(std::move(uvcDevice)),
                            ExtensionUnitTransport::kChunkSize) {}

VendorUsbHostProtocol::VendorUsbHostProtocol(std::shared_ptr<pal::VendorDevice> vendorDevice)
    : VendorUsbHostProtocol(transportFor<ControlTransferTransport>(std::move(vendorDevice)),
                            ControlTransferTransport::kChunkSize) {}

VendorUsbHostProtocol::VendorUsbHostProtocol(std::unique_ptr<ICommandTransport> transport, uint32_t chunkSize)
    : transport_(std::move(transport)), rawDataChunkSize_(chunkSize), flashChunkSize_(chunkSize) {
    initDeviceTimeBase();
}

VendorUsbHostProtocol::~VendorUsbHostProtocol() { transfers_.stop(); }

bool VendorUsbHostProtocol::upgradeFirmware(const void*, uint32_t, TransferProgressCallback, bool) { return false; }

void VendorUsbHostProtocol::setControlRetryPause(std::chrono::milliseconds pause) {
    if (transport_) {
        transport_->setRetryPause(pause);
    }
}

RequestWriter VendorUsbHostProtocol::newRequest(wire::Opcode opcode) {
    return RequestWriter(requestBuf_, opcode, nextRequestId());
}

VendorUsbHostProtocol::Answer VendorUsbHostProtocol::exchange(RequestWriter& request, bool wantData) {
    Answer answer;
    if (!transport_) {
        answer.status = hostFailure(HP_STATUS_NO_DEVICE_FOUND, "No device found to transfer data");
        return answer;
    }
    answer.status = transport_->sendReceive(request, responseBuf_, wantData ? &answer.data : nullptr, answer.dataSize);
    return answer;
}

}  // namespace libkxsensor
