// The point-cloud filter: a small depth image whose points are known exactly, colour, aligned
// mode, the inputs and camera parameters that give no points, refusals and the thread.

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libyuv.h>

#include "FilterFrames.hpp"
#include "common/Types.hpp"
#include "core/stream/DepthFrame.hpp"
#include "core/stream/VideoFrame.hpp"
#include "kxtest/LogCapture.hpp"
#include "pipeline/Filter/PointCloudFilter.hpp"

namespace libkxsensor {
namespace {

using kxtest::Bytes;
using kxtest::makeFrame;
using kxtest::makeFrameSet;

// The tables below are laid out for this size, so a change here means working out kDepth and
// kExpected again. Both numbers must stay even, because the I420 helpers halve them for the chroma
// planes.
constexpr uint32_t kWidth = 4;
constexpr uint32_t kHeight = 4;

// Holds one expected position. expectPoints compares its fields one at a time, so the struct is
// never laid over the filter's output and its layout does not matter.
struct Point {
    float x, y, z;
};

// Reference width 8 for a 4-pixel-wide image halves the parameters: focal length 2, principal
// point (2, 1); every expected coordinate is exact in binary.
CAMERA_PARA depthCamera() {
    // Value initialisation leaves the colour camera at zero, so the points must come from the
    // depth values set here. One focal length is set, and the expected y values use it for rows as
    // well as columns.
    CAMERA_PARA para{};
    para.depthFx = 4.0f;
    para.depthCx = 4.0f;
    para.depthCy = 2.0f;
    para.depthWidth = 8;
    return para;
}

// Rows 0 to 3; row 1 holds the principal point.
const uint16_t kDepth[kWidth * kHeight] = {
    100,   20,  21,  9999,  // above: y > 0; 20 is below the window, 21 its first valid value
    10000, 200, 500, 50,    // 10000 above the window; 500 on the principal point
    300,   400, 2,   9998,  //
    1,     64,  0,   16,    //
};

// (u - 2) * 0.5 * z and (v - 1) * -0.5 * z.
// clang-format off
const Point kExpected[kWidth * kHeight] = {
    {-100.0f, 50.0f, 100.0f},   {0, 0, 0},                  {0.0f, 10.5f, 21.0f}, {4999.5f, 4999.5f, 9999.0f},
    {0, 0, 0},                  {-100.0f, 0.0f, 200.0f},    {0.0f, 0.0f, 500.0f}, {25.0f, 0.0f, 50.0f},
    {-300.0f, -150.0f, 300.0f}, {-200.0f, -200.0f, 400.0f}, {0, 0, 0},            {4999.0f, -4999.0f, 9998.0f},
    {0, 0, 0},                  {-32.0f, -64.0f, 64.0f},    {0, 0, 0},            {0, 0, 0},
};
// clang-format on

Bytes depthBytes(const uint16_t* values, size_t count) {
    // The count is in pixels, two bytes each. The copy keeps the byte order of the machine, so the
    // filter reads back the same 16-bit values.
    Bytes bytes(count * 2);
    std::memcpy(bytes.data(), values, bytes.size());
    return bytes;
}

// The format can be replaced so that the same bytes can be passed off as a coded image. The
// trailing 11 is the frame index that the points frame is later expected to carry.
FrameReference<DepthFrame> depthFrame(uint32_t format = KX_FORMAT_Y16) {
    return makeFrame<DepthFrame>(format, kWidth, kHeight, depthBytes(kDepth, kWidth * kHeight), 11);
}

// An I420 image of distinct colours, and its RGB as the library converts it.
Bytes colourI420() {
    // A 4x4 image takes 24 bytes: 16 of luma, then 4 for each chroma plane.
    Bytes i420(kWidth * kHeight * 3 / 2);
    for (size_t i = 0; i < i420.size(); ++i) {
        // The last byte is 40 + 23 * 9 = 247, so no value wraps around and all 24 differ. A
        // swapped plane or a shifted pixel therefore shows up in the comparison.
        i420[i] = static_cast<uint8_t>(40 + i * 9);
    }
    return i420;
}

// Gives three bytes per pixel in the order R, G, B, which is what libyuv calls RAW. For 4x4 the U
// plane starts at byte 16 and the V plane at 16 * 5 / 4 = 20, both with a stride of 2.
Bytes rgbOf(const Bytes& i420) {
    Bytes rgb(kWidth * kHeight * 3);
    const uint8_t* y = i420.data();
    libyuv::I420ToRAW(y, kWidth, y + kWidth * kHeight, kWidth / 2, y + kWidth * kHeight * 5 / 4, kWidth / 2, rgb.data(),
                      kWidth * 3, kWidth, kHeight);
    return rgb;
}

// The pointer goes straight into the frame's own buffer, so it may be used only while that frame
// is alive.
const float* pointsOf(const Frame& points) { return reinterpret_cast<const float*>(points.getData()); }

// Pass 3 floats per point for plain points and 6 for coloured ones; the position comes first in
// both. It always reads 16 points, so it suits only 4x4 frames. The comparison is exact, yet a
// negative zero passes: in row 1 the factor 0 * -0.5 gives -0, which equals the 0 in the table.
void expectPoints(const Frame& points, const Point* expected, size_t floatsPerPoint) {
    const float* values = pointsOf(points);
    for (size_t p = 0; p < kWidth * kHeight; ++p) {
        SCOPED_TRACE("pixel " + std::to_string(p % kWidth) + ", " + std::to_string(p / kWidth));
        EXPECT_EQ(values[p * floatsPerPoint], expected[p].x);
        EXPECT_EQ(values[p * floatsPerPoint + 1], expected[p].y);
        EXPECT_EQ(values[p * floatsPerPoint + 2], expected[p].z);
    }
}

// The parameters go in before the filter can be started, since setCameraPara throws on a running
// filter.
std::shared_ptr<PointCloudFilter> filterWith(const CAMERA_PARA& para) {
    auto filter = std::make_shared<PointCloudFilter>();
    filter->setCameraPara(para);
    return filter;
}

// Worked example for the top right pixel, depth 9999 at u = 3, v = 0: x = (3 - 2) * 0.5 * 9999 =
// 4999.5 and y = (0 - 1) * -0.5 * 9999 = 4999.5.
TEST(PointCloudFilter, EachDepthPixelBecomesItsExactPoint) {
    const auto filter = filterWith(depthCamera());
    const auto depth = depthFrame();
    const auto set = makeFrameSet({depth.get()});
    const FrameReference<> result(filter->process(set.get()));
    ASSERT_EQ(result.get(), set.get());
    // One reference belongs to set and one to result; a higher count would mean that process()
    // kept one for itself.
    EXPECT_EQ(set->getRefCount(), 2u);

    const Frame* points = set->findFrame(KX_FRAME_POINTS);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->getFormat(), uint32_t{KX_FORMAT_POINT});
    // Three 4-byte floats per point, 192 bytes in all. Invalid pixels keep their place as zero
    // points, so the cloud has as many points as the image has pixels.
    EXPECT_EQ(points->getDataSize(), kWidth * kHeight * 12);
    EXPECT_EQ(points->getWidth(), kWidth);
    EXPECT_EQ(points->getIndex(), 11u);
    EXPECT_EQ(points->getTimeStamp(), 1011u);
    expectPoints(*points, kExpected, 3);
}

// The colour frame is put in ahead of the depth frame here and behind it in the next test, so the
// filter may not depend on their order in the set.
TEST(PointCloudFilter, ColouredPointsTakeTheColourFrameAndInvalidOnesAreWhite) {
    const auto filter = filterWith(depthCamera());
    filter->setCreatePointFormat(KX_FORMAT_RGB_POINT);
    const auto depth = depthFrame();
    const Bytes i420 = colourI420();
    const auto colour = makeFrame<ColorFrame>(KX_FORMAT_I420, kWidth, kHeight, i420);
    const auto set = makeFrameSet({colour.get(), depth.get()});
    const FrameReference<> result(filter->process(set.get()));

    const Frame* points = set->findFrame(KX_FRAME_POINTS);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->getFormat(), uint32_t{KX_FORMAT_RGB_POINT});
    // Six floats per point, x, y, z and then red, green, blue, which makes 384 bytes.
    EXPECT_EQ(points->getDataSize(), kWidth * kHeight * 24);
    expectPoints(*points, kExpected, 6);
    const Bytes rgb = rgbOf(i420);
    const float* values = pointsOf(*points);
    for (size_t p = 0; p < kWidth * kHeight; ++p) {
        // A z of 0 in the table marks a pixel outside the depth window. Such a point sits at the
        // origin and is white instead of taking its pixel's colour. Colours are floats from 0 to
        // 255, not scaled to 1.
        const bool valid = kExpected[p].z != 0.0f;
        for (size_t channel = 0; channel < 3; ++channel) {
            EXPECT_EQ(values[p * 6 + 3 + channel], valid ? float(rgb[p * 3 + channel]) : 255.0f)
                << "pixel " << p << " channel " << channel;
        }
    }
}

