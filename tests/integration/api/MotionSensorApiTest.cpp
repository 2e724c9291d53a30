// The flat sensor, profile and frame functions over the motion sensors of a time-of-flight
// camera's inertial unit (white-box: the handles are made around sensors the test builds, as no
// device class with an inertial unit is served yet): their profiles, a start without a profile,
// the reports' values, and the refusals of the other frame kinds.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <kavrix/KavrixSDK.h>

#include "MotionSensorBed.hpp"
#include "impl/FlatHandles.hpp"
#include "kxemu/MotionReport.hpp"

namespace libkxsensor {
namespace {

// The handles a callback was given, deleted when the test ends.
struct Delivered {
    static void take(kx_frame* frame, void* self) {
        auto* delivered = static_cast<Delivered*>(self);
        std::lock_guard lock(delivered->mutex);
        delivered->frames.push_back(frame);
    }
    ~Delivered() {
        for (kx_frame* frame : frames) {
            kx_delete_frame(frame, nullptr);
        }
    }
    size_t size() {
        std::lock_guard lock(mutex);
        return frames.size();
    }
    kx_frame* at(size_t index) {
        std::lock_guard lock(mutex);
        return frames.at(index);
    }
    bool waitFor(size_t count) {
        return kxtest::eventually([&] { return size() >= count; });
    }

    std::mutex mutex;
    std::vector<kx_frame*> frames;
};

struct ErrorOut {
    ~ErrorOut() { kx_delete_error(error); }
    kx_error** out() {
        kx_delete_error(error);
        error = nullptr;
        return &error;
    }
    std::string message() const { return error ? error->message : ""; }

    kx_error* error = nullptr;
};

// Flat handles around the bed's sensors.
class MotionSensorApi : public kxtest::MotionSensorBed {
protected:
    void SetUp() override {
        MotionSensorBed::SetUp();
        accelHandle_.sensor = accel_;
        gyroHandle_.sensor = gyro_;
    }
    void TearDown() override {
        accelHandle_.sensor.reset();
        gyroHandle_.sensor.reset();
        MotionSensorBed::TearDown();
    }

    kx_sensor accelHandle_;
    kx_sensor gyroHandle_;
};

TEST_F(MotionSensorApi, ProfilesCarryTheDevicesCodesAndAreNoVideoProfiles) {
    ErrorOut error;
    uint32_t count = 0;
    kx_stream_profile** accel = kx_sensor_get_stream_profiles(&accelHandle_, &count, error.out());
    ASSERT_EQ(count, 4u);
    std::vector<std::pair<uint32_t, uint32_t>> codes;
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(kx_stream_profile_type(accel[i], error.out()), KX_STREAM_ACCEL);
        EXPECT_EQ(kx_stream_profile_format(accel[i], error.out()), KX_FORMAT_ACCEL);
        codes.emplace_back(kx_accel_stream_profile_sample_rate(accel[i], error.out()),
                           kx_accel_stream_profile_full_scale_range(accel[i], error.out()));
    }
    EXPECT_EQ(codes, (std::vector<std::pair<uint32_t, uint32_t>>{{2, 1}, {2, 3}, {5, 1}, {5, 3}}));
    EXPECT_EQ(error.error, nullptr) << error.message();

    kx_stream_profile** gyro = kx_sensor_get_stream_profiles(&gyroHandle_, &count, error.out());
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(kx_gyro_stream_profile_full_scale_range(gyro[1], error.out()), 6u);
    EXPECT_EQ(kx_gyro_stream_profile_sample_rate(gyro[1], error.out()), 4u);
    EXPECT_EQ(error.error, nullptr) << error.message();

