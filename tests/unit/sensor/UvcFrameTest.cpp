// The frames of the UVC sensors: contents, time stamps, pool sizes, drops and the IR mirror.
#include <cstring>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UvcSensorKinds.hpp"
#include "common/Constants.hpp"
#include "common/Types.hpp"
#include "core/stream/BufferManager.hpp"
#include "core/stream/DepthFrame.hpp"
#include "core/stream/VideoFrame.hpp"
#include "kxtest/FrameCollector.hpp"
#include "kxtest/LogCapture.hpp"

namespace libkxsensor {
namespace {

using kxtest::FakeUvcDevice;
using kxtest::FrameCollector;
using kxtest::nativeProfile;
using kxtest::UvcKind;
using kxtest::UvcKindInfo;
using kxtest::UvcSample;
using kxtest::videoProfile;

// Byte i is seed + 7 * i modulo 256: seed 1 gives 1, 8, 15 and, after wrapping, 4 at index 37. As
// 7 is odd, 256 bytes pass before the values repeat, and two different seeds differ at every
// position.
std::vector<uint8_t> pattern(size_t size, uint8_t seed = 1) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

// A sensor of one kind streaming `format` at width x height from a fake device, with its
// frames collected.
class StreamingSensor {
public:
    // Connects the collector but does not start the sensor, so a test can still set the scale,
    // mirror or time stamp conversion before it calls start().
    StreamingSensor(UvcKind kind, uint32_t format, uint32_t width, uint32_t height)
        : device(std::make_shared<FakeUvcDevice>()), sensor(kxtest::makeUvcSensor(kind, device)) {
        sensor->setFrameCallback(frames.callback(), &frames);
        profile = videoProfile(sensor->getSensorType(), format, width, height);
    }
    // The sensor is let go first because its callback points at the collector. The frames are
    // released after that, when the fixture no longer needs the sensor to deliver into it.
    ~StreamingSensor() {
        sensor.reset();
        frames.releaseAll();
    }
    // Uses whatever profile is set at the time of the call, so a test may stop the sensor, replace
    // the profile and start again.
    void start() { sensor->start(profile); }
    // Hands the samples over and waits until each was delivered.
    void deliver(std::vector<UvcSample> samples) {
        // The target counts from the deliveries so far, which lets a test call this repeatedly. It
        // has to be read before queueing, since a queued sample may be delivered at once and would
        // then be counted twice.
        const uint64_t target = device->deliveries() + samples.size();
        for (UvcSample& sample : samples)
            device->queueSample(std::move(sample));
        // Waits for deliveries and not for frames, so dropped samples count too and a test can
        // check for zero frames without a further wait. A failure here leaves only this helper,
        // not the test that called it.
        ASSERT_TRUE(device->waitForDeliveries(target));
    }