// One filter handles 4x4 and then 8x8. The small frame has to come first, so that whatever the
// filter keeps from it is too small for the second and must grow.
TEST(PointCloudFilter, YuyvColourIsConvertedTooAndTheBufferIsKeptForLargerFrames) {
    const auto filter = filterWith(depthCamera());
    filter->setCreatePointFormat(KX_FORMAT_RGB_POINT);
    for (const uint32_t scale : {1u, 2u}) {
        const uint32_t width = kWidth * scale;
        const uint32_t height = kHeight * scale;
        const std::vector<uint16_t> ones(width * height, 1);
        const auto depth = makeFrame<DepthFrame>(KX_FORMAT_Y16, width, height, depthBytes(ones.data(), ones.size()));
        const auto colour = makeFrame<ColorFrame>(KX_FORMAT_YUYV, width, height, Bytes(width * height * 2, 128));
        const auto set = makeFrameSet({depth.get(), colour.get()});
        const FrameReference<> result(filter->process(set.get()));
        const Frame* points = set->findFrame(KX_FRAME_POINTS);
        ASSERT_NE(points, nullptr);
        EXPECT_EQ(points->getDataSize(), width * height * 24);
        // This is the last float of the cloud: index 15 * 6 + 5 = 95 of 96 in the first round and
        // 63 * 6 + 5 = 383 of 384 in the second.
        EXPECT_EQ(pointsOf(*points)[(width * height - 1) * 6 + 5], 255.0f);  // depth 1 is invalid
    }
}

