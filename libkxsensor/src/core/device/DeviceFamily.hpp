// One row of the table by which the device manager picks the device class of a camera.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/device/DeviceInfo.hpp"
#include "core/device/IDevice.hpp"
#include "platform/pal/KxPal.hpp"

namespace libkxsensor {

class DeviceManager;

// Builds and opens the device of a matched camera; raises when the camera cannot be opened.
using DeviceMaker = std::function<std::shared_ptr<IDevice>(std::shared_ptr<DeviceManager>, std::shared_ptr<pal::KxPal>,
                                                           std::shared_ptr<DeviceInfo>)>;

struct DeviceFamily {
    std::vector<uint16_t> pids;
    DeviceMaker make;  // empty while no device class serves these product ids
};

template <typename Device>
DeviceMaker deviceMaker() {
    return [](std::shared_ptr<DeviceManager> manager, std::shared_ptr<pal::KxPal> platform,
              std::shared_ptr<DeviceInfo> info) -> std::shared_ptr<IDevice> {
        return std::make_shared<Device>(std::move(manager), std::move(platform), std::move(info));
    };
}

}  // namespace libkxsensor