    EXPECT_EQ(kx_accel_stream_profile_sample_rate(gyro[0], error.out()), 0u);
    EXPECT_EQ(error.message(), "It's not a accel stream profile!");
    EXPECT_EQ(kx_gyro_stream_profile_full_scale_range(accel[0], error.out()), 0u);
    EXPECT_EQ(error.message(), "It's not a gyro stream profile!");
    EXPECT_EQ(kx_stream_profile_width(gyro[0], error.out()), 0xFFFFFFFFu);
    EXPECT_EQ(error.message(), "It's not a video stream profile!");
    EXPECT_EQ(kx_error_exception_type(error.error), KX_EXCEPTION_TYPE_UNSUPPORTED_OPERATION);
    EXPECT_EQ(kx_video_stream_profile_fps(accel[1], error.out()), 0xFFFFFFFFu);
    EXPECT_STREQ(kx_error_function(error.error), "kx_video_stream_profile_fps");
    kx_delete_stream_profiles(accel, 4, nullptr);
    kx_delete_stream_profiles(gyro, 2, nullptr);
}

// Without a profile a motion sensor, which has no default, starts with its first; each report
// becomes one accelerometer and one gyroscope frame with the report's values.
TEST_F(MotionSensorApi, FramesCarryTheReportsValuesAndRefuseTheOtherKindsAccessors) {
    Delivered accelFrames;
    Delivered gyroFrames;
    ErrorOut error;
    kx_sensor_start(&accelHandle_, nullptr, Delivered::take, &accelFrames, error.out());
    kx_sensor_start(&gyroHandle_, nullptr, Delivered::take, &gyroFrames, error.out());
    ASSERT_EQ(error.error, nullptr) << error.message();
    EXPECT_EQ(property(KX_SENSOR_PROPERTY_ACCEL_ODR_INT), 2);  // the first profile's codes
    EXPECT_EQ(property(KX_SENSOR_PROPERTY_ACCEL_FULL_SCALE_INT), 1);

    const kxemu::MotionSample sample{
        .accel = {0.5f, -9.8f, 1.25f}, .gyro = {0.01f, 0.02f, -0.03f}, .ticks = 4200, .temperature = 36.5f};
    usb().sendHidReport(kxemu::encodeMotionReport(sample));
    ASSERT_TRUE(accelFrames.waitFor(1));
    ASSERT_TRUE(gyroFrames.waitFor(1));
    kx_frame* accel = accelFrames.at(0);
    kx_frame* gyro = gyroFrames.at(0);

    EXPECT_EQ(kx_frame_get_type(accel, error.out()), KX_FRAME_ACCEL);
    EXPECT_EQ(kx_frame_get_type(gyro, error.out()), KX_FRAME_GYRO);
    EXPECT_EQ(kx_frame_index(accel, error.out()), 0u);
    EXPECT_EQ(kx_frame_data_size(accel, error.out()), 16u);
    EXPECT_EQ(kx_frame_time_stamp(accel, error.out()), 4200u);
    EXPECT_GT(kx_frame_system_time_stamp(accel, error.out()), 1'600'000'000'000u);
    const KXAccelValue a = kx_accel_frame_value(accel, error.out());
    EXPECT_EQ(a.x, 0.5f);
    EXPECT_EQ(a.y, -9.8f);
    EXPECT_EQ(a.z, 1.25f);
    EXPECT_EQ(kx_accel_frame_temperature(accel, error.out()), 36.5f);
    const KXAccelValue g = kx_gyro_frame_value(gyro, error.out());
    EXPECT_EQ(g.x, 0.01f);
    EXPECT_EQ(g.y, 0.02f);
    EXPECT_EQ(g.z, -0.03f);
    EXPECT_EQ(kx_gyro_frame_temperature(gyro, error.out()), 36.5f);
    // The time-stamp accessor of motion frames checks no type.
    EXPECT_EQ(kx_imu_frame_time_stamp(gyro, error.out()), 4200u);
    EXPECT_EQ(error.error, nullptr) << error.message();

    struct Refusal {
        const char* function;
        bool (*call)(kx_frame*, kx_error**);
        const char* message;
    };
    const Refusal refusals[] = {
        {"kx_accel_frame_value",
         [](kx_frame* f, kx_error** e) {
             const KXAccelValue v = kx_accel_frame_value(f, e);
             return v.x == 0 && v.y == 0 && v.z == 0;
         },
         "It's not a accel frame!"},
        {"kx_accel_frame_temperature", [](kx_frame* f, kx_error** e) { return kx_accel_frame_temperature(f, e) == 0; },
         "It's not a accel frame!"},
        {"kx_frame_width", [](kx_frame* f, kx_error** e) { return kx_frame_width(f, e) == 0xFFFFFFFF; },
         "It's not a video frame!"},
        {"kx_video_frame_height", [](kx_frame* f, kx_error** e) { return kx_video_frame_height(f, e) == 0xFFFFFFFF; },
         "It's not a video frame!"},
        {"kx_frame_set_frame_count",
         [](kx_frame* f, kx_error** e) { return kx_frame_set_frame_count(f, e) == 0xFFFFFFFF; },
         "It's not a frame set!"},
        {"kx_frame_set_depth_frame",
         [](kx_frame* f, kx_error** e) { return kx_frame_set_depth_frame(f, e) == nullptr; }, "It's not a frame set!"},
        {"kx_depth_frame_get_value_scale",
         [](kx_frame* f, kx_error** e) { return kx_depth_frame_get_value_scale(f, e) == -1.0f; },
         "unsupported operation, object's type is not require type"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.function);
        EXPECT_TRUE(refusal.call(gyro, error.out()));
        EXPECT_EQ(error.message(), refusal.message);
        EXPECT_EQ(kx_error_exception_type(error.error), KX_EXCEPTION_TYPE_UNSUPPORTED_OPERATION);
        EXPECT_STREQ(kx_error_function(error.error), refusal.function);
    }
    EXPECT_EQ(kx_gyro_frame_value(accel, error.out()).x, 0.0f);
    EXPECT_EQ(error.message(), "It's not a gyro frame!");

    // Stop ends the half it is called on.
    kx_sensor_stop(&accelHandle_, error.out());
    EXPECT_EQ(property(KX_SENSOR_PROPERTY_ACCEL_SWITCH_BOOL), 0);
    usb().sendHidReport(kxemu::encodeMotionReport(sample));
    ASSERT_TRUE(gyroFrames.waitFor(2));
    EXPECT_EQ(accelFrames.size(), 1u);
    kx_sensor_stop(&gyroHandle_, error.out());
    EXPECT_EQ(error.error, nullptr) << error.message();
}

// A switch restarts the unit with the other profile's codes; the callback stays.
TEST_F(MotionSensorApi, SwitchingTheProfileWritesItsCodesAndKeepsTheCallback) {
    Delivered frames;
    ErrorOut error;
    uint32_t count = 0;
    kx_stream_profile** profiles = kx_sensor_get_stream_profiles(&accelHandle_, &count, error.out());
    ASSERT_EQ(count, 4u);
    kx_sensor_start(&accelHandle_, profiles[0], Delivered::take, &frames, error.out());
    kx_sensor_switch_profile(&accelHandle_, profiles[3], error.out());
    ASSERT_EQ(error.error, nullptr) << error.message();
    EXPECT_EQ(property(KX_SENSOR_PROPERTY_ACCEL_ODR_INT), 5);
    EXPECT_EQ(property(KX_SENSOR_PROPERTY_ACCEL_FULL_SCALE_INT), 3);
    EXPECT_EQ(property(KX_SENSOR_PROPERTY_ACCEL_SWITCH_BOOL), 1);
    usb().sendHidReport(kxemu::encodeMotionReport({}));
    EXPECT_TRUE(frames.waitFor(1));
    kx_sensor_stop(&accelHandle_, error.out());
    kx_delete_stream_profiles(profiles, count, nullptr);
}

}  // namespace
}  // namespace libkxsensor
