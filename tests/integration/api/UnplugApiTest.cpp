// A camera unplugged while a sensor or a pipeline streams through the flat interface: every call
// returns, failures arrive as error records, frames already delivered stay whole, and the handles
// go without leaving anything behind (the sanitizer trees check the leaks).
#include <string>

#include <gtest/gtest.h>

#include "FlatApiBed.hpp"

namespace kxtest {
namespace {

constexpr uint32_t kSetWaitMs = 5000;

using UnplugApi = OpenedQuilo2Bed;

// A call after the unplug either succeeds or leaves one record with a message.
void expectReturnedCleanly(const ErrorSlot& error) {
    if (error.failed()) {
        EXPECT_FALSE(error.message().empty());
        EXPECT_EQ(kx_error_status(error.get()), KX_STATUS_ERROR);
    }
}

TEST_F(UnplugApi, ASensorStreamingWhenTheCameraGoesStopsAndFailsWithRecords) {
    SensorHandle color = sensorOf(device(), KX_SENSOR_COLOR);
    FrameInbox inbox;
    ErrorSlot error;
    kx_sensor_start(color.get(), nullptr, FrameInbox::take, &inbox, error.out());
    ASSERT_FALSE(error.failed()) << error.message();
    ASSERT_TRUE(inbox.waitFor(3));

    detach(*attached_);
    FrameHandle held(inbox.takeLatest());
    ASSERT_NE(held, nullptr);
    kx_sensor_stop(color.get(), error.out());
    expectReturnedCleanly(error);
    const size_t stopped = inbox.size();

    kx_sensor_start(color.get(), nullptr, FrameInbox::take, &inbox, error.out());
    EXPECT_TRUE(error.failed());  // the camera is gone
    expectReturnedCleanly(error);
    kx_sensor_stop(color.get(), error.out());
    expectReturnedCleanly(error);
    EXPECT_EQ(kx_device_get_int_property(device(), KX_DEVICE_PROPERTY_LASER_PULSE_WIDTH_INT, error.out()), -1);
    EXPECT_TRUE(error.failed());
    EXPECT_EQ(error.function(), "kx_device_get_int_property");
    EXPECT_EQ(inbox.size(), stopped);

    EXPECT_EQ(kx_frame_data_size(held.get(), error.out()), 64u * 40 * 2);
    EXPECT_EQ(kx_frame_get_type(held.get(), error.out()), KX_FRAME_COLOR);
    color.reset();
    pipeline_.reset();
    camera_.reset();
    EXPECT_NE(kx_frame_data(held.get(), error.out()), nullptr);
    EXPECT_FALSE(error.failed()) << error.message();
}

// A pipeline whose camera goes: waits end with nothing, stop and a new start return, and the
// sets still held stay valid after the pipeline is deleted.
TEST_F(UnplugApi, APipelineStreamingWhenTheCameraGoesReturnsFromEveryCall) {
    for (const bool withCallback : {false, true}) {
        SCOPED_TRACE(withCallback ? "callback" : "wait");
        if (withCallback) {  // the camera again, plugged back
            attached_ = &attach(withSmallFrames(kxemu::quilo2Camera({1, {2}}, "QII0001")));
            camera_ = openCamera(0x0660);
            ASSERT_NE(camera_->device, nullptr);
            pipeline_ = pipelineOver(device());
            ASSERT_NE(pipeline_, nullptr);
        }
        FrameInbox inbox;
        ErrorSlot error;
        if (withCallback) {
            kx_pipeline_start_with_callback(pipeline(), nullptr, FrameInbox::take, &inbox, error.out());
            ASSERT_TRUE(inbox.waitFor(3));
        } else {
            kx_pipeline_start(pipeline(), error.out());
        }
        ASSERT_FALSE(error.failed()) << error.message();
        FrameSetHandle held(withCallback ? inbox.takeLatest()
                                         : kx_pipeline_wait_for_frames(pipeline(), kSetWaitMs, error.out()));
        ASSERT_NE(held, nullptr);

        detach(*attached_);
        // Sets made before the unplug may still wait in the queue; then the waits end empty.
        for (int i = 0; i < 20; ++i) {
            FrameSetHandle late(kx_pipeline_wait_for_frames(pipeline(), 100, error.out()));
            if (!late) {
                break;
            }
        }
        EXPECT_FALSE(error.failed()) << error.message();
        kx_pipeline_stop(pipeline(), error.out());
        expectReturnedCleanly(error);
        kx_pipeline_start(pipeline(), error.out());
        expectReturnedCleanly(error);
        kx_pipeline_stop(pipeline(), error.out());
        expectReturnedCleanly(error);
        pipeline_.reset();
        camera_.reset();

        EXPECT_EQ(kx_frame_set_frame_count(held.get(), error.out()), 5u);
        FrameHandle member(kx_frame_set_color_frame(held.get(), error.out()));
        if (member) {
            EXPECT_EQ(kx_frame_data_size(member.get(), error.out()), 64u * 40 * 2);
        }
        EXPECT_FALSE(error.failed()) << error.message();
    }
}

}  // namespace
}  // namespace kxtest
