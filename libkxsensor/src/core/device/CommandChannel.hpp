// How the device families build their command channel: the Quilo families over the depth
// interface's extension unit when a probe answers, otherwise over the first vendor interface
// that opens, with the bulk file transfer over that vendor interface in both cases; the
// Bellwick and boot-loader families over their last vendor interface.
#pragma once

#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include <glog/logging.h>

#include "core/command/DeviceCommand.hpp"
#include "core/command/VendorUsbBulkFileTransfer.hpp"
#include "platform/pal/KxPal.hpp"

namespace libkxsensor {

// A command channel over `protocol`, once the version record could be read through it; empty
// when that read raises.
std::shared_ptr<DeviceCommand> probedCommand(std::shared_ptr<IHostProtocol> protocol);

// The device of the first record the platform opens; a record it has no device for is passed
// over. Null when none opens; a record that fails to open raises.
std::shared_ptr<pal::VendorDevice> openFirstVendorDevice(pal::KxPal& platform,
                                                         const std::vector<pal::UsbDeviceInfo>& records);

// The channel of `Protocol`. `unitInterface` (may be null) is opened into `unitDevice` for the
// extension unit; when its probe fails, `probeFailure` is logged at WARNING unless it is null.
// Raises std::runtime_error "create vendor command failed." when neither way gives a channel.
template <class Protocol>
std::shared_ptr<DeviceCommand> openCommandChannel(pal::KxPal& platform, const pal::UvcDeviceInfo* unitInterface,
                                                  const std::vector<pal::UsbDeviceInfo>& vendorInterfaces,
                                                  std::shared_ptr<pal::UvcDevice>& unitDevice,
                                                  const char* probeFailure) {
    std::shared_ptr<DeviceCommand> command;
    if (unitInterface != nullptr) {
        unitDevice = platform.createUvcDevice(*unitInterface);
        command = probedCommand(std::make_shared<Protocol>(unitDevice));
        if (!command && probeFailure != nullptr) {
            LOG(WARNING) << probeFailure;
        }
    }
    if (auto vendor = openFirstVendorDevice(platform, vendorInterfaces)) {
        if (!command) {
            command = std::make_shared<DeviceCommand>();
            command->setProtocol(std::make_shared<Protocol>(vendor));
        }
        command->setBulkFileTransfer(std::make_shared<VendorUsbBulkFileTransfer>(vendor));
    }
    if (!command) {
        throw std::runtime_error("create vendor command failed.");
    }
    return command;
}

// A channel over each vendor interface in turn, of which the last one the platform opens
// remains: the bulk file transfer and, unless `Protocol` is void, the request protocol over the
// same interface. An empty result of the platform gives no channel; a failure to open raises.
// Raises std::runtime_error "create vendor command failed." when no channel was built.
template <class Protocol>
std::shared_ptr<DeviceCommand> lastVendorCommand(pal::KxPal& platform,
                                                 const std::vector<pal::UsbDeviceInfo>& vendorInterfaces) {
    std::shared_ptr<DeviceCommand> command;
    for (const pal::UsbDeviceInfo& record : vendorInterfaces) {
        std::shared_ptr<pal::VendorDevice> vendor = platform.createUsbDevice(record);
        if (!vendor) {
            continue;
        }
        command = std::make_shared<DeviceCommand>();
        if constexpr (!std::is_void_v<Protocol>) {
            command->setProtocol(std::make_shared<Protocol>(vendor));
        }
        command->setBulkFileTransfer(std::make_shared<VendorUsbBulkFileTransfer>(vendor));
    }
    if (!command) {
        throw std::runtime_error("create vendor command failed.");
    }
    return command;
}

}  // namespace libkxsensor
