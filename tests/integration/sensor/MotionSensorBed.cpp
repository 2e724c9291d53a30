// The inertial unit's camera with its preset lists, and its motion sensors.
#include "MotionSensorBed.hpp"

#include <cstring>
#include <vector>

#include "core/command/VendorUsbHostProtocol.hpp"
#include "kxemu/VendorControlPort.hpp"
#include "kxtest/EmulatedVendorDevice.hpp"
#include "platform/pal/hid/HidEnumeration.hpp"

namespace kxtest {

namespace {

// A preset list as the camera answers it: the count, then the values, 32 bits each.
std::vector<uint8_t> presetList(std::vector<uint32_t> values) {
    // The list {2, 0, 5} becomes 16 bytes: the count 3, then 2, 0 and 5. An empty list gives four
    // bytes holding 0.
    std::vector<uint8_t> bytes(4 + values.size() * 4);
    const auto count = static_cast<uint32_t>(values.size());
    std::memcpy(bytes.data(), &count, 4);
    std::memcpy(bytes.data() + 4, values.data(), values.size() * 4);
    return bytes;
}

}  // namespace

void MotionSensorBed::SetUp() {
    using namespace libkxsensor;
    UsbBedTest::SetUp();
    // A skip in the base set-up returns only from that function, so without this check the code
    // below would run on a bed that is not ready.
    if (IsSkipped()) {
        return;
    }
    kxemu::CameraDescription camera = kxemu::tofCamera(devicenames::UsbLocation{1, {3}}, "IMU0001");
    // A reference into the description: the presets and properties have to be filled in before the
    // attach and the engine below take it.
    kxemu::CommandState& state = camera.command;
    state.structuredData[KX_DATA_TYPE_GET_ACCEL_PRESETS_ODR_LIST] = presetList({2, 0, 5});
    state.structuredData[KX_DATA_TYPE_GET_ACCEL_PRESETS_FULL_SCALE_LIST] = presetList({1, 3});
    state.structuredData[KX_DATA_TYPE_GET_GYRO_PRESETS_ODR_LIST] = presetList({4});
    state.structuredData[KX_DATA_TYPE_GET_GYRO_PRESETS_FULL_SCALE_LIST] = presetList({2, 6});
    // Covers both ends of the range and relies on the ids between them being consecutive.
    for (uint32_t id = KX_SENSOR_PROPERTY_GYRO_SWITCH_BOOL; id <= KX_SENSOR_PROPERTY_ACCEL_FULL_SCALE_INT; ++id) {
        state.properties[id] = kxemu::PropertyValue{.current = 0, .min = 0, .max = 16};
    }
    camera_ = &bed_->attach(camera);
    // The sensors' commands go to this engine through an emulated vendor device, while their HID
    // device is found on the USB bed.
    engine_ = std::make_shared<kxemu::ProtocolEngine>(camera.command);
    command_ = std::make_shared<DeviceCommand>();
    command_->setProtocol(std::make_shared<VendorUsbHostProtocol>(std::shared_ptr<pal::VendorDevice>(
        std::make_shared<EmulatedVendorDevice>(std::make_shared<kxemu::VendorControlPort>(engine_)))));
    const auto infos = pal::queryHidDeviceInfo();
    ASSERT_EQ(infos.size(), 1u);
    hid_ = pal::createHidDevice(infos[0]);
    ASSERT_NE(hid_, nullptr);
    // Both sensors share one HID device and one command channel.
    accel_ = std::make_shared<AccelSensor>(hid_, command_);
    gyro_ = std::make_shared<GyroSensor>(hid_, command_);
}

// The sensors go before the HID device they use, and all of them before the bed. After a skipped
// set-up the pointers are empty and the resets do nothing.
void MotionSensorBed::TearDown() {
    accel_.reset();
    gyro_.reset();
    hid_.reset();
    UsbBedTest::TearDown();
}

}  // namespace kxtest
