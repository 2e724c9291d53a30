// Sensors and their streams together: the depth chain behind a depth sensor, restarts while
// frames flow, and frames that outlive everything that made them.
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "UvcSensorKinds.hpp"
#include "common/Constants.hpp"
#include "core/device/DepthProcessParam.hpp"
#include "core/sensor/UvcDepthSensor.hpp"
#include "core/stream/DepthFrame.hpp"
#include "core/stream/IStream.hpp"
#include "core/stream/processing/DisparityTable.hpp"
#include "kxemu/DepthRleEncoder.hpp"
#include "kxtest/DepthSettings.hpp"
#include "kxtest/FrameCollector.hpp"

namespace libkxsensor {
namespace {

using kxtest::FakeUvcDevice;
using kxtest::FrameCollector;
using kxtest::nativeProfile;
using kxtest::UvcKind;
using kxtest::UvcSample;
using kxtest::videoProfile;

// An image is 64 * 16 = 1024 pixels, or 2048 bytes at two bytes per pixel. That is more than the
// 400 distinct values of disparityCodes, so the ramp repeats within one image.
constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 16;

// A ramp over 600 to 999, shifted by the seed: seed 0 begins at 600, seed 1 at 601 and reaches 600
// again at pixel 399. Two images with neighbouring seeds therefore differ in every pixel, and each
// code stays below 4096, so it fits in twelve bits.
std::vector<uint16_t> disparityCodes(uint32_t seed) {
    std::vector<uint16_t> codes(kWidth * kHeight);
    for (uint32_t i = 0; i < codes.size(); ++i)
        codes[i] = uint16_t(600 + (i + seed) % 400);
    return codes;
}

// Copies the pixels in the byte order of the host, the same order in which the tests read frame
// data back as uint16_t.
std::vector<uint8_t> bytesOf(const std::vector<uint16_t>& pixels) {
    std::vector<uint8_t> bytes(pixels.size() * 2);
    std::memcpy(bytes.data(), pixels.data(), bytes.size());
    return bytes;
}

// The first test uses these settings twice, for the sensor and for its own disparity table. Both
// have to come from here, or the expected depths no longer belong to what the sensor was told to
// do.
DepthProcessParam codedDepthSettings() {
    DepthProcessParam param = kxtest::disparitySettings();
    param.disparityToDepth = 1;
    param.rleDecode = true;
    return param;
}

TEST(DepthSensorStream, CodedDisparityBecomesDepthOnTheWorker) {
    auto device = std::make_shared<FakeUvcDevice>(std::vector{nativeProfile("MJPG", kWidth, kHeight)});
    auto sensor = std::make_shared<UvcDepthSensor>(device, codedDepthSettings());
    sensor->setValueScale(0.25f);
    ASSERT_TRUE(sensor->init());
    const auto profile = sensor->getStreamProfileList().at(0);
    // The device offers its native profile as MJPG, and the depth sensor has to list it as RLE.
    // The samples below are run-length encoded to match.
    ASSERT_EQ(profile->getFormat(), uint32_t{KX_FORMAT_RLE});

    std::shared_ptr<IStream> stream;
    sensor->createStream(profile, stream);
    ASSERT_NE(stream, nullptr);
    FrameCollector frames;
    stream->init();
    stream->start(frames.callback(), &frames, profile);
    // Each sample gets its own seed and time stamp (1000, 2000, 3000), so a lost, repeated or
    // reordered frame shows up in the checks on index, time and pixels.
    for (uint32_t i = 0; i < 3; ++i) {
        const std::vector<uint16_t> codes = disparityCodes(i);
        device->queueSample(
            UvcSample{.data = kxemu::encodeRleDepth(codes.data(), kWidth, kHeight), .deviceTimeStamp = 1000 * (i + 1)});
    }
    // The wait has to come before stop(), because frames still on their way through the worker are
    // not promised once the stream is stopped.
    ASSERT_TRUE(frames.waitFor(3));
    stream->stop();
    stream->deInit();

    // The expected depths come from a table built here from the same parameters, not from the one
    // inside the stream.
    DisparityTable table;
    buildDisparityTable(codedDepthSettings(), table);
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Frame* frame = frames.at(i);
        ASSERT_TRUE(frame->is<DepthFrame>());
        // The stream was started with an RLE profile, yet the frames come out as Y16 at full image
        // size: decoding and conversion have both taken place.
        EXPECT_EQ(frame->getFormat(), uint32_t{KX_FORMAT_Y16});
        EXPECT_EQ(frame->getDataSize(), kWidth * kHeight * 2);
        EXPECT_EQ(frame->getIndex(), i);
        EXPECT_EQ(frame->getTimeStamp(), 1000u * (i + 1));
        EXPECT_EQ(frame->as<DepthFrame>()->getValueScale(), 1.0f);  // 0.25 for coded depth, times 4
        std::vector<uint16_t> expected = disparityCodes(i);
        // The mask keeps the low twelve bits as the table index. Codes of 600 to 999 pass through
        // it unchanged, so code 600 is looked up as table[600].
        for (uint16_t& value : expected)
            value = table[value & 0x0FFF];
        std::vector<uint16_t> pixels(kWidth * kHeight);
        std::memcpy(pixels.data(), frame->getData(), pixels.size() * 2);
        EXPECT_EQ(pixels, expected);
    }
    EXPECT_EQ(device->unbalancedContinuations(), 0u);
}

// Restarts while samples arrive as fast as the sensor takes them, with settings changed from
// another thread; a sanitizer run shows what races.
class RestartWhileStreaming : public testing::TestWithParam<kxtest::UvcKindInfo> {};

TEST_P(RestartWhileStreaming, KeepsEveryFrameAndSampleAccountedFor) {
    const uint32_t format = GetParam().kind == UvcKind::Color ? KX_FORMAT_YUYV : KX_FORMAT_Y16;
    auto device = std::make_shared<FakeUvcDevice>();
    // Gives the settings thread a control to read, so that property access runs alongside the
    // streaming too.
    device->setControl(KX_SENSOR_PROPERTY_EXPOSURE_INT, {.value = 10, .min = 0, .max = 100});
    auto sensor = kxtest::makeUvcSensor(GetParam().kind, device);
    const std::vector<uint8_t> image = bytesOf(disparityCodes(1));
    device->streamContinuously([&](uint64_t index) { return UvcSample{.data = image, .deviceTimeStamp = index}; });
    const auto profile = videoProfile(sensor->getSensorType(), format, kWidth, kHeight);

    std::atomic<bool> done{false};
    // Flips between two sets of values about every 200 microseconds, with no coordination with the
    // restart loop. A setter can therefore fall before, during or after any start or stop.
    std::thread settings([&] {
        bool on = false;
        while (!done) {
            on = !on;
            sensor->setMirror(on);
            sensor->setValueScale(on ? 0.5f : 1.0f);
            sensor->setTimestampConversion(on ? 1000 : 2000, 0);
            int32_t value = 0;
            sensor->getProperty(KX_SENSOR_PROPERTY_EXPOSURE_INT, &value);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    for (int cycle = 0; cycle < 6; ++cycle) {
        SCOPED_TRACE(cycle);
        std::shared_ptr<IStream> stream;
        sensor->createStream(profile, stream);
        ASSERT_NE(stream, nullptr);
        stream->init();
        // Counted afresh in each cycle, so every restart has to show its own flow of frames and
        // cannot live on those of the cycle before. It is atomic because the callback and this
        // loop use it from different threads.
        std::atomic<uint64_t> delivered{0};
        stream->start(
            [&](void*, Frame* frame) {
                ++delivered;
                // The callback owns the frame it is handed. Without this release the pool would
                // run out of buffers and later samples would be dropped.
                frame->release();
            },
            nullptr, profile);
        // The deadline only bounds the wait. Whether enough frames came is decided by the
        // assertion after the loop, which fails after five seconds instead of hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (delivered.load() < 10 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GE(delivered.load(), 10u);
        stream->stop();
        const uint64_t atStop = delivered.load();
        // The pause gives a late callback time to show itself, as the device goes on offering
        // samples.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(delivered.load(), atStop);  // nothing after stop returned
        // Cycles 0, 2 and 4 end with deInit(), cycles 1, 3 and 5 by dropping the last local
        // reference, so both ways of ending a stream are followed by another start except after
        // the final cycle.
        if (cycle % 2 == 0) {
            stream->deInit();
        }  // otherwise the stream goes with its worker still waiting
    }
    done = true;
    // The thread uses the sensor and the flag by reference, so it has to be joined before they go
    // out of scope.
    settings.join();
    EXPECT_EQ(device->unbalancedContinuations(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, RestartWhileStreaming, testing::ValuesIn(kxtest::uvcKinds()), kxtest::kindName);

TEST(FrameLifetime, FramesOutliveTheirStreamSensorAndDevice) {
    auto device = std::make_shared<FakeUvcDevice>();
    auto sensor = kxtest::makeUvcSensor(UvcKind::Depth, device);
    auto held = std::make_shared<FrameCollector>();
    for (uint32_t run = 0; run < 2; ++run) {
        // The second run is one row higher, 17 instead of 16, so its frames need a different
        // buffer size while those of the first run are still held.
        const auto profile = videoProfile(KX_STREAM_DEPTH, KX_FORMAT_Y16, kWidth, kHeight + run);
        std::shared_ptr<IStream> stream;
        sensor->createStream(profile, stream);  // a new pool each run
        stream->init();
        stream->start(held->callback(), nullptr, profile);
        for (uint32_t i = 0; i < 4; ++i) {
            std::vector<uint16_t> pixels(kWidth * (kHeight + run), uint16_t(run * 100 + i));
            device->queueSample(UvcSample{.data = bytesOf(pixels)});
        }
        // The collector keeps the frames of both runs, so the target is cumulative: 4 after the
        // first run, 8 after the second.
        ASSERT_TRUE(held->waitFor(4 * (run + 1)));
        stream->stop();
    }
    // Everything that made the frames goes; the frames stay readable until they are released.
    sensor.reset();
    device.reset();
    const auto frames = held->frames();
    ASSERT_EQ(frames.size(), 8u);
    for (uint32_t i = 0; i < frames.size(); ++i) {
        // Frames 0 to 3 belong to run 0 and 4 to 7 to run 1. Frame 6, for example, is number 2 of
        // run 1, has 17 rows and holds 102 in its pixels.
        const uint32_t run = i / 4;
        const auto* pixels = reinterpret_cast<const uint16_t*>(frames[i]->getData());
        EXPECT_EQ(frames[i]->getHeight(), kHeight + run);
        EXPECT_EQ(pixels[0], run * 100 + i % 4);
        // The last pixel is checked as well as the first, so that a buffer cut short or partly
        // overwritten is noticed.
        EXPECT_EQ(pixels[kWidth * (kHeight + run) - 1], run * 100 + i % 4);
    }
    // The collector goes last: the loop above still reads through its frames, and their release
    // now happens without the sensor and device handles.
    held.reset();
}

}  // namespace
}  // namespace libkxsensor
