// The accelerometer's kind: its ids, report offset, messages, profile and frame classes.
#include "core/sensor/motion/AccelSensor.hpp"

#include "core/stream/BufferManager.hpp"
#include "core/stream/MotionFrame.hpp"

namespace libkxsensor {

namespace {

const MotionSensorKind kAccelKind{
    .sensorType = KX_SENSOR_ACCEL,
    .frameType = KX_FRAME_ACCEL,
    .rateListId = KX_DATA_TYPE_GET_ACCEL_PRESETS_ODR_LIST,
    .rangeListId = KX_DATA_TYPE_GET_ACCEL_PRESETS_FULL_SCALE_LIST,
    .switchProperty = KX_SENSOR_PROPERTY_ACCEL_SWITCH_BOOL,
    .rateProperty = KX_SENSOR_PROPERTY_ACCEL_ODR_INT,
    .rangeProperty = KX_SENSOR_PROPERTY_ACCEL_FULL_SCALE_INT,
    .reportOffset = 0,
    .profileListFailure = "get Accel profile list from device failed!",
    .noFrameMessage = " The accel frame is dropped because there is no buffer to allocate",
    .stopFailure = "stop AccelSensor faild!",
    .makeProfile = [](uint32_t range, uint32_t rate) -> std::shared_ptr<MotionStreamProfile> {
        return std::make_shared<AccelStreamProfile>(static_cast<KX_ACCEL_FS_EM>(range),
                                                    static_cast<KX_SAMPLE_RATE_EM>(rate));
    },
    .ownProfile = [](StreamProfile& profile) -> std::shared_ptr<MotionStreamProfile> {
        return profile.as<AccelStreamProfile>();
    },
    .takeFrame = [](BufferManager& pool) -> Frame* { return pool.acquireFrame<AccelFrame>(); },
};

}  // namespace

AccelSensor::AccelSensor(std::shared_ptr<pal::HidDevice> hid, std::shared_ptr<DeviceCommand> command)
    : MotionSensor(std::move(hid), std::move(command), kAccelKind) {}

}  // namespace libkxsensor
