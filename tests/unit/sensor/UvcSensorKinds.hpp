#pragma once

// The UVC sensor kinds that the sensor tests run over.

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "core/command/DeviceCommand.hpp"
#include "core/sensor/UvcSensor.hpp"
#include "kxtest/FakeUvcDevice.hpp"
#include "kxtest/MockHostProtocol.hpp"

namespace kxtest {

enum class UvcKind { Depth, Ir, Color, Tof };

struct UvcKindInfo {
    UvcKind kind;
    const char* name;
    uint32_t type;
    uint32_t stopProperty;
};

inline void PrintTo(const UvcKindInfo& kind, std::ostream* out) { *out << kind.name; }

const std::vector<UvcKindInfo>& uvcKinds();
std::string kindName(const testing::TestParamInfo<UvcKindInfo>& info);

// A sensor of the kind over the device; the command may be empty (not for the time-of-flight
// sensor's own rules, which take one but work without).
std::shared_ptr<libkxsensor::UvcSensor> makeUvcSensor(UvcKind kind, std::shared_ptr<FakeUvcDevice> device,
                                                      std::shared_ptr<libkxsensor::DeviceCommand> command = nullptr);

// A DeviceCommand whose protocol is the mock.
std::shared_ptr<libkxsensor::DeviceCommand> commandOver(std::shared_ptr<MockHostProtocol> protocol);

libkxsensor::pal::StreamProfile nativeProfile(const char* code, uint32_t width, uint32_t height, uint32_t fps = 30);

// A video profile to start with.
std::shared_ptr<libkxsensor::StreamProfile> videoProfile(uint32_t streamType, uint32_t format, uint32_t width,
                                                         uint32_t height, uint32_t fps = 30);

}  // namespace kxtest
