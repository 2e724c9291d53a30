// The filter functions of the flat interface fed with the live frame sets of a pipeline: format
// conversion, point clouds with and without the camera's parameters, the filter thread, and
// setters given a filter of another kind.
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "FlatApiBed.hpp"
#include "kxtest/LogCapture.hpp"

namespace kxtest {
namespace {

// Longest wait for one frame set, in milliseconds. The helper below gives up at the first wait
// that brings nothing, so a silent pipeline costs one such wait and not thirty.
constexpr uint32_t kSetWaitMs = 5000;

// Adds a running pipeline to the opened camera, so that a test can wait for live sets straight
// away.
class FilterApi : public OpenedQuilo2Bed {
protected:
    void SetUp() override {
        OpenedQuilo2Bed::SetUp();
        // A skip or a failed assertion in the base ends only the base's SetUp. In both cases there
        // may be no pipeline to start, so this one has to stop as well.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ErrorSlot error;
        kx_pipeline_start(pipeline(), error.out());
        ASSERT_FALSE(error.failed()) << error.message();
    }

    // A set with a colour and a depth frame.
    FrameSetHandle setWithColourAndDepth() {
        // A set can arrive with just one of the two frames, so up to 30 are tried. A set that
        // lacks one is released at the end of its pass, before the next wait.
        for (int i = 0; i < 30; ++i) {
            FrameSetHandle set(kx_pipeline_wait_for_frames(pipeline(), kSetWaitMs, nullptr));
            if (!set) {
                break;
            }
            // These handles only test for presence and are released on return; the caller fetches
            // its own frames from the set.
            FrameHandle color(kx_frame_set_color_frame(set.get(), nullptr));
            FrameHandle depth(kx_frame_set_depth_frame(set.get(), nullptr));
            if (color && depth) {
                return set;
            }
        }
        // A function that returns a value cannot use a fatal assertion, so the failure is recorded
        // here and callers stop the test themselves on the null result.
        ADD_FAILURE() << "no set with colour and depth";
        return nullptr;
    }
    FilterHandle pointCloudFilter() {
        ErrorSlot error;
        FilterHandle filter(kx_pipeline_create_pointcloud_filter(pipeline(), error.out()));
        // Not fatal, for the same reason: the filter is returned even if it is null.
        EXPECT_NE(filter, nullptr) << error.message();
        return filter;
    }
};

TEST_F(FilterApi, TheFormatFilterConvertsALiveColourFrameToRgb) {
    ErrorSlot error;
    FilterHandle filter(kx_pipeline_create_format_convert_filter(pipeline(), error.out()));
    ASSERT_NE(filter, nullptr);
    kx_format_convert_filter_set_format(filter.get(), KX_CONVERT_YUYV_TO_RGB888, error.out());
    FrameSetHandle set = setWithColourAndDepth();
    ASSERT_NE(set, nullptr);
    FrameHandle color(kx_frame_set_color_frame(set.get(), error.out()));
    FrameHandle rgb(kx_filter_process(filter.get(), color.get(), error.out()));
    ASSERT_NE(rgb, nullptr) << error.message();
    EXPECT_EQ(kx_frame_get_type(rgb.get(), error.out()), KX_FRAME_COLOR);
    EXPECT_EQ(kx_frame_format(rgb.get(), error.out()), KX_FORMAT_RGB888);
    EXPECT_EQ(kx_frame_width(rgb.get(), error.out()), 64u);
    // Three bytes for each pixel: 64 * 40 * 3 = 7680.
    EXPECT_EQ(kx_frame_data_size(rgb.get(), error.out()), 64u * 40 * 3);
    EXPECT_EQ(kx_frame_format(color.get(), error.out()), KX_FORMAT_YUYV);  // the input stays as it was
    EXPECT_FALSE(error.failed()) << error.message();

    // A frame that does not fit the conversion gives no frame and no record.
    FrameHandle depth(kx_frame_set_depth_frame(set.get(), error.out()));
    // The filter is still set to convert YUYV, which a depth frame does not hold.
    EXPECT_EQ(kx_filter_process(filter.get(), depth.get(), error.out()), nullptr);
    EXPECT_FALSE(error.failed()) << error.message();
    // The depth-to-colour filter hands a frame on as it is.
    FilterHandle d2c(kx_pipeline_create_d2c_filter(pipeline(), error.out()));
    kx_d2c_filter_set_camera_parameter(d2c.get(), CAMERA_PARA{}, error.out());
    FrameHandle same(kx_filter_process(d2c.get(), depth.get(), error.out()));
    ASSERT_NE(same, nullptr);
    // Compares the addresses of the data, not the bytes, so a copy with equal content would fail
    // here.
    EXPECT_EQ(kx_frame_data(same.get(), error.out()), kx_frame_data(depth.get(), error.out()));
    EXPECT_FALSE(error.failed()) << error.message();
}

TEST_F(FilterApi, ThePointCloudFilterAddsPointsOfTheLiveSetsDepth) {
    FilterHandle filter = pointCloudFilter();
    ErrorSlot error;
    // One point format and the number of floats a point takes in it.
    struct Case {
        kx_format format;
        uint32_t floatsPerPoint;
    };
    for (const Case c : {Case{KX_FORMAT_POINT, 3}, Case{KX_FORMAT_RGB_POINT, 6}}) {
        SCOPED_TRACE(c.format);
        // Both passes use the same filter, so the second also shows that the format can be changed
        // after a set has been processed.
        kx_pointcloud_filter_set_point_format(filter.get(), c.format, error.out());
        FrameSetHandle set = setWithColourAndDepth();
        ASSERT_NE(set, nullptr);
        // The filter takes a whole set and gives back a set; the points are one frame inside it.
        FrameSetHandle result(kx_filter_process(filter.get(), set.get(), error.out()));
        ASSERT_NE(result, nullptr) << error.message();
        FrameHandle points(kx_frame_set_points_frame(result.get(), error.out()));
        ASSERT_NE(points, nullptr);
        EXPECT_EQ(kx_frame_get_type(points.get(), error.out()), KX_FRAME_POINTS);
        EXPECT_EQ(kx_frame_format(points.get(), error.out()), c.format);
        // With 4-byte floats this is 64 * 40 * 3 * 4 = 30720 bytes for plain points and 61440 for
        // points with colour.
        EXPECT_EQ(kx_frame_data_size(points.get(), error.out()), 64u * 40 * c.floatsPerPoint * sizeof(float));
        EXPECT_FALSE(error.failed()) << error.message();
        // A points frame has no width, so the call answers with the largest uint32_t and leaves a
        // record. It therefore stands after the check that nothing has failed.
        EXPECT_EQ(kx_frame_width(points.get(), error.out()), 0xFFFFFFFFu);
        EXPECT_EQ(error.message(), "It's not a video frame!");
    }
}

TEST_F(FilterApi, ASetterGivenAFilterOfAnotherKindIsRefusedWithARecord) {
    ErrorSlot error;
    FilterHandle format(kx_pipeline_create_format_convert_filter(pipeline(), error.out()));
    FilterHandle points = pointCloudFilter();
    // One setter called on the wrong kind of filter, with the record it has to leave.
    struct Refusal {
        const char* function;
        // A plain function pointer is enough, since the lambdas capture nothing. Each one fixes
        // its setter's value argument, which gives all the setters one signature.
        void (*call)(kx_filter*, kx_error**);
        const char* message;
        const char* args;  // after "filter:<address>, "
    };
    // Enum and bool arguments are expected as numbers: KX_FORMAT_POINT shows up as 19 and true as
    // 1. For the parameter struct just the leading "param:" is given, and whatever follows it is
    // left open.
    const Refusal onFormat[] = {
        {"kx_pointcloud_filter_set_point_format",
         [](kx_filter* f, kx_error** e) { kx_pointcloud_filter_set_point_format(f, KX_FORMAT_POINT, e); },
         "It's not a point cloud filter!", "type:19"},
        {"kx_pointcloud_filter_enable_aligned_mode",
         [](kx_filter* f, kx_error** e) { kx_pointcloud_filter_enable_aligned_mode(f, true, e); },
         "It's not a point cloud filter!", "status:1"},
        {"kx_pointcloud_filter_set_camera_parameter",
         [](kx_filter* f, kx_error** e) { kx_pointcloud_filter_set_camera_parameter(f, CAMERA_PARA{}, e); },
         "It's not a point cloud filter!", "param:"},
        {"kx_d2c_filter_set_camera_parameter",
         [](kx_filter* f, kx_error** e) { kx_d2c_filter_set_camera_parameter(f, CAMERA_PARA{}, e); },
         "It's not a d2c filter!", "param:"},
    };
    for (const Refusal& refusal : onFormat) {
        SCOPED_TRACE(refusal.function);
        refusal.call(format.get(), error.out());
        EXPECT_EQ(error.message(), refusal.message);
        EXPECT_EQ(error.type(), KX_EXCEPTION_TYPE_WRONG_API_CALL_SEQUENCE);
        EXPECT_EQ(error.function(), refusal.function);
        // rfind with position 0 can match at the very start only, so a result of 0 means that the
        // text begins with the expected prefix.
        EXPECT_EQ(error.args().rfind("filter:" + addressText(format.get()) + ", " + refusal.args, 0), 0u)
            << error.args();
    }
    // The opposite mix-up: a point cloud filter given to the format converter's setter.
    kx_format_convert_filter_set_format(points.get(), KX_CONVERT_MJPG_TO_I420, error.out());
    EXPECT_EQ(error.message(), "It's not a format convert filter!");
    EXPECT_EQ(error.args(), "filter:" + addressText(points.get()) + ", type:4");
}

// On its thread a filter hands each result to the callback; a synchronous process meanwhile
// gives nothing.
TEST_F(FilterApi, TheFilterThreadHandsItsResultsToTheCallback) {
    FilterHandle filter = pointCloudFilter();
    FrameInbox inbox;
    ErrorSlot error;
    // The inbox's address travels as user data; take() casts it back, and the facts checked below
    // must carry the same address.
    kx_filter_set_callback(filter.get(), FrameInbox::take, &inbox, error.out());
    EXPECT_TRUE(kx_filter_start(filter.get(), error.out()));
    for (int i = 0; i < 3; ++i) {
        FrameSetHandle set = setWithColourAndDepth();
        ASSERT_NE(set, nullptr);
        // The test keeps its own handle on the set after the push, and the synchronous call below
        // uses it again.
        kx_filter_push_frame(filter.get(), set.get(), error.out());
        if (i == 0) {
            // The filter has been started, so the direct call is turned away with null. Three
            // pushes therefore still make three callbacks.
            EXPECT_EQ(kx_filter_process(filter.get(), set.get(), error.out()), nullptr);
        }
    }
    // Waits for the callbacks, as the pushes may return before their results are ready.
    ASSERT_TRUE(inbox.waitFor(3));
    kx_filter_stop(filter.get(), error.out());
    kx_filter_reset(filter.get(), error.out());
    EXPECT_FALSE(error.failed()) << error.message();
    for (const FrameFacts& facts : inbox.facts()) {
        EXPECT_EQ(facts.type, KX_FRAME_SET);
        EXPECT_EQ(facts.userData, &inbox);
        // The callback has to run on a thread other than the one that pushes the sets.
        EXPECT_NE(facts.thread, std::this_thread::get_id());
    }
    // The handle takes over the frame from the inbox, which no longer deletes it.
    FrameSetHandle latest(inbox.takeLatest());
    ASSERT_NE(latest, nullptr);
    FrameHandle points(kx_frame_set_points_frame(latest.get(), error.out()));
    EXPECT_NE(points, nullptr);
    // Without a callback results go back to their pool.
    kx_filter_set_callback(filter.get(), nullptr, nullptr, error.out());
    EXPECT_FALSE(error.failed()) << error.message();
}

// A camera whose parameter block cannot be read gives a filter that says so once and makes no
// points.
class FilterWithoutCameraParameters : public FilterApi {
protected:
    // Runs before the camera is attached, so the emulated camera never offers the erased block.
    void describe(kxemu::CameraDescription& camera) override {
        camera.command.structuredData.erase(KX_DATA_TYPE_CAMERA_PARA);
    }
};

TEST_F(FilterWithoutCameraParameters, LogsItAndMakesNoPoints) {
    // Has to exist before the filter is created, because the message is logged during creation.
    LogCapture log;
    FilterHandle filter = pointCloudFilter();
    EXPECT_EQ(log.find("camera parameters could not be read", google::GLOG_ERROR).size(), 1u);
    FrameSetHandle set = setWithColourAndDepth();
    ASSERT_NE(set, nullptr);
    ErrorSlot error;
    FrameSetHandle result(kx_filter_process(filter.get(), set.get(), error.out()));
    ASSERT_NE(result, nullptr) << error.message();
    // Missing parameters do not make processing fail: the set still comes back, just without a
    // points frame.
    EXPECT_EQ(kx_frame_set_points_frame(result.get(), error.out()), nullptr);
    EXPECT_FALSE(error.failed()) << error.message();
    // Parameters set later make points.
    CAMERA_PARA parameters{};
    // Equal focal lengths, with the principal point set to the middle of the 64 x 40 depth frame:
    // 64 / 2 = 32 and 40 / 2 = 20.
    parameters.depthFx = parameters.depthFy = 500.0f;
    parameters.depthCx = 32.0f;
    parameters.depthCy = 20.0f;
    kx_pointcloud_filter_set_camera_parameter(filter.get(), parameters, error.out());
    // The same set goes in again, so the new parameters are the only thing that can account for
    // the points.
    FrameSetHandle again(kx_filter_process(filter.get(), set.get(), error.out()));
    FrameHandle points(kx_frame_set_points_frame(again.get(), error.out()));
    EXPECT_NE(points, nullptr);
    EXPECT_FALSE(error.failed()) << error.message();
}

}  // namespace
}  // namespace kxtest
