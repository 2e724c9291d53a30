// The UVC sensors and their streams over the real UVC devices of an emulated camera: Media
// Foundation's stand-in delivers the camera's patterned frames with capture metadata.
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "common/Types.hpp"
#include "core/device/DepthProcessParam.hpp"
#include "core/sensor/UvcDepthSensor.hpp"
#include "core/sensor/UvcIrSensor.hpp"
#include "core/sensor/UvcRgbSensor.hpp"
#include "core/stream/DepthFrame.hpp"
#include "core/stream/IStream.hpp"
#include "core/stream/VideoFrame.hpp"
#include "kxemu/FramePatterns.hpp"
#include "kxtest/EmulatedUvcCamera.hpp"
#include "kxtest/FrameCollector.hpp"
#include "kxtest/LogCapture.hpp"

namespace libkxsensor {
namespace {

using kxtest::EmulatedUvcCamera;
using kxtest::FrameCollector;

// These interface numbers go up in twos, while the camera description lists the same functions as
// uvc[0], uvc[1] and uvc[2]: the infrared types set on uvc[1] are reached through number 2.
constexpr uint8_t kDepthMi = 0;
constexpr uint8_t kIrMi = 2;
constexpr uint8_t kColorMi = 4;
constexpr uint32_t kClockHz = 1'000'000;  // the Quilo2 camera stamps frames at 1 MHz

// The default of 100 frames a second gives the 10 ms spacing that the depth test checks its time
// stamps against.
kxemu::MediaType mediaType(const char* code, uint32_t width, uint32_t height, uint32_t fps = 100) {
    return kxemu::MediaType{.fourcc = kxemu::fourccCode(code), .width = width, .height = height, .fpsNumerator = fps};
}

// A Quilo2 camera whose functions stream small frames quickly.
kxemu::CameraDescription quickCamera() {
    // The order of the media types matters, because tests pick profiles by index: depth 0 is the
    // coded type, and infrared 0 and 1 differ in width so that a restart has to change its frame
    // size.
    kxemu::CameraDescription camera = kxemu::quilo2Camera({1, {3}});
    camera.devices[0].uvc[0].mediaTypes = {mediaType("MJPG", 64, 40), mediaType("Y16", 64, 40)};
    camera.devices[0].uvc[1].mediaTypes = {mediaType("Y16", 32, 8), mediaType("Y16", 16, 8)};
    camera.devices[0].uvc[2].mediaTypes = {mediaType("YUY2", 64, 40)};
    return camera;
}

// The camera's number of the frame: the second word of its metadata payload.
uint32_t frameNumber(const Frame* frame) {
    uint32_t number = 0;
    // Copied from byte offset 4, so the metadata must hold at least 8 bytes; the size is not
    // checked here.
    std::memcpy(&number, frame->getMetadata() + 4, 4);
    return number;
}

// Takes getDataSize() bytes, the filled part of the frame, and copies them, so the result stays
// usable after the frame is released.
std::vector<uint8_t> bytesOf(const Frame* frame) {
    return std::vector<uint8_t>(frame->getData(), frame->getData() + frame->getDataSize());
}

struct ListedProfile {
    uint32_t format;
    uint32_t width;
    uint32_t height;
    uint32_t fps;
    // Lets whole lists be compared in one EXPECT_EQ; the stream operator below makes a mismatch
    // print as format, then 1280x800@30.
    bool operator==(const ListedProfile&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ListedProfile& p) {
    return out << p.format << " " << p.width << "x" << p.height << "@" << p.fps;
}

std::vector<ListedProfile> listed(ISensor& sensor) {
    // Each sensor builds its list in init(), so that comes first. A failure is recorded without
    // ending the test, and the list comparison then shows what was missing.
    EXPECT_TRUE(sensor.init());
    std::vector<ListedProfile> profiles;
    for (const auto& profile : sensor.getStreamProfileList()) {
        const auto video = profile->as<VideoStreamProfile>();
        EXPECT_EQ(video->getStreamType(), sensor.getSensorType());
        profiles.push_back({video->getFormat(), video->getWidth(), video->getHeight(), video->getFps()});
    }
    return profiles;
}

TEST(UvcSensorOnCamera, ProfilesComeFromTheFunctionsMediaTypes) {
    EmulatedUvcCamera camera;
    UvcDepthSensor depth(camera.open(kDepthMi), DepthProcessParam{});
    UvcIrSensor ir(camera.open(kIrMi));
    UvcRgbSensor color(camera.open(kColorMi));
    EXPECT_EQ(listed(depth), (std::vector<ListedProfile>{{KX_FORMAT_Y16, 1280, 800, 30},
                                                         {KX_FORMAT_Y16, 640, 400, 30},
                                                         {KX_FORMAT_RLE, 1280, 800, 30},
                                                         {KX_FORMAT_Y16, 1280, 800, 15}}));
    // The platform reports the 8-bit type as GREY, a code the format table does not hold.
    EXPECT_EQ(listed(ir), (std::vector<ListedProfile>{{KX_FORMAT_Y16, 1280, 800, 30}, {KX_FORMAT_Y16, 640, 400, 30}}));
    EXPECT_EQ(listed(color), (std::vector<ListedProfile>{{KX_FORMAT_YUYV, 1920, 1080, 30},
                                                         {KX_FORMAT_MJPG, 1920, 1080, 30},
                                                         {KX_FORMAT_YUYV, 1280, 720, 30},
                                                         {KX_FORMAT_YUYV, 1920, 1080, 29},
                                                         {KX_FORMAT_MJPG, 1280, 720, 60}}));
}

// A sensor streaming through its stream into a collector.
template <class Sensor>
class Running {
public:
    // Arguments after the device go on to the sensor's constructor, which is how the depth sensor
    // gets its settings while the other two need none.
    template <class... Args>
    explicit Running(std::shared_ptr<pal::UvcDevice> device, Args&&... args)
        : sensor(std::make_shared<Sensor>(std::move(device), std::forward<Args>(args)...)) {
        sensor->setTimestampConversion(kClockHz, 0);
    }
    // The stream goes before the sensor, and the collected frames are released last, so they
    // outlive both. The stream is null if start() never got as far as creating it, and deInit()
    // may come here a second time after a test has called it itself.
    ~Running() {
        if (stream) {
            stream->deInit();
        }
        stream.reset();
        sensor.reset();
        frames.releaseAll();
    }
    // Can be called again on the same sensor: init() is repeated and the new stream replaces the
    // old one. A failed ASSERT_TRUE leaves only this function, not the test that called it, and a
    // bad index throws from at().
    void start(size_t profileIndex) {
        ASSERT_TRUE(sensor->init());
        profile = sensor->getStreamProfileList().at(profileIndex);
        sensor->createStream(profile, stream);
        stream->init();
        stream->start(frames.callback(), nullptr, profile);
    }

