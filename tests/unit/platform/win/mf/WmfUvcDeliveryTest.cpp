// The UVC device's sample delivery: frame bytes, time stamps, metadata bounds and callbacks.
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <numeric>
#include <thread>

#include <gtest/gtest.h>

#include "UvcTestCameras.hpp"
#include "kxemu/FramePatterns.hpp"
#include "kxtest/EmulatedUvcCamera.hpp"
#include "kxtest/Eventually.hpp"
#include "kxtest/FrameRecorder.hpp"
#include "kxtest/LogCapture.hpp"
#include "platform/win/mf/WmfUvcDevice.hpp"
#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/mf/MediaBuffer.hpp"

namespace libkxsensor::pal {
namespace {

using namespace uvctest;
using kxtest::EmulatedUvcCamera;
using kxtest::FrameRecorder;
using kxtest::ReceivedFrame;

// Runs an emulated camera through WmfUvcDevice and checks what reaches the frame callback: bytes,
// metadata and time stamps, and when deliveries begin and end. Control takes one path throughout:
// probeAndCommit stores the profile and callback, streamOn starts reading, and frames reach the
// callback only after startCallbacks. Tests that need no callback of their own get the first two
// steps from the Streaming helper and read the results from its recorder. The others drive the
// device directly and count calls in atomics, since the callbacks run on another thread. The media
// buffer lock counters are shared through the winapi namespace and show whether a delivery left a
// buffer locked.
uint64_t nowMs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

// Copies four bytes instead of casting the pointer, so the offset needs no alignment. There is no
// bounds check: the caller must first make sure that at + 4 lies within the vector, which is why
// the tests assert a metadata size of 16 before they call it.
uint32_t u32At(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// A started stream of the depth function, delivering to a recorder.
class Streaming {
public:
    // Leaves callbacks off, so a test can still look at the idle stream or set up faults before it
    // calls startCallbacks. If either step throws, the destructor does not run and the members are
    // simply released.
    Streaming(EmulatedUvcCamera& camera, StreamProfile wanted) : device_(camera.open(0)), profile_(wanted) {
        device_->probeAndCommit(profile_, recorder_.callback(), 4);
        device_->streamOn(nullptr);
    }
    // Closing here ends delivery while the recorder still exists; members go in reverse order, so
    // the recorder is destroyed before the device. Tests that closed the stream themselves make
    // this second close throw "Camera is not streaming!", and an exception leaving a destructor
    // would end the process, hence the empty handler.
    ~Streaming() {
        try {
            device_->closeStream(profile_);
        } catch (const std::exception&) {
        }
    }

    WmfUvcDevice& device() { return *device_; }
    std::shared_ptr<WmfUvcDevice>& shared() { return device_; }
    FrameRecorder& recorder() { return recorder_; }

private:
    std::shared_ptr<WmfUvcDevice> device_;
    StreamProfile profile_;
    FrameRecorder recorder_;
};

struct FormatCase {
    const char* name;
    kxemu::MediaType type;
};

class WmfUvcFrames : public testing::TestWithParam<FormatCase> {};

// Each frame is the pattern frame its metadata names, with host and device time stamps.
TEST_P(WmfUvcFrames, CarryTheCameraBytesAndTimeStamps) {
    const kxemu::MediaType& mediaType = GetParam().type;
    EmulatedUvcCamera camera(cameraWithDepthTypes({mediaType}));
    // The two clock readings enclose the whole life of the stream up to stopCallbacks, so the host
    // time stamp of a recorded frame has to lie between them, in milliseconds.
    const uint64_t before = nowMs();
    Streaming stream(camera,
                     StreamProfile{mediaType.width, mediaType.height, mediaType.fpsNumerator, mediaType.fourcc});
    stream.device().startCallbacks();
    // Four frames give at least three gaps for the comparison of neighbouring frames below.
    ASSERT_TRUE(stream.recorder().waitFor(4));
    stream.device().stopCallbacks();
    const uint64_t after = nowMs();

    const std::vector<ReceivedFrame> frames = stream.recorder().frames();
    // At 100 fps this is 1000000 / 100 = 10000 ticks.
    const uint32_t ticksPerFrame = 1000000 / mediaType.fpsNumerator;  // the Quilo2 clock runs at 1 MHz
    for (size_t i = 0; i < frames.size(); ++i) {
        const ReceivedFrame& frame = frames[i];
        ASSERT_EQ(frame.metadata.size(), 16u);
        // The frame number sits at offset 4 of the payload. The expected picture is rendered from
        // it and not from the loop index, so a frame skipped between two deliveries does not fail
        // the byte comparison.
        const uint32_t number = u32At(frame.metadata, 4);
        EXPECT_EQ(frame.data, kxemu::renderFrame(mediaType, kxemu::UvcRole::Depth, number)) << "frame " << number;
        EXPECT_GE(frame.systemTimeStamp, before);
        EXPECT_LE(frame.systemTimeStamp, after);
        if (i > 0) {
            // Skipped frames widen the expected distance instead of failing the test. With numbers
            // 7 and 9 the gap is 2, so the device clock must have moved 2 * 10000 = 20000 ticks,
            // give or take 2.0 * 2 = 4.
            const uint32_t frameGap = number - u32At(frames[i - 1].metadata, 4);
            const auto tickGap = static_cast<uint32_t>(frame.deviceTimeStamp - frames[i - 1].deviceTimeStamp);
            EXPECT_NEAR(tickGap, frameGap * ticksPerFrame, 2.0 * frameGap);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, WmfUvcFrames,
                         testing::Values(FormatCase{"Y16", type("Y16", 64, 40, 100)},
                                         FormatCase{"YUY2", type("YUY2", 64, 40, 100)},
                                         FormatCase{"RleDepth", type("MJPG", 64, 40, 100)}),
                         [](const testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

struct MetadataCase {
    const char* name;
    kxemu::MetadataShape shape;
    // Stands for two results at once: whether the frame reports metadata, and whether it has a
    // device time stamp other than zero.
    bool accepted;
    uint8_t size;
    // An empty text is also a check: the test then requires that no ERROR line mentions metadata
    // at all.
    const char* error;  // logged at ERROR; empty for none
};

class WmfUvcMetadata : public testing::TestWithParam<MetadataCase> {};

TEST_P(WmfUvcMetadata, IsBoundedByItsItemAndItsBuffer) {
    const MetadataCase& c = GetParam();
    EmulatedUvcCamera camera(quickCamera());
    // The shape is set before the stream starts, so that the frames recorded later already carry
    // it.
    camera.function(0)->setMetadata(c.shape);
    kxtest::LogCapture log;
    Streaming stream(camera, profile("Y16", 64, 48, 100));
    stream.device().startCallbacks();
    ASSERT_TRUE(stream.recorder().waitFor(2));
    stream.device().stopCallbacks();

    const ReceivedFrame frame = stream.recorder().frames().back();
    EXPECT_EQ(frame.hasMetadata, c.accepted);
    EXPECT_EQ(frame.metadata.size(), c.size);
    // The device time stamp depends on the metadata: when the item is refused or absent, the frame
    // arrives with a time stamp of zero.
    EXPECT_EQ(frame.deviceTimeStamp != 0, c.accepted);
    EXPECT_EQ(frame.data.size(), 64u * 48 * 2);  // the frame itself is delivered either way
    if (*c.error != '\0') {
        EXPECT_FALSE(log.find(c.error, google::GLOG_ERROR).empty());
    } else {
        EXPECT_TRUE(log.find("metadata", google::GLOG_ERROR).empty());
    }
}

// With only a payload given, the item describes itself correctly. The item header takes 40 bytes,
// so a payload of 16 makes an item of 56 bytes, the figure in the messages below. A declared size
// replaces what the item says about itself, bufferLength replaces the room it really has, and an
// id other than 2 makes it an item the device passes over.
kxemu::MetadataShape shape(uint32_t payload, std::optional<uint32_t> declared = std::nullopt, uint32_t id = 2,
                           std::optional<uint32_t> bufferLength = std::nullopt) {
    return kxemu::MetadataShape{true, id, payload, declared, bufferLength};
}

// The cases sit on both sides of each limit. A payload of 247 is taken and 248 refused; a declared
// size of 39 leaves 39 - 40 = -1, which must not wrap to a large unsigned length. A declared 120
// would mean a payload of 80, well within the range, so only the comparison with the 56-byte
// buffer refuses it. HeaderOnly shows that empty metadata still counts as metadata, while an item
// with another id is ignored without an error.
INSTANTIATE_TEST_SUITE_P(Items, WmfUvcMetadata,
                         testing::Values(MetadataCase{"HeaderOnly", shape(0), true, 0, ""},
                                         MetadataCase{"LargestPayload", shape(247), true, 247, ""},
                                         MetadataCase{"PayloadTooLarge", shape(248), false, 0,
                                                      "Invalid metadata payload, length248, expected [0-247]"},
                                         MetadataCase{"ShorterThanItsHeader", shape(16, 39), false, 0,
                                                      "Invalid metadata payload, length-1, expected [0-247]"},
                                         MetadataCase{"AnotherItem", shape(16, std::nullopt, 3), false, 0, ""},
                                         MetadataCase{"ClaimsMoreThanItsBuffer", shape(16, 120), false, 0,
                                                      "Metadata item of 120 bytes does not fit its buffer of 56 bytes"},
                                         MetadataCase{"BufferCutShort", shape(16, std::nullopt, 2, 30), false, 0,
                                                      "Metadata item of 56 bytes does not fit its buffer of 30 bytes"},
                                         MetadataCase{"None", kxemu::MetadataShape{.present = false}, false, 0, ""}),
                         [](const testing::TestParamInfo<MetadataCase>& info) { return info.param.name; });

TEST(WmfUvcDelivery, MetadataStartsWithTheEndOfTheSourceClockReference) {
    EmulatedUvcCamera camera(quickCamera());
    Streaming stream(camera, profile("Y16", 64, 48, 100));
    stream.device().startCallbacks();
    ASSERT_TRUE(stream.recorder().waitFor(1));
    const ReceivedFrame frame = stream.recorder().frames().front();
    ASSERT_EQ(frame.metadata.size(), 16u);
    // Item bytes 14-17: the upper half of the source clock and the USB frame number. The camera
    // stamps its clock half a millisecond after the presentation time, at 1 MHz.
    const uint32_t sourceClock = static_cast<uint32_t>(frame.deviceTimeStamp) + 500;
    // The 500 ticks are added before the shift because they can carry into the upper half: a time
    // stamp of 65100 gives 65600, whose upper half is 1 and not 0. The low byte of that half comes
    // first, so a source clock of 200500 (0x30F34) gives the bytes 3 and 0.
    EXPECT_EQ(frame.metadata[0], static_cast<uint8_t>(sourceClock >> 16));
    EXPECT_EQ(frame.metadata[1], static_cast<uint8_t>(sourceClock >> 24));
    // The rest of the payload goes on unchanged: the frame number, then its pattern frame.
    EXPECT_EQ(u32At(frame.metadata, 8), u32At(frame.metadata, 4) % kxemu::kPatternCycle);
}

TEST(WmfUvcDelivery, NothingIsDeliveredOrLockedWhileCallbacksAreOff) {
    EmulatedUvcCamera camera(quickCamera());
    Streaming stream(camera, profile("Y16", 64, 48, 100));
    // The number of locks taken is compared with a snapshot and not with zero, because the counter
    // does not belong to this device and earlier streams may have raised it.
    const uint64_t locksBefore = winapi::mediaBufferLocks().taken;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // about ten frames at 100 fps
    EXPECT_EQ(stream.recorder().count(), 0u);
    EXPECT_EQ(winapi::mediaBufferLocks().taken, locksBefore);
    stream.device().startCallbacks();  // the reads went on meanwhile
    EXPECT_TRUE(stream.recorder().waitFor(2));
    stream.device().closeStream(profile("Y16", 64, 48, 100));
    // Checked after the close, when no delivery can still be holding a buffer.
    EXPECT_EQ(winapi::mediaBufferLocks().outstanding, 0);
}

TEST(WmfUvcDelivery, FailedReadsAreDroppedAndTheStreamGoesOn) {
    EmulatedUvcCamera camera(quickCamera());
    Streaming stream(camera, profile("Y16", 64, 48, 100));
    stream.device().startCallbacks();
    ASSERT_TRUE(stream.recorder().waitFor(1));
    // Set only after a first delivery, since a failing first sample would make streamOn itself
    // throw.
    camera.function(0)->failSamples(0, E_FAIL, 3);
    // Counting from here means that frames recorded before the fault cannot satisfy the wait;
    // three more have to arrive.
    const size_t before = stream.recorder().count();
    EXPECT_TRUE(stream.recorder().waitFor(before + 3));
}

// A frame callback that takes its time, with a flag that is set while it runs.
class SlowCallback {
public:
    // The returned function captures this, so the object must stay alive until callbacks are
    // stopped or the stream is closed. The sleep of 20 ms is twice the frame period at 100 fps,
    // which gives the test thread time to see the flag and call stop in the middle of a delivery.
    FrameCallback callback() {
        return [this](StreamProfile, FrameObject, std::function<void()> done) {
            running_ = true;
            ++calls_;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            running_ = false;
            done();
        };
    }
    std::atomic<bool> running_{false};
    std::atomic<int> calls_{0};
};

TEST(WmfUvcDelivery, StopCallbacksAndCloseStreamReturnOnlyAfterTheRunningDelivery) {
    EmulatedUvcCamera camera(quickCamera());
    const auto device = camera.open(0);
    SlowCallback slow;
    device->probeAndCommit(profile("Y16", 64, 48, 100), slow.callback(), 4);
    device->streamOn(nullptr);
    // The first round ends with stopCallbacks and leaves the stream running, so the second can
    // simply switch callbacks on again before it ends with closeStream.
    for (int round = 0; round < 2; ++round) {
        device->startCallbacks();
        // Waits until the callback is inside its sleep. A stop that returned without waiting for
        // it would then find the flag still set.
        ASSERT_TRUE(kxtest::eventually([&] { return slow.running_.load(); }));
        if (round == 0) {
            device->stopCallbacks();
        } else {
            device->closeStream(profile("Y16", 64, 48, 100));
        }
        EXPECT_FALSE(slow.running_);
        const int calls = slow.calls_;
        // About five frame periods, enough for a stray further delivery to show in the count.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(slow.calls_, calls);
    }
    EXPECT_EQ(winapi::mediaBufferLocks().outstanding, 0);
}

TEST(WmfUvcDelivery, AFrameCallbackMayStopCallbacksOfItsOwnDevice) {
    EmulatedUvcCamera camera(quickCamera());
    const auto device = camera.open(0);
    std::atomic<int> calls{0};
    device->probeAndCommit(
        profile("Y16", 64, 48, 100),
        [&](StreamProfile, FrameObject, std::function<void()> done) {
            ++calls;
            // Called on the delivering thread. stopCallbacks normally waits for the running
            // delivery, which here is the caller itself, so waiting would never end.
            device->stopCallbacks();
            done();
        },
        4);
    device->streamOn(nullptr);
    device->startCallbacks();
    ASSERT_TRUE(kxtest::eventually([&] { return calls != 0; }));
    // The counter rises before stopCallbacks runs, so the pause lets the callback finish and also
    // leaves time for an unwanted second call.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(calls, 1);
    device->closeStream(profile("Y16", 64, 48, 100));
}

// The frame callback keeps state of its own on the heap and still uses it after closing its
// stream, which empties the stream's slot.
TEST(WmfUvcDelivery, AFrameCallbackMayCloseItsOwnStream) {
    EmulatedUvcCamera camera(quickCamera());
    const auto device = camera.open(0);
    std::atomic<int> calls{0};
    std::atomic<int> sum{0};
    // The test holds a reference too, so the vector itself survives. What is at risk is the
    // captured pointer, which lives inside the callback object: if closing the stream destroyed
    // that object while it runs, the sum after the close would read through a dead capture.
    const auto state = std::make_shared<std::vector<int>>(64, 7);
    device->probeAndCommit(
        profile("Y16", 64, 48, 100),
        [&, state](StreamProfile wanted, FrameObject, std::function<void()> done) {
            // Only the first call closes. A second delivery would raise calls to 2 and add another
            // 64 * 7 = 448 to the sum, so both checks at the end would notice it.
            if (calls++ == 0) {
                device->closeStream(wanted);
            }
            sum += std::accumulate(state->begin(), state->end(), 0);
            done();
        },
        4);
    device->streamOn(nullptr);
    device->startCallbacks();
    // Waits on the sum and not on the call count, because the sum changes only after closeStream
    // has returned inside the callback.
    ASSERT_TRUE(kxtest::eventually([&] { return sum != 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sum, 64 * 7);
    EXPECT_EQ(winapi::mediaBufferLocks().outstanding, 0);
}

TEST(WmfUvcDelivery, NoCallbackReachesADeviceThatIsGone) {
    EmulatedUvcCamera camera(quickCamera());
    // Declared before the device, so it outlives it. The callback captures only this counter and
    // not the device, and therefore does not keep the device alive.
    std::atomic<int> calls{0};
    auto device = camera.open(0);
    device->probeAndCommit(
        profile("Y16", 64, 48, 100),
        [&calls](StreamProfile, FrameObject, std::function<void()> done) {
            ++calls;
            done();
        },
        4);
    device->streamOn(nullptr);
    device->startCallbacks();
    ASSERT_TRUE(kxtest::eventually([&] { return calls != 0; }));
    device.reset();  // still streaming: the destructor flushes and powers down
    const int seen = calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(calls.load(), seen);
    EXPECT_EQ(winapi::mediaBufferLocks().outstanding, 0);
}

TEST(WmfUvcDelivery, ADetachedCameraStopsDeliveringAndCloseReportsIt) {
    EmulatedUvcCamera camera(quickCamera());
    Streaming stream(camera, profile("Y16", 64, 48, 100));
    stream.device().startCallbacks();
    ASSERT_TRUE(stream.recorder().waitFor(1));
    camera.detach();
    try {
        stream.device().closeStream(profile("Y16", 64, 48, 100));
        FAIL() << "closed a stream of a detached camera";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Camera is no longer connected!");
    }
    // Taken after the failed close, so frames that arrived before or during the detach do not
    // matter; what counts is that none follow.
    const size_t frames = stream.recorder().count();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(stream.recorder().count(), frames);
    // Powering down must work without the camera: an exception here would fail the test.
    stream.device().setPowerState(PowerState::Off);
}

}  // namespace
}  // namespace libkxsensor::pal