// The image is 640 wide, so a reference width of 640 leaves the parameters unscaled. Pixel 321
// lies one column right of the principal point, and with focal length 1 its x is (321 - 320) * 100
// = 100.
TEST(PointCloudFilter, AReferenceWidthOf0StandsFor640) {
    CAMERA_PARA para{};
    para.depthFx = 1.0f;
    para.depthCx = 320.0f;
    para.depthCy = 0.0f;
    const auto filter = filterWith(para);
    Bytes row(640 * 2);
    // Sets the low byte of pixel 321 in little-endian order, which makes its depth 100; the other
    // pixels stay 0.
    row[321 * 2] = 100;
    const auto depth = makeFrame<DepthFrame>(KX_FORMAT_Y16, 640, 1, row);
    const auto set = makeFrameSet({depth.get()});
    const FrameReference<> result(filter->process(set.get()));
    const Frame* points = set->findFrame(KX_FRAME_POINTS);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(pointsOf(*points)[321 * 3], 100.0f);
}

// The colour values equal those of depthCamera(), so the same table applies. The depth focal
// length is 0, which gives no projection, so points can appear only if the colour parameters are
// used.
TEST(PointCloudFilter, AlignedModeProjectsWithTheColourCamera) {
    CAMERA_PARA para{};  // no depth camera at all
    para.colorFx = 4.0f;
    para.colorCx = 4.0f;
    para.colorCy = 2.0f;
    para.colorWidth = 8;
    const auto filter = filterWith(para);
    filter->enableAlignedMode(true);
    const auto depth = depthFrame();
    const auto set = makeFrameSet({depth.get()});
    const FrameReference<> result(filter->process(set.get()));
    const Frame* points = set->findFrame(KX_FRAME_POINTS);
    ASSERT_NE(points, nullptr);
    expectPoints(*points, kExpected, 3);
}

// Each case picks its set from the two shared frames and names the one error that must be logged.
struct NoPointsCase {
    const char* name;
    CAMERA_PARA para;
    uint32_t pointFormat;
    std::function<FrameReference<FrameSet>(Frame* depth, Frame* colour)> set;
    const char* logged;
};

