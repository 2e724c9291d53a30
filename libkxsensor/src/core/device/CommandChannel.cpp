#include "core/device/CommandChannel.hpp"

#include <exception>

#include "core/device/VersionRecord.hpp"

namespace libkxsensor {

std::shared_ptr<DeviceCommand> probedCommand(std::shared_ptr<IHostProtocol> protocol) {
    auto command = std::make_shared<DeviceCommand>();
    command->setProtocol(std::move(protocol));
    VersionRecord record{};
    uint32_t size = kVersionRecordSize;
    try {
        command->getStructuredData(KX_DATA_TYPE_VERSIONS, record.data(), &size);
    } catch (const std::exception&) {
        return nullptr;
    }
    return command;
}

std::shared_ptr<pal::VendorDevice> openFirstVendorDevice(pal::KxPal& platform,
                                                         const std::vector<pal::UsbDeviceInfo>& records) {
    for (const pal::UsbDeviceInfo& record : records) {
        if (auto device = platform.createUsbDevice(record)) {
            return device;
        }
    }
    return nullptr;
}

}  // namespace libkxsensor
