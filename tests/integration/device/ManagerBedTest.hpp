#pragma once

// A device manager over cameras attached through the emulator on both sides.

#include <cstdint>
#include <memory>
#include <string>

#include "PlatformBedTest.hpp"
#include "core/DeviceManager.hpp"
#include "core/device/TransferPacing.hpp"
#include "kxemu/ProtocolEngine.hpp"

namespace kxtest {

// Status polls and state reads are paced at 1 ms: no test waits out the cameras' periods.
class ManagerBedTest : public PlatformBedTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Made once the cameras of the test are attached.
    void makeManager();
    // The listed camera of the product (and serial, when given); a test failure when none is.
    std::shared_ptr<libkxsensor::DeviceInfo> listed(int32_t pid, const std::string& serial = "");
    std::shared_ptr<libkxsensor::IDevice> open(int32_t pid, const std::string& serial = "");

    static libkxsensor::TransferPacing shortPacing();

    std::shared_ptr<libkxsensor::DeviceManager> manager_;
};

// Whether the camera was sent a device time (structured data 1037).
bool deviceTimeWritten(const kxemu::ProtocolEngine& engine);

}  // namespace kxtest