// These conditions are reported in the log and not by an exception: process() still returns the
// same set, only without points.
TEST(PointCloudFilter, SetsThatGiveNoPointsComeBackWithoutAPointsFrame) {
    CAMERA_PARA noFocal = depthCamera();
    noFocal.depthFx = 0.0f;
    CAMERA_PARA negativeFocal = depthCamera();
    negativeFocal.depthFx = -4.0f;
    CAMERA_PARA notANumber = depthCamera();
    notANumber.depthCx = std::numeric_limits<float>::quiet_NaN();
    const auto both = [](Frame* depth, Frame* colour) { return makeFrameSet({depth, colour}); };
    const char* kNoProjection = "PointCloudFilter: no points made, the camera parameters give no projection";
    const NoPointsCase cases[] = {
        {"no depth frame", depthCamera(), KX_FORMAT_POINT, [](Frame*, Frame* colour) { return makeFrameSet({colour}); },
         "PointCloudFilter: no depth frame found in frameset!"},
        {"no colour frame", depthCamera(), KX_FORMAT_RGB_POINT,
         [](Frame* depth, Frame*) { return makeFrameSet({depth}); },
         "PointCloudFilter: no color frame found in frameset!"},
        {"focal length 0", noFocal, KX_FORMAT_POINT, both, kNoProjection},
        {"negative focal length", negativeFocal, KX_FORMAT_RGB_POINT, both, kNoProjection},
        {"principal point not a number", notANumber, KX_FORMAT_POINT, both, kNoProjection},
    };
    const auto depth = depthFrame();
    const auto colour = makeFrame<ColorFrame>(KX_FORMAT_I420, kWidth, kHeight, colourI420());
    for (const NoPointsCase& noPoints : cases) {
        SCOPED_TRACE(noPoints.name);
        // A new capture for each case keeps the count below to the messages of that case.
        kxtest::LogCapture log;
        const auto filter = filterWith(noPoints.para);
        filter->setCreatePointFormat(noPoints.pointFormat);
        const auto set = noPoints.set(depth.get(), colour.get());
        const FrameReference<> result(filter->process(set.get()));
        EXPECT_EQ(result.get(), set.get());
        EXPECT_EQ(set->getRefCount(), 2u);
        EXPECT_EQ(set->findFrame(KX_FRAME_POINTS), nullptr);
        EXPECT_EQ(log.find(noPoints.logged, google::GLOG_ERROR).size(), 1u);
    }
}

// One frame has the right number of bytes but a coded format; the other has the right format but
// 31 bytes instead of 32. Format and size are thus checked separately.
TEST(PointCloudFilter, DepthFramesThatAreNoPlainImageOfTheirSizeGiveNoPoints) {
    const auto filter = filterWith(depthCamera());
    const auto coded = depthFrame(KX_FORMAT_RLE);
    const auto shortFrame = makeFrame<DepthFrame>(KX_FORMAT_Y16, kWidth, kHeight, Bytes(kWidth * kHeight * 2 - 1));
    for (Frame* depth : {static_cast<Frame*>(coded.get()), static_cast<Frame*>(shortFrame.get())}) {
        kxtest::LogCapture log;
        const auto set = makeFrameSet({depth});
        const FrameReference<> result(filter->process(set.get()));
        EXPECT_EQ(set->findFrame(KX_FRAME_POINTS), nullptr);
        EXPECT_EQ(
            log.find("PointCloudFilter: depth frame is not a 16-bit image of its size", google::GLOG_ERROR).size(), 1u);
    }
}

// The capture has to exist before the filter, because the message comes from the constructor. The
// count is still 1 after process(), so frames do not repeat it.
TEST(PointCloudFilter, ParametersThatCouldNotBeReadAreLoggedOnceAndGiveNoPoints) {
    kxtest::LogCapture log;
    const auto filter = std::make_shared<PointCloudFilter>(std::nullopt);
    EXPECT_EQ(log.find("PointCloudFilter: camera parameters could not be read").size(), 1u);
    const auto depth = depthFrame();
    const auto set = makeFrameSet({depth.get()});
    const FrameReference<> result(filter->process(set.get()));
    EXPECT_EQ(set->findFrame(KX_FRAME_POINTS), nullptr);
    EXPECT_EQ(log.find("PointCloudFilter: camera parameters could not be read").size(), 1u);

    // Setting parameters later makes the filter usable, and the set that came back without points
    // can be processed again.
    filter->setCameraPara(depthCamera());
    const FrameReference<> again(filter->process(set.get()));
    EXPECT_NE(set->findFrame(KX_FRAME_POINTS), nullptr);
}

// Fails if the call returns normally or the text differs in any character. Exceptions not derived
// from std::runtime_error pass through and fail the calling test.
void expectRuntimeError(const std::function<void()>& call, const std::string& message) {
    try {
        call();
        ADD_FAILURE() << "no exception, expected: " << message;
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), message);
    }
}

