/*
 * Drives an emulated UVC function the way a capture client would. A device is built from a
 * function description, a stream is opened on one of its media types, and frames are pulled by
 * asking when the next is due and then capturing it into a sample. Pacing, queued frames and
 * unplugging are set on the device and take effect in its streams. The frame pattern tests need no
 * device: they check renderFrame against the depth decoder, libyuv's JPEG header reader and known
 * byte counts. The rest covers control ranges and the extension unit in the ready camera
 * descriptions.
 */
#include <chrono>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <libyuv.h>

#include "core/stream/processing/DepthRleDecoding.hpp"
#include "kxemu/ExtensionUnitPort.hpp"
#include "kxemu/FramePatterns.hpp"
#include "kxemu/UvcFunctionDevice.hpp"
#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/dshow/CameraControls.hpp"
#include "platform/winapi/mf/SourceReader.hpp"

namespace kxemu {
namespace {

using Clock = std::chrono::steady_clock;

// The rate stays a fraction, so 30000 over 1001 can be given exactly; the defaults mean 30 frames
// a second.
MediaType mediaType(const char* code, uint32_t width, uint32_t height, uint32_t fps = 30, uint32_t denominator = 1) {
    return MediaType{.fourcc = fourccCode(code),
                     .width = width,
                     .height = height,
                     .fpsNumerator = fps,
                     .fpsDenominator = denominator};
}

// The null second argument leaves the device without an extension unit port. At the default
// frequency one timestamp tick is a microsecond.
std::shared_ptr<UvcFunctionDevice> deviceWith(std::vector<MediaType> types, UvcRole role = UvcRole::Depth,
                                              uint32_t frequency = 1000000) {
    UvcFunction function;
    function.role = role;
    function.mediaTypes = std::move(types);
    function.timestampFrequency = frequency;
    function.controls = defaultUvcControls(role);
    return std::make_shared<UvcFunctionDevice>(function, nullptr);
}

// Copies instead of casting the pointer, because the offset need not be aligned for a 32-bit read.
// The caller must make sure that four bytes follow the offset.
uint32_t u32At(std::span<const BYTE> bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

TEST(UvcFunctionDevice, FramesFollowTheirFractionalRateAndCarryTheCameraClock) {
    const auto device = deviceWith({mediaType("YUY2", 16, 8, 30000, 1001)});
    const auto stream = device->startStream(0, 0);
    std::vector<Clock::time_point> due;
    std::vector<uint32_t> presentation;
    for (int i = 0; i < 4; ++i) {
        // Asked before the capture, because capturing moves the stream on to the next frame and
        // its due time.
        due.push_back(*stream->nextFrameDue());
        winapi::CapturedSample sample;
        stream->capture(sample);
        ASSERT_EQ(sample.status, S_OK);
        ASSERT_EQ(u32At(sample.metadata, 0), kUsbVideoHeaderItemId);
        presentation.push_back(u32At(sample.metadata, 8));
        EXPECT_EQ(u32At(sample.metadata, 44), static_cast<uint32_t>(i));  // the payload's frame number
        // The expected picture is rendered with the default rate of 30 over 1, so the pattern must
        // depend on format, size, role and frame number but not on the rate.
        EXPECT_EQ(*sample.frame, renderFrame(mediaType("YUY2", 16, 8), UvcRole::Depth, i));
    }
    for (size_t i = 1; i < due.size(); ++i) {
        const auto period = std::chrono::nanoseconds(due[i] - due[i - 1]).count();
        // 1001 / 30000 s is 33,366,666.67 ns, so rounding to whole nanoseconds needs the tolerance
        // of one.
        EXPECT_NEAR(static_cast<double>(period), 1001.0 / 30000 * 1e9, 1.0);
        // A period is 33,366.67 ticks, so neighbouring stamps lie 33,366 or 33,367 apart. The
        // subtraction is unsigned and stays right even if the 32-bit counter wraps between two
        // frames.
        EXPECT_NEAR(presentation[i] - presentation[i - 1], 33366.0, 1.0);  // 1 MHz ticks
    }
}

TEST(UvcFunctionDevice, UnpacedFramesAreDueAtOnce) {
    // At one frame a second, a stream that still kept its pace would have its second frame due in
    // the future and fail the loop.
    const auto device = deviceWith({mediaType("Y16", 8, 8, 1)});
    device->setPacing(FramePacing::AsFastAsTaken);
    const auto stream = device->startStream(0, 0);
    for (int i = 0; i < 3; ++i) {
        const Clock::time_point due = *stream->nextFrameDue();
        // The clock is read after the due time was fetched, so a stream that answers with the
        // current time passes too.
        EXPECT_LE(due, Clock::now());
        winapi::CapturedSample sample;
        stream->capture(sample);
    }
}

TEST(UvcFunctionDevice, ScriptedStreamsSendOnlyTheQueuedFramesAsTheyStand) {
    const auto device = deviceWith({mediaType("Y16", 8, 8)});
    device->setPacing(FramePacing::Scripted);
    const auto stream = device->startStream(0, 0);
    winapi::CapturedSample sample;
    // An empty queue still gives a due time, only a later one; no value at all would mean that the
    // stream has ended.
    EXPECT_GT(*stream->nextFrameDue(), Clock::now());
    stream->capture(sample);
    EXPECT_FALSE(sample.hasSample);  // nothing queued: a read without a sample

    const std::vector<uint8_t> item = {2, 0, 0, 0, 200, 0, 0, 0, 7};
    // The buffer length of 60 is independent of the nine bytes of the item, and both must arrive
    // as given.
    device->queueFrame(0, ScriptedFrame{.data = {1, 2, 3}, .metadataItem = item, .metadataBufferLength = 60});
    device->queueFrame(0, ScriptedFrame{.data = {4}});
    const Clock::time_point due = *stream->nextFrameDue();
    EXPECT_LE(due, Clock::now());
    stream->capture(sample);
    EXPECT_EQ(*sample.frame, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(std::vector<uint8_t>(sample.metadata.begin(), sample.metadata.end()), item);
    EXPECT_EQ(sample.metadataBufferLength, 60u);
    // Two frames are queued but one is captured, so the count follows what was sent and not what
    // was queued.
    EXPECT_EQ(device->scriptedFramesSent(), 1u);
    // The same sample is used again on purpose: the second frame has no metadata, and the item of
    // the first must not remain in it.
    stream->capture(sample);
    EXPECT_EQ(*sample.frame, (std::vector<uint8_t>{4}));
    EXPECT_TRUE(sample.metadata.empty());
    EXPECT_EQ(device->scriptedFramesSent(), 2u);
}

TEST(UvcFunctionDevice, AnUnpluggedStreamReportsOnceAndEnds) {
    const auto device = deviceWith({mediaType("Y16", 8, 8)});
    const auto stream = device->startStream(0, 0);
    device->unplug();
    // The unplugged stream is due once more, so that a reader comes back and collects the error.
    // Only after that capture does the due time go away.
    ASSERT_TRUE(stream->nextFrameDue().has_value());
    winapi::CapturedSample sample;
    stream->capture(sample);
    EXPECT_EQ(sample.status, HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED));
    EXPECT_FALSE(sample.hasSample);
    EXPECT_FALSE(stream->nextFrameDue().has_value());
    EXPECT_FALSE(device->connected());
    EXPECT_EQ(device->flush(0), HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED));
}

TEST(FramePatterns, RunLengthDepthDecodesToTheDepthPattern) {
    const MediaType type = mediaType("MJPG", 64, 6);
    // With the depth role, MJPG stands for run-length coded depth and not for a JPEG; the colour
    // test below uses the same code for a real one.
    const std::vector<uint8_t> coded = renderFrame(type, UvcRole::Depth, 2);
    std::vector<uint8_t> swapped(coded.size());
    // The decoding steps depend on each other: the byte pairs are swapped first, then the runs are
    // expanded to 64 * 6 * 2 = 768 bytes, and then the rows are unpacked to 16-bit pixels.
    libkxsensor::rle::swapBytePairs(coded.data(), coded.size(), swapped.data());
    std::vector<uint8_t> rows(size_t{64} * 6 * 2);
    libkxsensor::rle::decodeRuns(swapped.data(), swapped.size(), rows.data(), rows.size());
    std::vector<uint16_t> pixels(size_t{64} * 6);
    libkxsensor::rle::unpackRows(rows.data(), 64, 6, pixels.data());
    for (uint32_t y = 0; y < 6; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            ASSERT_EQ(pixels[y * 64 + x], depthPatternValue(x, y, 2)) << x << "," << y;
        }
    }
}

TEST(FramePatterns, ColourMjpgIsAJpegOfTheFrameSize) {
    const std::vector<uint8_t> jpeg = renderFrame(mediaType("MJPG", 320, 240), UvcRole::Color, 0);
    int width = 0;
    int height = 0;
    ASSERT_EQ(libyuv::MJPGSize(jpeg.data(), jpeg.size(), &width, &height), 0);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
}

TEST(FramePatterns, UncompressedFramesHaveTheirFormatSize) {
    struct Case {
        MediaType type;
        size_t bytes;
    };
    // An 8 x 4 frame has 32 pixels: two bytes each make 64, NV12's one and a half make 48, and one
    // makes 32. Y10 is stored in 16-bit words, hence 64. The last two codes hold a number in the
    // top byte in place of letters.
    for (const Case& c :
         {Case{mediaType("YUY2", 8, 4), 64}, Case{mediaType("UYVY", 8, 4), 64}, Case{mediaType("NV12", 8, 4), 48},
          Case{mediaType("Y16", 8, 4), 64}, Case{mediaType("Y10", 8, 4), 64}, Case{mediaType("Y8", 8, 4), 32},
          Case{MediaType{.fourcc = 50u << 24, .width = 8, .height = 4}, 32},
          Case{MediaType{.fourcc = 80u << 24, .width = 8, .height = 4}, 64}}) {
        EXPECT_EQ(renderFrame(c.type, UvcRole::Ir, 1).size(), c.bytes) << std::hex << c.type.fourcc;
    }
    const std::vector<uint8_t> y10 = renderFrame(mediaType("Y10", 8, 4), UvcRole::Ir, 3);
    // The odd bytes are the high halves of little-endian words. Ten bits leave two for the high
    // byte, so it is at most 3.
    for (size_t i = 1; i < y10.size(); i += 2) {
        EXPECT_LT(y10[i], 4) << "Y10 keeps ten bits";
    }
}

TEST(UvcFunctionDevice, ControlsKeepTheirRangesAndAutoFlags) {
    const auto device = deviceWith({mediaType("Y16", 8, 8)});
    using winapi::ControlInterface;
    EXPECT_EQ(device->setControl(ControlInterface::VideoProcAmp, 9, 300, CameraControl_Flags_Manual), E_INVALIDARG);
    // 64 is within the range, as the next call shows, so it is the automatic flag that this
    // control refuses.
    EXPECT_EQ(device->setControl(ControlInterface::VideoProcAmp, 9, 64, CameraControl_Flags_Auto), E_INVALIDARG);
    EXPECT_EQ(device->setControl(ControlInterface::VideoProcAmp, 9, 64, CameraControl_Flags_Manual), S_OK);
    EXPECT_EQ(device->setControl(ControlInterface::CameraControl, 4, 0, CameraControl_Flags_Auto), S_OK);
    EXPECT_TRUE(device->control(UvcControlUnit::CameraTerminal, 4)->automatic);
    LONG value = 0, flags = 0;
    EXPECT_EQ(device->getControl(ControlInterface::VideoProcAmp, 2, &value, &flags),
              HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    // Only the next access is answered with not ready. The one after it succeeds and still finds
    // the 64 set above.
    device->answerNotReady(1);
    EXPECT_EQ(device->getControl(ControlInterface::VideoProcAmp, 9, &value, &flags),
              HRESULT_FROM_WIN32(ERROR_NOT_READY));
    EXPECT_EQ(device->getControl(ControlInterface::VideoProcAmp, 9, &value, &flags), S_OK);
    EXPECT_EQ(value, 64);
}

// Every ready description gives each UVC function media types, and the extension unit only to
// the one that carries it.
TEST(UvcFunctionDevice, ReadyDescriptionsStreamAndCarryTheUnitWhereTheyShould) {
    const UsbLocation at{2, {1}};
    for (const CameraDescription& camera : {quiloCamera(at), quilo2Camera(at), tofCamera(at), bellwickCamera(at)}) {
        for (const UsbDeviceDescription& usb : camera.devices) {
            for (const UvcFunction& function : usb.uvc) {
                EXPECT_FALSE(function.mediaTypes.empty()) << camera.name << " mi " << int(function.mi);
                // Every function is given a port, also those that do not carry the unit, so the
                // node list must follow the description and not the mere presence of a port.
                UvcFunctionDevice device(function,
                                         std::make_shared<ExtensionUnitPort>(std::make_shared<ProtocolEngine>()));
                const auto nodes = device.nodeTypes();
                const bool hasUnit = std::find(nodes.begin(), nodes.end(), KSNODETYPE_DEV_SPECIFIC) != nodes.end();
                EXPECT_EQ(hasUnit, function.carriesExtensionUnit) << camera.name << " mi " << int(function.mi);
            }
        }
    }
}

}  // namespace
}  // namespace kxemu
