#pragma once

// A device of no family and the helpers that the device tests share.

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EmulatedCamera.hpp"
#include "core/command/DeviceCommand.hpp"
#include "core/device/AbstractDevice.hpp"
#include "core/sensor/ISensor.hpp"
#include "kxtest/ErrorOf.hpp"

namespace kxtest {

// A device of no family: the property table, command channel and sensors a test gives it.
class TestDevice : public libkxsensor::AbstractDevice {
public:
    TestDevice(std::shared_ptr<libkxsensor::DeviceCommand> command,
               std::initializer_list<libkxsensor::PropertyEntry> entries,
               std::vector<std::shared_ptr<libkxsensor::ISensor>> sensors = {},
               std::shared_ptr<libkxsensor::DeviceInfo> info = matchedRecord());
    // Stops a state monitor first, as the families do: it calls this device's functions.
    ~TestDevice() override;

    // A record as a matcher makes it: "Matched" with firmware "0.0.1" and serial "M0001".
    static std::shared_ptr<libkxsensor::DeviceInfo> matchedRecord();

    bool isSyncDeviceTimeSupported() override { return syncSupported; }
    bool syncSupported = false;

    using AbstractDevice::readCameraDistortion;
    using AbstractDevice::readCameraIntrinsic;
    using AbstractDevice::readD2CTransform;
    using AbstractDevice::startDeviceStateMonitor;

private:
    void initCommand() override {}
    void initSensors() override {}
    void initProperties() override {}
    void loadDefaultStreamProfiles() override {}
};

// A command channel over the emulated camera's protocol object.
std::shared_ptr<libkxsensor::DeviceCommand> commandOver(const EmulatedCamera& camera);

// The opcodes of the exchanges the camera saw, in order, with the transport of each.
std::vector<uint16_t> opcodesOf(const kxemu::ProtocolEngine& engine);
std::vector<std::pair<kxemu::Transport, uint16_t>> exchangesOf(const kxemu::ProtocolEngine& engine);

// The ids a sensor serves, in order.
std::vector<uint32_t> supportedOf(libkxsensor::ISensor& sensor);

}  // namespace kxtest
