// A device double made of the sensors a test gives it, for the pipeline tests.
#pragma once

#include <memory>
#include <vector>

#include "core/device/AbstractDevice.hpp"

namespace kxtest {

// The device base over the sensors given, with a record of the product id given, no command
// channel and no property table: the device operations are the base's own.
class SensorDevice : public libkxsensor::AbstractDevice {
public:
    explicit SensorDevice(std::vector<std::shared_ptr<libkxsensor::ISensor>> sensors, int32_t pid = 0x0660);

    // The ids of the state callbacks registered now, ascending.
    std::vector<uint32_t> stateCallbackIds();

protected:
    void initCommand() override {}
    void initSensors() override {}
    void initProperties() override {}
    void loadDefaultStreamProfiles() override {}
};

}  // namespace kxtest
