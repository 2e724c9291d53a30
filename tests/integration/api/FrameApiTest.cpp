// The frame and frame-set functions of the flat interface over the sets of a pipeline on an
// emulated camera: every accessor of each video frame type and of the set, the members of sets
// that hold only some streams, and frames that outlive their set, pipeline, sensor and camera.
#include <cstdint>
#include <numeric>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "FlatApiBed.hpp"

namespace kxtest {
namespace {

// Limits a single wait. setWith() gives up at the first wait that brings nothing, so a silent
// stream costs one such wait and not thirty.
constexpr uint32_t kSetWaitMs = 5000;

// Adds two steps to the opened camera and its pipeline: start() chooses the streams, then
// setWith() waits for a set that holds them. A failed assertion in start() ends only start(), and
// the test goes on to setWith(), whose null result the tests assert against.
class FrameApi : public OpenedQuilo2Bed {
protected:
    // Starts the pipeline with the first profile of each type given.
    void start(std::vector<kx_sensor_type> types) {
        ErrorSlot error;
        ConfigHandle config(kx_create_config(error.out()));
        for (const kx_sensor_type type : types) {
            // The list and its handles are freed at the end of each round, and the config at the
            // end of the function, so the pipeline streams on without either.
            const ProfileList profiles = profilesOf(pipeline_.get(), type);
            ASSERT_GT(profiles.size(), 0u);
            kx_config_enable_stream(config.get(), profiles[0], error.out());
        }
        kx_pipeline_start_with_config(pipeline_.get(), config.get(), error.out());
        ASSERT_FALSE(error.failed()) << error.message();
    }
    // Waits for a set that holds a member of every type given.
    FrameSetHandle setWith(std::vector<kx_frame* (*)(kx_frame*, kx_error**)> members) {
        for (int i = 0; i < 30; ++i) {
            FrameSetHandle set(kx_pipeline_wait_for_frames(pipeline_.get(), kSetWaitMs, nullptr));
            if (!set) {
                break;
            }
            bool every = true;
            for (const auto member : members) {
                // Looked up only to see whether it is there, and freed at once; a test fetches the
                // member again from the set it gets.
                FrameHandle frame(member(set.get(), nullptr));
                every = every && frame != nullptr;
            }
            if (every) {
                return set;
            }
        }
        // A fatal assertion needs a function returning void, so the failure is recorded this way
        // and a null set returned.
        ADD_FAILURE() << "no set with every member asked for";
        return nullptr;
    }
};

// Sums every byte, so that a read past the frame's buffer or of a recycled one shows under ASan.
uint64_t byteSum(kx_frame* frame) {
    const auto* data = static_cast<const uint8_t*>(kx_frame_data(frame, nullptr));
    // The type of the start value is the type of the sum: a plain 0 would add up in an int.
    return std::accumulate(data, data + kx_frame_data_size(frame, nullptr), uint64_t{0});
}

TEST_F(FrameApi, EveryAccessorOfEachVideoFrameTypeAndOfTheSet) {
    start({KX_SENSOR_IR, KX_SENSOR_COLOR, KX_SENSOR_DEPTH});
    FrameSetHandle set = setWith({kx_frame_set_color_frame, kx_frame_set_depth_frame, kx_frame_set_ir_frame});
    ASSERT_NE(set, nullptr);
    ErrorSlot error;
    EXPECT_EQ(kx_frame_get_type(set.get(), error.out()), KX_FRAME_SET);
    EXPECT_EQ(kx_frame_set_frame_count(set.get(), error.out()), 5u);
    // The set's data is counted as one pointer for each of its five slots, 40 bytes where pointers
    // take 8.
    EXPECT_EQ(kx_frame_data_size(set.get(), error.out()), 5u * sizeof(void*));
    EXPECT_NE(kx_frame_data(set.get(), error.out()), nullptr);
    // A set is no video frame, so the width is all ones and the record names the argument at
    // fault. The record has to be read before the next error.out(), which frees it.
    EXPECT_EQ(kx_frame_width(set.get(), error.out()), 0xFFFFFFFFu);
    EXPECT_EQ(error.message(), "It's not a video frame!");
    EXPECT_EQ(error.args(), "frame:" + addressText(set.get()));

    // One row per stream: how to fetch the member from the set, and what it must then say of
    // itself.
    struct Member {
        kx_frame* (*take)(kx_frame*, kx_error**);
        kx_frame_type type;
        kx_format format;
        uint32_t bytesPerPixel;
    };
    for (const Member& member : {Member{kx_frame_set_color_frame, KX_FRAME_COLOR, KX_FORMAT_YUYV, 2},
                                 Member{kx_frame_set_depth_frame, KX_FRAME_DEPTH, KX_FORMAT_Y16, 2},
                                 Member{kx_frame_set_ir_frame, KX_FRAME_IR, KX_FORMAT_Y16, 2}}) {
        SCOPED_TRACE(member.type);
        FrameHandle frame(member.take(set.get(), error.out()));
        ASSERT_NE(frame, nullptr);
        kx_frame* f = frame.get();
        EXPECT_EQ(kx_frame_get_type(f, error.out()), member.type);
        EXPECT_EQ(kx_frame_format(f, error.out()), member.format);
        EXPECT_EQ(kx_frame_width(f, error.out()), 64u);
        EXPECT_EQ(kx_video_frame_width(f, error.out()), 64u);
        EXPECT_EQ(kx_frame_height(f, error.out()), 40u);
        EXPECT_EQ(kx_video_frame_height(f, error.out()), 40u);
        // 64 * 40 pixels of 2 bytes make 5120 bytes.
        EXPECT_EQ(kx_frame_data_size(f, error.out()), 64u * 40 * member.bytesPerPixel);
        EXPECT_NE(kx_frame_data(f, error.out()), nullptr);
        EXPECT_LT(kx_frame_index(f, error.out()), 1000u);
        EXPECT_EQ(kx_imu_frame_time_stamp(f, error.out()), kx_frame_time_stamp(f, error.out()));
        EXPECT_GT(kx_frame_system_time_stamp(f, error.out()), 1'600'000'000'000u);
        EXPECT_NE(kx_frame_metadata(f, error.out()), nullptr);
        EXPECT_LE(kx_frame_metadata_size(f, error.out()), 256u);
        ASSERT_FALSE(error.failed()) << error.message();
        // From here on the calls are meant to fail. The value returned depends on the function:
        // all ones for this count, 0 for the temperature below, so the message is compared as
        // well.
        EXPECT_EQ(kx_frame_set_frame_count(f, error.out()), 0xFFFFFFFFu);
        EXPECT_EQ(error.message(), "It's not a frame set!");
        EXPECT_EQ(error.args(), "frame_set:" + addressText(f));
        EXPECT_EQ(kx_accel_frame_temperature(f, error.out()), 0.0f);
        EXPECT_EQ(error.message(), "It's not a accel frame!");
    }
}

// The depth scale is the depth frame's own: the Quilo2 depth unit sets it.
TEST_F(FrameApi, TheDepthValueScaleIsTheFramesOwn) {
    ErrorSlot error;
    // Written before the pipeline starts, so the stream begins with this unit.
    kx_device_set_int_property(camera_->device.get(), KX_DEVICE_PROPERTY_DEPTH_UNIT_INT, 4, error.out());
    ASSERT_FALSE(error.failed()) << error.message();
    start({KX_SENSOR_DEPTH});
    FrameSetHandle set = setWith({kx_frame_set_depth_frame});
    ASSERT_NE(set, nullptr);
    FrameHandle depth(kx_frame_set_depth_frame(set.get(), error.out()));
    // Unit 4 must give a scale of 0.2. EXPECT_EQ compares floats exactly, so the library's result
    // has to be the very float 0.2f.
    EXPECT_EQ(kx_depth_frame_get_value_scale(depth.get(), error.out()), 0.2f);
    EXPECT_FALSE(error.failed()) << error.message();
    // Holding a depth frame does not make the set one: asked directly, it answers -1 and an error.
    EXPECT_EQ(kx_depth_frame_get_value_scale(set.get(), error.out()), -1.0f);
    EXPECT_EQ(error.type(), KX_EXCEPTION_TYPE_UNSUPPORTED_OPERATION);
}

TEST_F(FrameApi, ASetOfOneStreamHasFiveSlotsAndNoOtherMembers) {
    start({KX_SENSOR_COLOR});
    // Colour is the only stream enabled, so the first set is taken as it comes, without the
    // retries of setWith().
    FrameSetHandle set(kx_pipeline_wait_for_frames(pipeline_.get(), kSetWaitMs, nullptr));
    ASSERT_NE(set, nullptr);
    ErrorSlot error;
    EXPECT_EQ(kx_frame_set_frame_count(set.get(), error.out()), 5u);
    FrameHandle color(kx_frame_set_color_frame(set.get(), error.out()));
    EXPECT_NE(color, nullptr);
    // A missing member is an ordinary null answer, so there is no handle to own here.
    EXPECT_EQ(kx_frame_set_depth_frame(set.get(), error.out()), nullptr);
    EXPECT_EQ(kx_frame_set_ir_frame(set.get(), error.out()), nullptr);
    EXPECT_EQ(kx_frame_set_points_frame(set.get(), error.out()), nullptr);
    EXPECT_FALSE(error.failed()) << error.message();
    // Each lookup is a new handle of its own.
    FrameHandle again(kx_frame_set_color_frame(set.get(), error.out()));
    EXPECT_NE(again.get(), color.get());
    // Two handles, one buffer: a lookup shares the pixels and does not copy them.
    EXPECT_EQ(kx_frame_data(again.get(), error.out()), kx_frame_data(color.get(), error.out()));
}

// Members, sets and frames stay whole after whatever made them is gone.
TEST_F(FrameApi, AMemberOutlivesItsSetAndBothOutliveThePipelineAndTheCamera) {
    start({KX_SENSOR_COLOR, KX_SENSOR_DEPTH});
    FrameSetHandle set = setWith({kx_frame_set_depth_frame});
    ASSERT_NE(set, nullptr);
    // A second set, kept whole to the end, while the first is dropped early to leave its depth
    // frame on its own.
    FrameSetHandle kept = setWith({kx_frame_set_color_frame});
    ASSERT_NE(kept, nullptr);
    ErrorSlot error;
    FrameHandle depth(kx_frame_set_depth_frame(set.get(), error.out()));
    ASSERT_NE(depth, nullptr);
    // Taken while everything is still alive; the later sums are compared with this one, so a
    // buffer reused for another frame would show.
    const uint64_t depthSum = byteSum(depth.get());
    const uint64_t index = kx_frame_index(depth.get(), error.out());
    set.reset();
    EXPECT_EQ(byteSum(depth.get()), depthSum);

    kx_pipeline_stop(pipeline_.get(), error.out());
    pipeline_.reset();
    // Empties the optional, so device() must not be called after this.
    camera_.reset();  // device, list and context
    EXPECT_EQ(byteSum(depth.get()), depthSum);
    EXPECT_EQ(kx_frame_index(depth.get(), error.out()), index);
    EXPECT_EQ(kx_frame_width(depth.get(), error.out()), 64u);
    // The set must still hand out new member handles after its pipeline, device and context are
    // gone.
    FrameHandle color(kx_frame_set_color_frame(kept.get(), error.out()));
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(kx_frame_data_size(color.get(), error.out()), 64u * 40 * 2);
    // The sum itself is not needed; the call is made to read every byte.
    byteSum(color.get());
    EXPECT_FALSE(error.failed()) << error.message();
}

TEST_F(FrameApi, FramesOfASensorOutliveTheSensorAndTheCamera) {
    SensorHandle ir = sensorOf(camera_->device.get(), KX_SENSOR_IR);
    FrameInbox inbox;
    ErrorSlot error;
    // No profile is given, so the choice is the library's; the size checked at the end expects 64
    // x 40 with two bytes per pixel.
    kx_sensor_start(ir.get(), nullptr, FrameInbox::take, &inbox, error.out());
    ASSERT_TRUE(inbox.waitFor(3));
    kx_sensor_stop(ir.get(), error.out());
    ASSERT_FALSE(error.failed()) << error.message();
    // Taken after the stop, when no callback is adding frames. Ownership passes to this handle,
    // and the inbox deletes only the frames it still keeps.
    FrameHandle frame(inbox.takeLatest());
    ASSERT_NE(frame, nullptr);
    const uint64_t sum = byteSum(frame.get());
    ir.reset();
    pipeline_.reset();
    camera_.reset();
    EXPECT_EQ(byteSum(frame.get()), sum);
    EXPECT_EQ(kx_frame_get_type(frame.get(), error.out()), KX_FRAME_IR);
    EXPECT_EQ(kx_frame_data_size(frame.get(), error.out()), 64u * 40 * 2);
    EXPECT_FALSE(error.failed()) << error.message();
}

TEST_F(FrameApi, DeletingNullHandlesDoesNothing) {
    // A plain pointer instead of an ErrorSlot, whose out() would free an earlier record before the
    // next call.
    kx_error* error = nullptr;
    kx_delete_frame(nullptr, &error);
    kx_delete_frame_set(nullptr, &error);
    kx_delete_pipeline(nullptr, &error);
    EXPECT_EQ(error, nullptr);
}

}  // namespace
}  // namespace kxtest