    // Declared first and so destroyed last, after the sensor and device, because the callback
    // registered in the constructor holds its address.
    FrameCollector frames;
    std::shared_ptr<FakeUvcDevice> device;
    std::shared_ptr<UvcSensor> sensor;
    std::shared_ptr<StreamProfile> profile;
};

struct FrameKind {
    UvcKindInfo info;
    uint32_t format;
    uint32_t bytesPerPixel;
};

// GoogleTest finds this by argument lookup and prints the short name in its messages instead of
// the bytes of the struct.
void PrintTo(const FrameKind& c, std::ostream* out) { *out << c.info.name; }

class UvcFrameTest : public testing::TestWithParam<FrameKind> {};

TEST_P(UvcFrameTest, FramesCarryTheSampleWithConvertedTimeStamps) {
    const FrameKind& kind = GetParam();
    StreamingSensor s(kind.info.kind, kind.format, 8, 4);
    // Device ticks are scaled by 1000 / 2000 and then moved by 7: 500 becomes 250 + 7 = 257 and
    // 1500 becomes 750 + 7 = 757, the values checked below.
    s.sensor->setTimestampConversion(2000, 7);
    s.start();
    const size_t size = 8 * 4 * kind.bytesPerPixel;
    const std::vector<uint8_t> metadata = pattern(10, 200);
    // Only the first sample has metadata. The second shows that a frame without any reports size 0
    // and does not keep what came before.
    s.deliver({UvcSample{.data = pattern(size, 1),
                         .metadata = metadata,
                         .deviceTimeStamp = 500,
                         .systemTimeStamp = 1'700'000'000'123},
               UvcSample{.data = pattern(size, 2), .deviceTimeStamp = 1500, .systemTimeStamp = 1'700'000'000'156}});
    ASSERT_EQ(s.frames.size(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Frame* frame = s.frames.at(i);
        EXPECT_EQ(frame->getType(), kind.info.type);
        EXPECT_TRUE(frame->is<VideoFrame>());
        EXPECT_EQ(frame->getFormat(), kind.format);
        EXPECT_EQ(frame->getWidth(), 8u);
        EXPECT_EQ(frame->getHeight(), 4u);
        EXPECT_EQ(frame->getFps(), 30u);
        EXPECT_EQ(frame->getIndex(), i);
        EXPECT_EQ(frame->getDataSize(), size);
        EXPECT_EQ(std::memcmp(frame->getData(), pattern(size, uint8_t(i + 1)).data(), size), 0);
        // One reference, the one the collector holds: the sensor keeps none of its own after the
        // callback.
        EXPECT_EQ(frame->getRefCount(), 1u);
    }
    EXPECT_EQ(s.frames.at(0)->getTimeStamp(), 257u);
    EXPECT_EQ(s.frames.at(1)->getTimeStamp(), 757u);
    EXPECT_EQ(s.frames.at(0)->getSystemTimeStamp(), 1'700'000'000'123u);
    ASSERT_EQ(s.frames.at(0)->getMetadataSize(), 10u);
    EXPECT_EQ(std::memcmp(s.frames.at(0)->getMetadata(), metadata.data(), 10), 0);
    EXPECT_EQ(s.frames.at(1)->getMetadataSize(), 0u);
    // The pointer given to setFrameCallback comes back with each frame.
    EXPECT_EQ(s.frames.userData(), (std::vector<void*>{&s.frames, &s.frames}));
    EXPECT_EQ(s.device->continuations(), 2u);
    EXPECT_EQ(s.device->unbalancedContinuations(), 0u);
}

TEST_P(UvcFrameTest, IndexAndTimeStampsRunOnAcrossARestart) {
    const FrameKind& kind = GetParam();
    StreamingSensor s(kind.info.kind, kind.format, 4, 2);
    s.start();
    const size_t size = 4 * 2 * kind.bytesPerPixel;
    // The first stamp lies 16 ticks below the end of a 32-bit counter and the next is 0x10, after
    // the wrap. The result has to be 0x100000000 + 0x10, which works only if the wrap state
    // survives stop() and start(), as the frame index must.
    s.deliver({UvcSample{.data = pattern(size), .deviceTimeStamp = 0xFFFFFFF0u}});
    s.sensor->stop();
    s.start();
    s.deliver({UvcSample{.data = pattern(size), .deviceTimeStamp = 0x10}});
    ASSERT_EQ(s.frames.size(), 2u);
    EXPECT_EQ(s.frames.at(1)->getIndex(), 1u);
    EXPECT_EQ(s.frames.at(1)->getTimeStamp(), 0x100000010u);  // the counter wrapped
}

// The formats are paired with uvcKinds() by position, so reordering that list changes which sensor
// gets YUYV.
INSTANTIATE_TEST_SUITE_P(EveryKind, UvcFrameTest,
                         testing::Values(FrameKind{kxtest::uvcKinds()[0], KX_FORMAT_Y16, 2},
                                         FrameKind{kxtest::uvcKinds()[1], KX_FORMAT_Y16, 2},
                                         FrameKind{kxtest::uvcKinds()[2], KX_FORMAT_YUYV, 2},
                                         FrameKind{kxtest::uvcKinds()[3], KX_FORMAT_Y16, 2}),
                         [](const testing::TestParamInfo<FrameKind>& info) {
                             return std::string(info.param.info.name);
                         });

TEST(UvcDepthFrameTest, FramesAreDepthFramesWithTheValueScale) {
    struct Case {
        uint32_t format;
        size_t size;
        float scale;
    };
    // With the scale set to 0.25, a Y16 frame reports it as it is, while an RLE frame reports four
    // times as much, 1.0. The coded sample has 20 bytes where the whole image takes 64.
    for (const Case& c : {Case{KX_FORMAT_Y16, 8 * 4 * 2, 0.25f}, Case{KX_FORMAT_RLE, 20, 1.0f}}) {
        SCOPED_TRACE(c.format);
        StreamingSensor s(UvcKind::Depth, c.format, 8, 4);
        s.sensor->setValueScale(0.25f);
        s.start();
        s.deliver({UvcSample{.data = pattern(c.size)}});
        ASSERT_EQ(s.frames.size(), 1u);
        ASSERT_TRUE(s.frames.at(0)->is<DepthFrame>());
        EXPECT_EQ(s.frames.at(0)->as<DepthFrame>()->getValueScale(), c.scale);
        // A coded sample keeps its received size; the pool holds a whole image.
        EXPECT_EQ(s.frames.at(0)->getDataSize(), c.size);
        EXPECT_EQ(s.frames.at(0)->getBufferSize(), 8u * 4 * 2);
    }
}

TEST(UvcColorFrameTest, PoolIsSizedByTheSamplesCode) {
    struct Case {
        const char* code;
        uint32_t format;
        uint32_t bufferSize;
    };
    // An image has 16 * 8 = 128 pixels. The pool takes one byte per pixel for MJPG and H264, two
    // for YUY2 and three for NV12, hence 128, 256 and 384 bytes.
    for (const Case& c : {Case{"MJPG", KX_FORMAT_MJPG, 16 * 8}, Case{"YUY2", KX_FORMAT_YUYV, 16 * 8 * 2},
                          Case{"NV12", KX_FORMAT_NV12, 16 * 8 * 3}, Case{"H264", KX_FORMAT_H264, 16 * 8}}) {
        SCOPED_TRACE(c.code);
        StreamingSensor s(UvcKind::Color, c.format, 16, 8);
        s.start();
        // The sample brings its own native profile, whose code picks the buffer size. Its 100
        // bytes are fewer than any of the expected sizes, so the buffer size cannot have come from
        // the data.
        s.deliver({UvcSample{.data = pattern(100), .profile = nativeProfile(c.code, 16, 8)}});
        ASSERT_EQ(s.frames.size(), 1u);
        EXPECT_EQ(s.frames.at(0)->getBufferSize(), c.bufferSize);
        EXPECT_TRUE(s.frames.at(0)->is<ColorFrame>());
    }
}

TEST(UvcSensorProfileSwitch, AnotherResolutionResizesThePool) {
    StreamingSensor s(UvcKind::Ir, KX_FORMAT_Y16, 4, 2);
    s.start();
    s.deliver({UvcSample{.data = pattern(4 * 2 * 2)}});
    s.sensor->stop();
    // Replaced between stop() and start(), as the profile is read on start. The image grows from
    // 16 to 64 bytes, so buffers of the old size could not hold it.
    s.profile = videoProfile(KX_STREAM_IR, KX_FORMAT_Y16, 8, 4);
    s.start();
    s.deliver({UvcSample{.data = pattern(8 * 4 * 2)}});
    ASSERT_EQ(s.frames.size(), 2u);
    EXPECT_EQ(s.frames.at(1)->getWidth(), 8u);
    EXPECT_EQ(s.frames.at(1)->getBufferSize(), 8u * 4 * 2);
    EXPECT_EQ(std::memcmp(s.frames.at(1)->getData(), pattern(8 * 4 * 2).data(), 8 * 4 * 2), 0);
}

// Samples of a size the sensor cannot take are dropped with their texts and given back.
struct DropCase {
    const char* name;
    UvcKind kind;
    uint32_t format;
    size_t size;
    // The text to find in the error log, leading space included.
    std::string logged;
};

void PrintTo(const DropCase& c, std::ostream* out) { *out << c.name; }

class UvcSizeDrop : public testing::TestWithParam<DropCase> {};

// deliver() returns only after the sample has been handled, so an empty collector means the frame
// was dropped and is not merely late. The sample must still be continued exactly once.
TEST_P(UvcSizeDrop, IsLoggedAndTheSampleGivenBack) {
    const DropCase& c = GetParam();
    StreamingSensor s(c.kind, c.format, 16, 8);
    s.start();
    // Created after the start, so that only what is logged from here on is searched.
    kxtest::LogCapture log;
    s.deliver({UvcSample{.data = pattern(c.size)}});
    EXPECT_EQ(s.frames.size(), 0u);
    EXPECT_EQ(log.find(c.logged, google::GLOG_ERROR).size(), 1u) << c.logged;
    EXPECT_EQ(s.device->continuations(), 1u);
    EXPECT_EQ(s.device->unbalancedContinuations(), 0u);
}

// An image takes 16 * 8 * 2 = 256 bytes. Plain depth fails at 255 and coded depth at 257, one byte
// to either side of the limit. Time-of-flight wants exactly 256 even for RLE. The wording and
// spacing differ between sensors, so a message changed there has to be changed here as well.
INSTANTIATE_TEST_SUITE_P(
    Sizes, UvcSizeDrop,
    testing::Values(DropCase{"DepthShort", UvcKind::Depth, KX_FORMAT_Y16, 255,
                             " The Depth frame is dropped because frameSize=255 while expect frameSize <= 256"},
                    DropCase{"DepthCodedTooLong", UvcKind::Depth, KX_FORMAT_RLE, 257,
                             " The Depth frame is dropped because frameSize=257 while expect frameSize <= 256"},
                    DropCase{"IrLong", UvcKind::Ir, KX_FORMAT_Y16, 257,
                             " The IR frame is dropped because frameSize=257 while expect frameSize <= 256"},
                    DropCase{"IrYuyvShort", UvcKind::Ir, KX_FORMAT_YUYV, 100,
                             " The IR frame is dropped because frameSize=100 while expect frameSize <= 256"},
                    DropCase{"ColorLong", UvcKind::Color, KX_FORMAT_YUYV, 257,
                             " The Color frame is dropped because frameSize=257 except frameSize <=256"},
                    DropCase{"TofShort", UvcKind::Tof, KX_FORMAT_Y16, 200,
                             " The Tof frame is dropped because frameSize=200 except frameSize=256"},
                    DropCase{"TofCodedShort", UvcKind::Tof, KX_FORMAT_RLE, 200,
                             " The Tof frame is dropped because frameSize=200 except frameSize=256"}),
    [](const testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

// For Y8, 128 bytes are the whole 16 * 8 image at one byte per pixel. For RLE and MJPG they are
// half of the 256 bytes a sixteen-bit image would take. The frame reports the received size in
// each case.
TEST(UvcSizeAccepted, CodedAndEightBitSamplesMayBeShorter) {
    for (const auto& [kind, format] : {std::pair{UvcKind::Depth, KX_FORMAT_RLE}, std::pair{UvcKind::Ir, KX_FORMAT_Y8},
                                       std::pair{UvcKind::Color, KX_FORMAT_MJPG}}) {
        StreamingSensor s(kind, format, 16, 8);
        s.start();
        s.deliver({UvcSample{.data = pattern(128)}});
        ASSERT_EQ(s.frames.size(), 1u);
        EXPECT_EQ(s.frames.at(0)->getDataSize(), 128u);
    }
}

class UvcPoolExhausted : public testing::TestWithParam<UvcKindInfo> {};

TEST_P(UvcPoolExhausted, DropsWithItsTextAndGivesTheSampleBack) {
    StreamingSensor s(GetParam().kind, GetParam().kind == UvcKind::Color ? KX_FORMAT_YUYV : KX_FORMAT_Y16, 4, 2);
    s.start();
    // One sample more than the pool has frames. The collector releases nothing until told to, so
    // the last sample finds no free buffer.
    std::vector<UvcSample> samples(BufferManager::kMaxFrames + 1, UvcSample{.data = pattern(16)});
    kxtest::LogCapture log;
    s.deliver(std::move(samples));
    EXPECT_EQ(s.frames.size(), BufferManager::kMaxFrames);
    // The names in this message are not those of the size messages: "Ir" here against "IR" there,
    // and "Tof Depth" against "Tof".
    const std::string name = GetParam().kind == UvcKind::Depth ? "Depth"
                             : GetParam().kind == UvcKind::Ir  ? "Ir"
                             : GetParam().kind == UvcKind::Tof ? "Tof Depth"
                                                               : "Color";
    EXPECT_EQ(log.find(" The " + name + " frame is dropped because there is no buffer to allocate", google::GLOG_ERROR)
                  .size(),
              1u);
    // The dropped sample is given back like the others, so the count includes it.
    EXPECT_EQ(s.device->continuations(), BufferManager::kMaxFrames + 1);
    EXPECT_EQ(s.device->unbalancedContinuations(), 0u);
    // A frame given back makes room again.
    s.frames.releaseAll();
    // The collector is empty after releaseAll(), so a size of 1 means that this very sample got a
    // buffer.
    s.deliver({UvcSample{.data = pattern(16)}});
    EXPECT_EQ(s.frames.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, UvcPoolExhausted, testing::ValuesIn(kxtest::uvcKinds()), kxtest::kindName);

TEST(UvcIrFrameTest, MirrorReversesSixteenBitRows) {
    struct Case {
        uint32_t format;
        bool mirror;
        std::vector<uint16_t> expected;
    };
    const std::vector<uint16_t> image = {1, 2, 3, 4, 5, 6};
    // Each row is reversed by itself: {1, 2, 3} and {4, 5, 6} become {3, 2, 1} and {6, 5, 4},
    // where turning the whole image round would give 6 first. YUYV is mirrored in the same
    // sixteen-bit units. The width of 3 also covers a middle pixel that stays in place.
    for (const Case& c : {Case{KX_FORMAT_Y16, true, {3, 2, 1, 6, 5, 4}}, Case{KX_FORMAT_YUYV, true, {3, 2, 1, 6, 5, 4}},
                          Case{KX_FORMAT_Y16, false, image}}) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " mirror " << c.mirror);
        StreamingSensor s(UvcKind::Ir, c.format, 3, 2);
        // Set in every case, also to false, so the unmirrored case does not lean on the default of
        // the sensor.
        s.sensor->setMirror(c.mirror);
        s.start();
        std::vector<uint8_t> bytes(image.size() * 2);
        std::memcpy(bytes.data(), image.data(), bytes.size());
        s.deliver({UvcSample{.data = bytes, .deviceTimeStamp = 42}});
        ASSERT_EQ(s.frames.size(), 1u);
        Frame* frame = s.frames.at(0);
        std::vector<uint16_t> pixels(image.size());
        std::memcpy(pixels.data(), frame->getData(), bytes.size());
        EXPECT_EQ(pixels, c.expected);
        EXPECT_TRUE(frame->is<IRFrame>());
        EXPECT_EQ(frame->getDataSize(), bytes.size());
        EXPECT_EQ(frame->getTimeStamp(), 42u);
        EXPECT_EQ(frame->getIndex(), 0u);
    }
}

// With the mirror on, a Y8 row has to come out byte for byte as it went in. The four different
// values would reveal a swap of single bytes as well as of pairs.
TEST(UvcIrFrameTest, EightBitImagesAreNotMirrored) {
    StreamingSensor s(UvcKind::Ir, KX_FORMAT_Y8, 4, 1);
    s.sensor->setMirror(true);
    s.start();
    s.deliver({UvcSample{.data = {1, 2, 3, 4}}});
    ASSERT_EQ(s.frames.size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(s.frames.at(0)->getData(), s.frames.at(0)->getData() + 4),
              (std::vector<uint8_t>{1, 2, 3, 4}));
}

// What the frame callback raises is logged by the sensor (the time-of-flight sensor leaves it
// to the platform); the sample is given back either way.
struct CrashCase {
    const char* name;
    UvcKind kind;
    // Chooses what the callback throws: an exception of the library when true, a
    // std::runtime_error otherwise. The two are logged with different texts.
    bool library;
    // Empty means that no error mentioning a crash may be logged at all.
    std::string logged;
};

void PrintTo(const CrashCase& c, std::ostream* out) { *out << c.name; }

class UvcCallbackCrash : public testing::TestWithParam<CrashCase> {};

TEST_P(UvcCallbackCrash, IsLoggedAndTheSampleGivenBack) {
    const CrashCase& c = GetParam();
    StreamingSensor s(c.kind, c.kind == UvcKind::Color ? KX_FORMAT_YUYV : KX_FORMAT_Y16, 4, 2);
    // The action runs inside the frame callback, so its exception passes out into the sensor. The
    // collector still counts the frame, which is why the test can expect two.
    s.frames.setAction([&](Frame*) {
        if (c.library)
            throw invalid_value_exception("bad frame");
        throw std::runtime_error("boom");
    });
    s.start();
    kxtest::LogCapture log;
    // Two samples, because the first exception must not end the streaming: the second has to
    // arrive, throw and be logged too.
    s.deliver({UvcSample{.data = pattern(16)}, UvcSample{.data = pattern(16)}});
    EXPECT_EQ(s.frames.size(), 2u);  // the next sample still arrives
    if (c.logged.empty()) {
        EXPECT_TRUE(log.find("crashed", google::GLOG_ERROR).empty());
    } else {
        // One message per sample. A single one would mean that the second exception went
        // unreported.
        EXPECT_EQ(log.find(c.logged, google::GLOG_ERROR).size(), 2u) << c.logged;
    }
    EXPECT_EQ(s.device->continuations(), 2u);
    EXPECT_EQ(s.device->unbalancedContinuations(), 0u);
}

// For a library exception the expected text holds both the message and the type, for a standard
// one only the message. The time-of-flight case has no text and so takes the branch that expects
// silence.
INSTANTIATE_TEST_SUITE_P(
    Exceptions, UvcCallbackCrash,
    testing::Values(
        CrashCase{"DepthLibrary", UvcKind::Depth, true,
                  "Depth frameCallback based backend crashed! ***bad frame***Type=3"},
        CrashCase{"DepthStandard", UvcKind::Depth, false, "Depth frameCallback from lowLevel API crashed ***boom"},
        CrashCase{"IrLibrary", UvcKind::Ir, true, "Ir frameCallback based backend crashed! ***bad frame***Type=3"},
        CrashCase{"IrStandard", UvcKind::Ir, false, "Ir frameCallback from lowLevel API crashed ***boom"},
        CrashCase{"ColorLibrary", UvcKind::Color, true,
                  "Color frameCallback based backend crashed! ***bad frame***Type=3"},
        CrashCase{"ColorStandard", UvcKind::Color, false, "Color frameCallback from lowLevel API crashed ***boom"},
        CrashCase{"TofLibrary", UvcKind::Tof, true, ""}),
    [](const testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

// Built without StreamingSensor, whose constructor would register a callback. The sensor must
// start all the same and continue the sample, since a sample kept back would never return to the
// device.
TEST(UvcSensorWithoutCallback, TakesNoFrameAndGivesTheSampleBack) {
    auto device = std::make_shared<FakeUvcDevice>();
    auto sensor = kxtest::makeUvcSensor(UvcKind::Depth, device);
    sensor->start(videoProfile(KX_STREAM_DEPTH, KX_FORMAT_Y16, 4, 2));
    device->queueSample(UvcSample{.data = pattern(16)});
    ASSERT_TRUE(device->waitForDeliveries(1));
    EXPECT_EQ(device->continuations(), 1u);
}

}  // namespace
}  // namespace libkxsensor
