// The gyroscope's kind: its ids, report offset, messages, profile and frame classes.
#include "core/sensor/motion/GyroSensor.hpp"

#include "core/stream/BufferManager.hpp"
#include "core/stream/MotionFrame.hpp"

namespace libkxsensor {

namespace {

const MotionSensorKind kGyroKind{
    .sensorType = KX_SENSOR_GYRO,
    .frameType = KX_FRAME_GYRO,
    .rateListId = KX_DATA_TYPE_GET_GYRO_PRESETS_ODR_LIST,
    .rangeListId = KX_DATA_TYPE_GET_GYRO_PRESETS_FULL_SCALE_LIST,
    .switchProperty = KX_SENSOR_PROPERTY_GYRO_SWITCH_BOOL,
    .rateProperty = KX_SENSOR_PROPERTY_GYRO_ODR_INT,
    .rangeProperty = KX_SENSOR_PROPERTY_GYRO_FULL_SCALE_INT,
    .reportOffset = 12,
    .profileListFailure = "get gyro profile list from device failed!",
    .noFrameMessage = " The gryo frame is dropped because there is no buffer to allocate",
    .stopFailure = "stop GyroSensor faild!",
    .makeProfile = [](uint32_t range, uint32_t rate) -> std::shared_ptr<MotionStreamProfile> {
        return std::make_shared<GyroStreamProfile>(static_cast<KX_GYRO_FS_EM>(range),
                                                   static_cast<KX_SAMPLE_RATE_EM>(rate));
    },
    .ownProfile = [](StreamProfile& profile) -> std::shared_ptr<MotionStreamProfile> {
        return profile.as<GyroStreamProfile>();
    },
    .takeFrame = [](BufferManager& pool) -> Frame* { return pool.acquireFrame<GyroFrame>(); },
};

}  // namespace

GyroSensor::GyroSensor(std::shared_ptr<pal::HidDevice> hid, std::shared_ptr<DeviceCommand> command)
    : MotionSensor(std::move(hid), std::move(command), kGyroKind) {}

}  // namespace libkxsensor
