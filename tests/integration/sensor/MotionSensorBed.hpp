#pragma once

// The motion sensors of a time-of-flight camera's inertial unit on the umockdev bed (the real
// libusb), with their command channel reaching the camera's protocol engine.

#include <cstdint>
#include <memory>

#include "UsbTestSupport.hpp"
#include "core/command/DeviceCommand.hpp"
#include "core/sensor/motion/AccelSensor.hpp"
#include "core/sensor/motion/GyroSensor.hpp"
#include "kxemu/ProtocolEngine.hpp"

namespace kxtest {

// The camera offers accelerometer rates 2, 0 and 5 with ranges 1 and 3, and gyroscope rate 4
// with ranges 2 and 6; its motion properties start at 0.
class MotionSensorBed : public UsbBedTest {
protected:
    void SetUp() override;
    void TearDown() override;

    kxemu::EmulatedUsbDevice& usb() { return camera_->device(); }
    int32_t property(uint32_t id) { return engine_->property(id).value().current; }

    kxemu::EmulatedCamera* camera_ = nullptr;
    std::shared_ptr<kxemu::ProtocolEngine> engine_;
    std::shared_ptr<libkxsensor::DeviceCommand> command_;
    std::shared_ptr<libkxsensor::pal::HidDevice> hid_;
    std::shared_ptr<libkxsensor::AccelSensor> accel_;
    std::shared_ptr<libkxsensor::GyroSensor> gyro_;
};

}  // namespace kxtest