    std::shared_ptr<Sensor> sensor;
    std::shared_ptr<StreamProfile> profile;
    std::shared_ptr<IStream> stream;
    FrameCollector frames;
};

TEST(UvcSensorOnCamera, CodedDepthIsDecodedIntoTheCamerasPattern) {
    EmulatedUvcCamera camera(quickCamera());
    DepthProcessParam settings;
    settings.rleDecode = true;
    Running<UvcDepthSensor> depth(camera.open(kDepthMi), settings);
    depth.sensor->setValueScale(0.25f);
    depth.start(0);  // MJPG: run-length-coded depth
    ASSERT_TRUE(depth.frames.waitFor(4));
    depth.stream->stop();

    // Read after the stop, when the collection no longer grows.
    const auto frames = depth.frames.frames();
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        const Frame* frame = frames[i];
        ASSERT_TRUE(frame->is<DepthFrame>());
        EXPECT_EQ(frame->getFormat(), uint32_t{KX_FORMAT_Y16});
        EXPECT_EQ(frame->getDataSize(), 64u * 40 * 2);
        // The sensor was given 0.25 before the start, so this pins that a decoded frame does not
        // carry that setting.
        EXPECT_EQ(frame->as<DepthFrame>()->getValueScale(), 1.0f);
        EXPECT_EQ(frame->getIndex(), i);
        ASSERT_EQ(frame->getMetadataSize(), 16u);
        const auto* pixels = reinterpret_cast<const uint16_t*>(frame->getData());
        const uint32_t number = frameNumber(frame);
        // Steps of 13 and 7 keep the check short yet reach the edges: rows 0, 13, 26, 39 and
        // columns 0 to 63, so the last row and the last column are among the 40 pixels compared.
        for (uint32_t y = 0; y < 40; y += 13) {
            for (uint32_t x = 0; x < 64; x += 7) {
                ASSERT_EQ(pixels[y * 64 + x], kxemu::depthPatternValue(x, y, number % kxemu::kPatternCycle))
                    << x << "," << y;
            }
        }
        if (i > 0) {
            // 100 frames a second on a 1 MHz clock: 10 ms a frame.
            const uint32_t gap = number - frameNumber(frames[i - 1]);
            // The spacing follows the camera's own frame numbers, so a frame lost on the way does
            // no harm: a gap of 2 expects 20 ms. The tolerance of 1 ms covers rounding to whole
            // milliseconds.
            EXPECT_NEAR(double(frame->getTimeStamp() - frames[i - 1]->getTimeStamp()), 10.0 * gap, 1.0);
        }
    }
}

TEST(UvcSensorOnCamera, ColourAndIrFramesAreTheCamerasBytes) {
    EmulatedUvcCamera camera(quickCamera());
    Running<UvcRgbSensor> color(camera.open(kColorMi));
    Running<UvcIrSensor> ir(camera.open(kIrMi));
    ir.sensor->setMirror(true);
    color.start(0);
    ir.start(0);
    ASSERT_TRUE(color.frames.waitFor(3));
    ASSERT_TRUE(ir.frames.waitFor(3));
    color.stream->stop();
    ir.stream->stop();

    const kxemu::MediaType yuy2 = mediaType("YUY2", 64, 40);
    for (const Frame* frame : color.frames.frames()) {
        ASSERT_TRUE(frame->is<ColorFrame>());
        EXPECT_EQ(frame->getFormat(), uint32_t{KX_FORMAT_YUYV});
        EXPECT_EQ(frame->getBufferSize(), 64u * 40 * 2);
        // The expected picture is rendered for the number the frame itself carries, so it does not
        // matter which frames of the stream were caught.
        EXPECT_EQ(bytesOf(frame), kxemu::renderFrame(yuy2, kxemu::UvcRole::Color, frameNumber(frame)));
    }
    const kxemu::MediaType y16 = mediaType("Y16", 32, 8);
    for (const Frame* frame : ir.frames.frames()) {
        ASSERT_TRUE(frame->is<IRFrame>());
        const std::vector<uint8_t> sent = kxemu::renderFrame(y16, kxemu::UvcRole::Ir, frameNumber(frame));
        std::vector<uint8_t> mirrored(sent.size());
        for (uint32_t y = 0; y < 8; ++y) {
            for (uint32_t x = 0; x < 32; ++x) {
                // Pixels swap places within their row while their two bytes keep their order:
                // pixel 0 of row 0 comes from pixel 31, byte offset 62.
                std::memcpy(&mirrored[(y * 32 + x) * 2], &sent[(y * 32 + 31 - x) * 2], 2);
            }
        }
        EXPECT_EQ(bytesOf(frame), mirrored);
    }
}

TEST(UvcSensorOnCamera, StopPowerCyclesAndAStartStreamsAgain) {
    EmulatedUvcCamera camera(quickCamera());
    Running<UvcIrSensor> ir(camera.open(kIrMi));
    const auto function = camera.function(kIrMi);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        ir.start(run % 2);  // 32 wide, then 16, then 32 again: each run sizes its pool
        ASSERT_TRUE(ir.frames.waitFor(3));
        // Created only after streaming is under way, so that it catches the lines of this stop and
        // not those of the start.
        kxtest::LogCapture log;
        ir.stream->stop();
        EXPECT_TRUE(log.contains("UvcSensor::stop done  "));
        EXPECT_FALSE(log.contains("Camera is no longer connected"));
        // Checked without polling: the camera's stream has to be closed by the time stop()
        // returns.
        EXPECT_EQ(function->liveStreams(), 0u);
        const Frame* last = ir.frames.frames().back();
        const uint32_t width = run % 2 == 0 ? 32 : 16;
        EXPECT_EQ(last->getWidth(), width);
        EXPECT_EQ(last->getDataSize(), width * 8 * 2);
        EXPECT_EQ(bytesOf(last), kxemu::renderFrame(mediaType("Y16", width, 8), kxemu::UvcRole::Ir, frameNumber(last)));
        // Emptying the collector makes the next run's waitFor(3) count new frames only. It also
        // ends the use of last, so the comparisons have to come before it.
        ir.frames.releaseAll();
        ir.stream->deInit();
    }
}

TEST(UvcSensorOnCamera, PropertiesReachTheCamerasControls) {
    EmulatedUvcCamera camera(quickCamera());
    UvcIrSensor ir(camera.open(kIrMi));
    int32_t gain = 0;
    ir.getProperty(KX_SENSOR_PROPERTY_GAIN_INT, &gain);
    EXPECT_EQ(gain, 32);
    KXIntPropertyRange range{};
    ir.getPropertyRange(KX_SENSOR_PROPERTY_GAIN_INT, &range);
    EXPECT_EQ(range.min, 16);
    EXPECT_EQ(range.max, 255);
    ir.setProperty(KX_SENSOR_PROPERTY_GAIN_INT, 64);
    ir.getProperty(KX_SENSOR_PROPERTY_GAIN_INT, &gain);
    EXPECT_EQ(gain, 64);
    // 1000 lies above the maximum of 255 read earlier, and the refusal must surface as an
    // exception, not as a clamped value.
    EXPECT_THROW(ir.setProperty(KX_SENSOR_PROPERTY_GAIN_INT, 1000), unsupported_operation_exception);
}

TEST(UvcSensorOnCamera, UnpluggedCameraStopsWithItsLogLine) {
    EmulatedUvcCamera camera(quickCamera());
    Running<UvcRgbSensor> color(camera.open(kColorMi));
    color.start(0);
    ASSERT_TRUE(color.frames.waitFor(2));
    camera.function(kColorMi)->unplug();
    kxtest::LogCapture log;
    // With the function already gone the stop still has to return normally, as an exception would
    // fail the test, and to report the loss exactly once.
    color.stream->stop();
    EXPECT_EQ(log.find("UvcSensor::stop error: Camera is no longer connected!", google::GLOG_ERROR).size(), 1u);
}

}  // namespace
}  // namespace libkxsensor
