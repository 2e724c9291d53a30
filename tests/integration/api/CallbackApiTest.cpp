// Application callbacks that use the flat interface on the library's threads: they delete the
// frames they are given and stop or let go of the sensor, pipeline or filter that calls them,
// while the application's thread goes on calling in (run under ThreadSanitizer too).
#include <atomic>
#include <optional>

#include <gtest/gtest.h>

#include "FlatApiBed.hpp"
#include "kxtest/Eventually.hpp"

namespace kxtest {
namespace {

constexpr size_t kFramesBeforeStop = 4;

using CallbackApi = OpenedQuilo2Bed;

// What a callback works on: the object that calls it, and what it did.
template <class Target>
struct SelfEndingRun {
    Target* target = nullptr;
    std::atomic<size_t> frames{0};
    std::atomic<bool> done{false};
    std::atomic<bool> failed{false};

    // Reads the frame, deletes it, and on the kFramesBeforeStop-th one runs `finish`; `done` is
    // the last it touches, so the test may end once it is set.
    template <class Finish>
    void handle(kx_frame* frame, Finish&& finish) {
        kx_error* error = nullptr;
        kx_frame_data(frame, &error);
        kx_frame_time_stamp(frame, &error);
        kx_delete_frame(frame, &error);
        const bool last = ++frames == kFramesBeforeStop;
        if (last) {
            finish(&error);
        }
        if (error != nullptr) {
            failed = true;
            kx_delete_error(error);
        }
        if (last) {
            done = true;
        }
    }
};

TEST_F(CallbackApi, AFrameSetCallbackStopsItsOwnPipeline) {
    kx_pipeline* pipeline = this->pipeline();
    SelfEndingRun<kx_pipeline> run{pipeline};
    ErrorSlot error;
    kx_pipeline_start_with_callback(
        pipeline, nullptr,
        [](kx_frame* set, void* data) {
            auto* self = static_cast<SelfEndingRun<kx_pipeline>*>(data);
            self->handle(set, [&](kx_error** e) { kx_pipeline_stop(self->target, e); });
        },
        &run, error.out());
    ASSERT_FALSE(error.failed()) << error.message();
    // The application keeps calling in meanwhile.
    ASSERT_TRUE(eventually([&] {
        EXPECT_EQ(profilesOf(pipeline, KX_SENSOR_COLOR).size(), 2u);
        return run.done.load();
    }));
    EXPECT_FALSE(run.failed);
    // Stopped from inside, the pipeline starts again from outside.
    kx_pipeline_start(pipeline, error.out());
    FrameSetHandle set(kx_pipeline_wait_for_frames(pipeline, 5000, error.out()));
    EXPECT_NE(set, nullptr);
    kx_pipeline_stop(pipeline, error.out());
    EXPECT_FALSE(error.failed()) << error.message();
}

TEST_F(CallbackApi, AFrameSetCallbackDeletesItsOwnPipeline) {
    SelfEndingRun<kx_pipeline> run{pipeline_.release()};
    ErrorSlot error;
    kx_pipeline_start_with_callback(
        run.target, nullptr,
        [](kx_frame* set, void* data) {
            auto* self = static_cast<SelfEndingRun<kx_pipeline>*>(data);
            self->handle(set, [&](kx_error** e) { kx_delete_pipeline(self->target, e); });
        },
        &run, error.out());
    ASSERT_FALSE(error.failed()) << error.message();
    ASSERT_TRUE(eventually([&] { return run.done.load(); }));
    EXPECT_FALSE(run.failed);
    // The device stays usable through its own handle.
    SensorListHandle sensors(kx_device_get_sensor_list(device(), error.out()));
    EXPECT_NE(sensors, nullptr);
    EXPECT_FALSE(error.failed()) << error.message();
}

TEST_F(CallbackApi, AFrameCallbackStopsItsOwnSensor) {
    SensorHandle depth = sensorOf(device(), KX_SENSOR_DEPTH);
    SelfEndingRun<kx_sensor> run{depth.get()};
    ErrorSlot error;
    kx_sensor_start(
        depth.get(), nullptr,
        [](kx_frame* frame, void* data) {
            auto* self = static_cast<SelfEndingRun<kx_sensor>*>(data);
            self->handle(frame, [&](kx_error** e) { kx_sensor_stop(self->target, e); });
        },
        &run, error.out());
    ASSERT_FALSE(error.failed()) << error.message();
    // Meanwhile the application reads the sensor.
    ASSERT_TRUE(eventually([&] {
        EXPECT_EQ(kx_sensor_get_type(depth.get(), nullptr), KX_SENSOR_DEPTH);
        return run.done.load();
    }));
    EXPECT_FALSE(run.failed);
    // Stopped from its own callback, the sensor starts again.
    FrameInbox inbox;
    kx_sensor_start(depth.get(), nullptr, FrameInbox::take, &inbox, error.out());
    EXPECT_TRUE(inbox.waitFor(2));
    kx_sensor_stop(depth.get(), error.out());
    EXPECT_FALSE(error.failed()) << error.message();
}

TEST_F(CallbackApi, AFilterCallbackStopsItsOwnFilter) {
    kx_pipeline* pipeline = this->pipeline();
    FilterHandle filter(kx_pipeline_create_format_convert_filter(pipeline, nullptr));
    ASSERT_NE(filter, nullptr);
    SelfEndingRun<kx_filter> run{filter.get()};
    ErrorSlot error;
    kx_format_convert_filter_set_format(filter.get(), KX_CONVERT_YUYV_TO_RGB888, error.out());
    kx_filter_set_callback(
        filter.get(),
        [](kx_frame* frame, void* data) {
            auto* self = static_cast<SelfEndingRun<kx_filter>*>(data);
            self->handle(frame, [&](kx_error** e) { kx_filter_stop(self->target, e); });
        },
        &run, error.out());
    ASSERT_TRUE(kx_filter_start(filter.get(), error.out()));
    ConfigHandle config(kx_create_config(error.out()));
    const ProfileList color = profilesOf(pipeline, KX_SENSOR_COLOR);
    kx_config_enable_stream(config.get(), color[0], error.out());
    kx_pipeline_start_with_config(pipeline, config.get(), error.out());
    ASSERT_FALSE(error.failed()) << error.message();
    for (int i = 0; i < 100 && !run.done; ++i) {
        FrameSetHandle set(kx_pipeline_wait_for_frames(pipeline, 5000, error.out()));
        ASSERT_NE(set, nullptr);
        FrameHandle frame(kx_frame_set_color_frame(set.get(), error.out()));
        kx_filter_push_frame(filter.get(), frame.get(), error.out());
    }
    EXPECT_TRUE(run.done);
    EXPECT_FALSE(run.failed);
    kx_pipeline_stop(pipeline, error.out());
    EXPECT_FALSE(error.failed()) << error.message();
}

}  // namespace
}  // namespace kxtest
