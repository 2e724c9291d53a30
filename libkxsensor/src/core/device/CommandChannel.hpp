// How the Quilo families build their command channel: over the depth interface's extension
// unit when a probe answers, with the bulk file transfer (and, without the unit, the requests)
// over the first vendor interface that opens.
#pragma once

#include <memory>
#include <vector>

#include "core/command/DeviceCommand.hpp"
#include "platform/pal/KxPal.hpp"

namespace libkxsensor {

// A command channel over `protocol`, once the version record could be read through it; empty
// when that read raises.
std::shared_ptr<DeviceCommand> probedCommand(std::shared_ptr<IHostProtocol> protocol);

// The device of the first record the platform opens; a record it has no device for is passed
// over. Null when none opens; a record that fails to open raises.
std::shared_ptr<pal::VendorDevice> openFirstVendorDevice(pal::KxPal& platform,
                                                         const std::vector<pal::UsbDeviceInfo>& records);

}  // namespace libkxsensor