// A missing colour frame is only logged, but one that is present and does not fit raises.
TEST(PointCloudFilter, ColourThatCannotBeUsedRaisesAndLeavesTheSetAsItWas) {
    kxtest::LogCapture log;
    const auto filter = filterWith(depthCamera());
    filter->setCreatePointFormat(KX_FORMAT_RGB_POINT);
    const auto depth = depthFrame();
    // At 4x2 an I420 image needs 12 bytes and gets 16, so the height is what differs, not a lack
    // of data.
    const auto smaller = makeFrame<ColorFrame>(KX_FORMAT_I420, kWidth, kHeight / 2, Bytes(kWidth * kHeight));
    const auto mjpeg = makeFrame<ColorFrame>(KX_FORMAT_MJPG, kWidth, kHeight, Bytes(100));
    const auto smallerSet = makeFrameSet({depth.get(), smaller.get()});
    expectRuntimeError([&] { filter->process(smallerSet.get()); },
                       "color frame and depth frame are different in height or width!");
    EXPECT_TRUE(log.contains("PointCloudFilter: color frame and depth frame are different in height or width!"));
    const auto mjpegSet = makeFrameSet({depth.get(), mjpeg.get()});
    expectRuntimeError([&] { filter->process(mjpegSet.get()); },
                       "unsupportted color format for RgbDepth pointCloud convert!");
    for (const auto* set : {smallerSet.get(), mjpegSet.get()}) {
        // Only the test's own reference is left, so the exception path has given back whatever
        // process() took.
        EXPECT_EQ(set->getRefCount(), 1u);
        EXPECT_EQ(set->findFrame(KX_FRAME_POINTS), nullptr);
    }
    EXPECT_FALSE(filter->isProcessing());
}

TEST(PointCloudFilter, AFrameThatIsNoSetIsRefused) {
    const auto filter = filterWith(depthCamera());
    const auto depth = depthFrame();
    EXPECT_THROW(filter->process(depth.get()), unsupported_operation_exception);
    EXPECT_EQ(depth->getRefCount(), 1u);
}

// The refused call leaves the earlier setting in force, here the default of plain points.
TEST(PointCloudFilter, AnotherPointFormatIsLoggedAndIgnored) {
    kxtest::LogCapture log;
    const auto filter = filterWith(depthCamera());
    filter->setCreatePointFormat(KX_FORMAT_RLE);
    EXPECT_EQ(log.find("Invalid type, the pointType must be KX_FORMAT_POINT or KX_FORMAT_RGB_POINT", google::GLOG_ERROR)
                  .size(),
              1u);
    const auto depth = depthFrame();
    const auto set = makeFrameSet({depth.get()});
    const FrameReference<> result(filter->process(set.get()));
    const Frame* points = set->findFrame(KX_FRAME_POINTS);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->getFormat(), uint32_t{KX_FORMAT_POINT});
}

// After stop() the last setter must be accepted again; an exception there would fail the test.
TEST(PointCloudFilter, SettingsAreRefusedWhileTheFilterRuns) {
    const auto filter = filterWith(depthCamera());
    ASSERT_TRUE(filter->start());
    expectRuntimeError([&] { filter->setCameraPara(depthCamera()); }, "Filter running");
    expectRuntimeError([&] { filter->enableAlignedMode(true); }, "Filter running");
    expectRuntimeError([&] { filter->setCreatePointFormat(KX_FORMAT_RGB_POINT); }, "Filter running");
    filter->stop();
    filter->setCreatePointFormat(KX_FORMAT_RGB_POINT);
}

TEST(PointCloudFilter, TheThreadHandsOnTheSetWithItsPoints) {
    const auto filter = filterWith(depthCamera());
    kxtest::FrameCollector results;
    // The collector is attached before start(), so the thread's first result cannot be missed.
    kxtest::collectResults(*filter, results);
    ASSERT_TRUE(filter->start());
    const auto depth = depthFrame();
    const auto set = makeFrameSet({depth.get()});
    filter->pushFrame(set.get());
    // Waits for the result before stopping, so the set is known to have passed through the thread.
    ASSERT_TRUE(results.waitFor(1));
    filter->stop();
    ASSERT_EQ(results.at(0), set.get());
    const Frame* points = set->findFrame(KX_FRAME_POINTS);
    ASSERT_NE(points, nullptr);
    expectPoints(*points, kExpected, 3);
    // Read after stop(), when the thread no longer works on the set; one reference remains besides
    // the test's own.
    EXPECT_EQ(set->getRefCount(), 2u);
}

}  // namespace
}  // namespace libkxsensor
