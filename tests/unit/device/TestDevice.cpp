// The test device of no family, and the helpers of the device tests.
#include "TestDevice.hpp"

namespace kxtest {

// The init overrides of this class do nothing, so the channel, the sensors and the property table
// are put in place here. The base gets null for its first two arguments and only the record from
// the test.
TestDevice::TestDevice(std::shared_ptr<libkxsensor::DeviceCommand> command,
                       std::initializer_list<libkxsensor::PropertyEntry> entries,
                       std::vector<std::shared_ptr<libkxsensor::ISensor>> sensors,
                       std::shared_ptr<libkxsensor::DeviceInfo> info)
    : AbstractDevice(nullptr, nullptr, info) {
    command_ = std::move(command);
    sensors_ = std::move(sensors);
    addProperties(entries);
}

// The stop has to happen in this destructor: once it has ended, virtual calls no longer reach the
// overrides of this class.
TestDevice::~TestDevice() { stopStateMonitor(); }

// Makes a new record on each call, so devices built with the default argument don't share one.
std::shared_ptr<libkxsensor::DeviceInfo> TestDevice::matchedRecord() {
    auto info = std::make_shared<libkxsensor::DeviceInfo>();
    info->uid = "test-camera";
    info->name = "Matched";
    info->firmwareVersion = "0.0.1";
    info->serialNumber = "M0001";
    return info;
}

std::shared_ptr<libkxsensor::DeviceCommand> commandOver(const EmulatedCamera& camera) {
    auto command = std::make_shared<libkxsensor::DeviceCommand>();
    command->setProtocol(camera.protocol);
    return command;
}

// Repeated opcodes are kept, so a request sent twice shows up twice.
std::vector<uint16_t> opcodesOf(const kxemu::ProtocolEngine& engine) {
    std::vector<uint16_t> opcodes;
    for (const kxemu::ExchangeRecord& exchange : engine.exchanges()) {
        opcodes.push_back(exchange.opcode);
    }
    return opcodes;
}

std::vector<std::pair<kxemu::Transport, uint16_t>> exchangesOf(const kxemu::ProtocolEngine& engine) {
    std::vector<std::pair<kxemu::Transport, uint16_t>> seen;
    for (const kxemu::ExchangeRecord& exchange : engine.exchanges()) {
        seen.emplace_back(exchange.via, exchange.opcode);
    }
    return seen;
}

// Keeps the sensor's own index order, without sorting, so tests can check the order too.
std::vector<uint32_t> supportedOf(libkxsensor::ISensor& sensor) {
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < sensor.getSupportedPropertyCount(); ++i) {
        ids.push_back(sensor.getSupportedProperty(i));
    }
    return ids;
}

}  // namespace kxtest
