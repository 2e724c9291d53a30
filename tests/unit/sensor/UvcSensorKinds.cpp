// The table of UVC sensor kinds for tests, and the sensors, commands and profiles made for them.
#include "UvcSensorKinds.hpp"

#include "common/Constants.hpp"
#include "core/device/DepthProcessParam.hpp"
#include "core/sensor/TofUvcDepthSensor.hpp"
#include "core/sensor/UvcDepthSensor.hpp"
#include "core/sensor/UvcIrSensor.hpp"
#include "core/sensor/UvcRgbSensor.hpp"

namespace kxtest {

using namespace libkxsensor;

// The table is a local static, built on the first call, so a test file may use it in
// INSTANTIATE_TEST_SUITE_P without depending on the order in which files are initialised. Depth
// and Tof carry the same sensor type and stop property, so code that must tell them apart has to
// look at kind.
const std::vector<UvcKindInfo>& uvcKinds() {
    static const std::vector<UvcKindInfo> kinds = {
        {UvcKind::Depth, "Depth", KX_SENSOR_DEPTH, KX_DEVICE_PROPERTY_STOP_DEPTH_STREAM_BOOL},
        {UvcKind::Ir, "Ir", KX_SENSOR_IR, KX_DEVICE_PROPERTY_STOP_IR_STREAM_BOOL},
        {UvcKind::Color, "Color", KX_SENSOR_COLOR, KX_DEVICE_PROPERTY_STOP_COLOR_STREAM_BOOL},
        {UvcKind::Tof, "Tof", KX_SENSOR_DEPTH, KX_DEVICE_PROPERTY_STOP_DEPTH_STREAM_BOOL},
    };
    return kinds;
}

std::string kindName(const testing::TestParamInfo<UvcKindInfo>& info) { return info.param.name; }

// Both pointers are moved into the sensor, so a caller that wants to inspect the device afterwards
// keeps its own reference. The switch names each enumerator, and nullptr is reached only by a
// value outside the enum.
std::shared_ptr<UvcSensor> makeUvcSensor(UvcKind kind, std::shared_ptr<FakeUvcDevice> device,
                                         std::shared_ptr<DeviceCommand> command) {
    switch (kind) {
    case UvcKind::Depth:
        return std::make_shared<UvcDepthSensor>(std::move(device), std::move(command), DepthProcessParam{});
    case UvcKind::Ir: return std::make_shared<UvcIrSensor>(std::move(device), std::move(command));
    case UvcKind::Color: return std::make_shared<UvcRgbSensor>(std::move(device), std::move(command));
    case UvcKind::Tof: return std::make_shared<TofUvcDepthSensor>(std::move(device), std::move(command));
    }
    return nullptr;
}

std::shared_ptr<DeviceCommand> commandOver(std::shared_ptr<MockHostProtocol> protocol) {
    auto command = std::make_shared<DeviceCommand>();
    command->setProtocol(std::move(protocol));
    return command;
}

// The code comes first in the parameters but last in the profile, after being packed into its
// numeric form.
pal::StreamProfile nativeProfile(const char* code, uint32_t width, uint32_t height, uint32_t fps) {
    return pal::StreamProfile{width, height, fps, packFourcc(code)};
}

std::shared_ptr<StreamProfile> videoProfile(uint32_t streamType, uint32_t format, uint32_t width, uint32_t height,
                                            uint32_t fps) {
    return std::make_shared<VideoStreamProfile>(streamType, format, width, height, fps);
}

}  // namespace kxtest
