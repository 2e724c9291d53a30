// The pipeline, config and filter functions of the flat interface end to end over emulated
// cameras: creation with and without a camera, the start variants, waiting, frame sync, the
// pipeline's profiles, config and device, and filters fed with live frame sets.
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FlatApiBed.hpp"
#include "kxtest/LogCapture.hpp"

namespace kxtest {
namespace {

constexpr uint32_t kSetWaitMs = 5000;
constexpr const char* kSyncRefusal = "Quilo + device or Quilo + s device does not support frame sync !";

bool holdsEveryStream(kx_frame* set) {
    FrameHandle color(kx_frame_set_color_frame(set, nullptr));
    FrameHandle depth(kx_frame_set_depth_frame(set, nullptr));
    FrameHandle ir(kx_frame_set_ir_frame(set, nullptr));
    return color && depth && ir;
}

using PipelineWithoutCamera = FlatApiBed;

// The failed creation lets go of the context it made.
TEST_F(PipelineWithoutCamera, IsRefusedAndTheContextGoesAgain) {
    LogCapture log;
    ErrorSlot error;
    EXPECT_EQ(kx_create_pipeline(error.out()), nullptr);
    EXPECT_EQ(error.message(), "No device found, fail to create pipeline!");
    EXPECT_EQ(error.type(), KX_EXCEPTION_TYPE_UNSUPPORTED_OPERATION);
    EXPECT_EQ(error.function(), "kx_create_pipeline");
    EXPECT_EQ(error.args(), "");
    EXPECT_EQ(log.find("Context Destroyed").size(), 1u);
}

class PipelineApi : public OpenedQuilo2Bed {
protected:
    FrameSetHandle waitForSet() { return FrameSetHandle(kx_pipeline_wait_for_frames(pipeline(), kSetWaitMs, nullptr)); }
    // Waits for a set of every stream.
    FrameSetHandle fullSet() {
        for (int i = 0; i < 30; ++i) {
            FrameSetHandle set = waitForSet();
            if (!set || holdsEveryStream(set.get())) {
                return set;
            }
        }
        return nullptr;
    }
};

TEST_F(PipelineApi, TheFirstCameraMakesAPipelineThatHoldsItsDeviceOpen) {
    pipeline_.reset();
    camera_.reset();
    ContextHandle context = createContext();
    ErrorSlot error;
    PipelineHandle pipeline(kx_create_pipeline(error.out()));
    ASSERT_NE(pipeline, nullptr) << error.message();
    DeviceHandle device(kx_pipeline_get_device(pipeline.get(), error.out()));
    ASSERT_NE(device, nullptr);
    DeviceListHandle list = queryDevices(context.get());
    EXPECT_EQ(kx_get_device(list.get(), 0, error.out()), nullptr);
    EXPECT_EQ(error.type(), KX_EXCEPTION_TYPE_INVALID_VALUE);
    // The device handle keeps the camera open after its pipeline.
    pipeline.reset();
    EXPECT_EQ(kx_get_device(list.get(), 0, error.out()), nullptr);
    EXPECT_EQ(error.type(), KX_EXCEPTION_TYPE_INVALID_VALUE);
    device.reset();
    DeviceHandle reopened(kx_get_device(list.get(), 0, error.out()));
    EXPECT_NE(reopened, nullptr) << error.message();
}

// kx_pipeline_start and a start with no config both start every stream of the device.
TEST_F(PipelineApi, TheStartsWithoutConfigStreamEveryStream) {
    for (const bool plain : {true, false}) {
        SCOPED_TRACE(plain ? "kx_pipeline_start" : "kx_pipeline_start_with_config");
        ErrorSlot error;
        if (plain) {
            kx_pipeline_start(pipeline(), error.out());
        } else {
            kx_pipeline_start_with_config(pipeline(), nullptr, error.out());
        }
        ASSERT_FALSE(error.failed()) << error.message();
        EXPECT_NE(fullSet(), nullptr);
        ConfigHandle config(kx_pipeline_get_config(pipeline(), error.out()));
        EXPECT_NE(config, nullptr);
        kx_pipeline_stop(pipeline(), error.out());
        EXPECT_FALSE(error.failed()) << error.message();
    }
}

TEST_F(PipelineApi, AConfiguredStartStreamsTheProfilesEnabled) {
    ErrorSlot error;
    EXPECT_EQ(kx_pipeline_get_config(pipeline(), error.out()), nullptr);
    EXPECT_EQ(error.message(), "Pipeline has not been started!");
    EXPECT_EQ(error.type(), KX_EXCEPTION_TYPE_WRONG_API_CALL_SEQUENCE);

    const ProfileList color = profilesOf(pipeline(), KX_SENSOR_COLOR);
    const ProfileList depth = profilesOf(pipeline(), KX_SENSOR_DEPTH);
    ConfigHandle config(kx_create_config(error.out()));
    kx_config_enable_stream(config.get(), findProfile(depth, KX_FORMAT_Y16, 64), error.out());
    kx_config_enable_stream(config.get(), findProfile(color, KX_FORMAT_YUYV, 64), error.out());
    // The later profile of a type replaces the earlier; a motion type and the all-stream
    // switches change nothing.
    kx_config_enable_stream(config.get(), findProfile(color, KX_FORMAT_YUYV, 32), error.out());
    kx_config_disable_stream(config.get(), KX_STREAM_ACCEL, error.out());
    kx_config_enable_all_stream(config.get(), error.out());
    kx_config_disable_all_stream(config.get(), error.out());
    kx_config_disable_stream(config.get(), KX_STREAM_DEPTH, error.out());
    kx_pipeline_start_with_config(pipeline(), config.get(), error.out());
    ASSERT_FALSE(error.failed()) << error.message();

    for (int i = 0; i < 3; ++i) {
        FrameSetHandle set = waitForSet();
        ASSERT_NE(set, nullptr);
        FrameHandle frame(kx_frame_set_color_frame(set.get(), error.out()));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(kx_frame_width(frame.get(), error.out()), 32u);
        EXPECT_EQ(kx_frame_set_depth_frame(set.get(), error.out()), nullptr);
    }
    EXPECT_FALSE(error.failed()) << error.message();
    kx_pipeline_stop(pipeline(), error.out());
}

TEST_F(PipelineApi, ACallbackStartHandsEverySetToTheCallbackOnThePipelinesThread) {
    FrameInbox inbox;
    ErrorSlot error;
    kx_pipeline_start_with_callback(pipeline(), nullptr, FrameInbox::take, &inbox, error.out());
    ASSERT_FALSE(error.failed()) << error.message();
    ASSERT_TRUE(inbox.waitFor(3));
    // Nothing goes to the output queue meanwhile.
    EXPECT_EQ(kx_pipeline_wait_for_frames(pipeline(), 50, error.out()), nullptr);
    kx_pipeline_stop(pipeline(), error.out());
    EXPECT_FALSE(error.failed()) << error.message();
    for (const FrameFacts& facts : inbox.facts()) {
        EXPECT_EQ(facts.type, KX_FRAME_SET);
        EXPECT_EQ(facts.userData, &inbox);
        EXPECT_NE(facts.thread, std::this_thread::get_id());
    }
    kx_pipeline_start_with_callback(pipeline(), nullptr, nullptr, &inbox, error.out());
    EXPECT_EQ(error.message(), "callback is NULL!");
    EXPECT_EQ(error.args(), "pipeline:" + addressText(pipeline()) + ", config:nullptr, cookie:" + addressText(&inbox));
}

TEST_F(PipelineApi, AWaitThatTimesOutGivesNoSetAndNoRecord) {
    LogCapture log;
    ErrorSlot error;
    EXPECT_EQ(kx_pipeline_wait_for_frames(pipeline(), 100, error.out()), nullptr);
    EXPECT_FALSE(error.failed());
    EXPECT_EQ(log.find("frameSet is nullptr", google::GLOG_WARNING).size(), 1u);
}

TEST_F(PipelineApi, FrameSyncPairsColourAndDepthUntilItIsSwitchedOff) {
    LogCapture log;
    ErrorSlot error;
    kx_pipeline_enable_frame_sync(pipeline(), error.out());
    kx_pipeline_start(pipeline(), error.out());
    ASSERT_FALSE(error.failed()) << error.message();
    for (int i = 0; i < 5; ++i) {
        FrameSetHandle set = waitForSet();
        ASSERT_NE(set, nullptr);
        FrameHandle color(kx_frame_set_color_frame(set.get(), nullptr));
        EXPECT_NE(color, nullptr);  // with sync on every set has colour
    }
    kx_pipeline_disable_frame_sync(pipeline(), error.out());
    EXPECT_NE(waitForSet(), nullptr);
    kx_pipeline_stop(pipeline(), error.out());
    EXPECT_FALSE(error.failed()) << error.message();
    EXPECT_FALSE(log.contains(kSyncRefusal));
}

TEST_F(PipelineApi, TheProfilesAreThoseOfEachSensorInTheDevicesOrder) {
    std::vector<std::pair<kx_stream_type, uint32_t>> expected;
    ErrorSlot error;
    SensorListHandle sensors(kx_device_get_sensor_list(device(), error.out()));
    const uint32_t sensorCount = kx_sensor_list_get_sensor_count(sensors.get(), error.out());
    for (uint32_t i = 0; i < sensorCount; ++i) {
        const kx_sensor_type type = kx_sensor_list_get_sensor_type(sensors.get(), i, error.out());
        const ProfileList own = profilesOf(pipeline(), type);
        for (uint32_t p = 0; p < own.size(); ++p) {
            expected.emplace_back(kx_stream_profile_type(own[p], error.out()),
                                  kx_stream_profile_width(own[p], error.out()));
        }
    }
    EXPECT_EQ(expected.size(), 7u);  // 2 colour, 3 depth, 2 IR

    uint32_t count = 0;
    kx_stream_profile** all = kx_pipeline_get_all_stream_profiles(pipeline(), &count, error.out());
    const ProfileList list(all, count);
    std::vector<std::pair<kx_stream_type, uint32_t>> got;
    for (uint32_t p = 0; p < list.size(); ++p) {
        got.emplace_back(kx_stream_profile_type(list[p], error.out()), kx_stream_profile_width(list[p], error.out()));
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(profilesOf(pipeline(), KX_SENSOR_ACCEL).size(), 0u);
    EXPECT_FALSE(error.failed()) << error.message();
}

// Sets still held when the pipeline goes stay whole and are freed afterwards.
TEST_F(PipelineApi, DeletingThePipelineWhileHoldingSetsLeavesThemValid) {
    ErrorSlot error;
    kx_pipeline_start(pipeline(), error.out());
    std::vector<FrameSetHandle> held;
    for (int i = 0; i < 5; ++i) {
        held.push_back(waitForSet());
        ASSERT_NE(held.back(), nullptr);
    }
    pipeline_.reset();
    camera_.reset();
    for (const FrameSetHandle& set : held) {
        EXPECT_EQ(kx_frame_set_frame_count(set.get(), error.out()), 5u);
        FrameHandle color(kx_frame_set_color_frame(set.get(), error.out()));
        if (color) {
            EXPECT_EQ(kx_frame_data_size(color.get(), error.out()), 64u * 40 * 2);
        }
    }
    EXPECT_FALSE(error.failed()) << error.message();
}

// The two Quilo + models cannot pair frames: the switch stays off with a warning and no record.
class PipelineOnQuiloPlus : public FlatApiBed, public testing::WithParamInterface<uint16_t> {};

TEST_P(PipelineOnQuiloPlus, RefusesFrameSyncWithAWarningOnly) {
    attach(withSmallFrames(kxemu::quiloCamera({1, {1}}, "QL0001", GetParam())));
    const OpenedCamera camera = openCamera(GetParam());
    ASSERT_NE(camera.device, nullptr);
    PipelineHandle pipeline = pipelineOver(camera.device.get());
    LogCapture log;
    ErrorSlot error;
    kx_pipeline_enable_frame_sync(pipeline.get(), error.out());
    EXPECT_FALSE(error.failed());
    EXPECT_EQ(log.find(kSyncRefusal, google::GLOG_WARNING).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Models, PipelineOnQuiloPlus, testing::Values(0x0636, 0x0637),
                         [](const testing::TestParamInfo<uint16_t>& info) {
                             return "Pid0x0" + std::to_string(info.param == 0x0636 ? 636 : 637);
                         });

}  // namespace
}  // namespace kxtest
