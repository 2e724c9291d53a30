// The UVC device's streaming: opening, power, profiles, configuration, starts, flushes and closes.
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "UvcTestCameras.hpp"
#include "common/Types.hpp"
#include "kxtest/EmulatedUvcCamera.hpp"
#include "kxtest/FrameRecorder.hpp"
#include "kxtest/LogCapture.hpp"
#include "platform/win/mf/WmfUvcDevice.hpp"
#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/mf/MfErrors.hpp"

namespace libkxsensor::pal {
namespace {

using namespace uvctest;
using kxtest::EmulatedUvcCamera;
using kxtest::FrameRecorder;

// Takes WmfUvcDevice through its life on an emulated camera: opening, powering, configuring,
// starting, delivering and closing, with the failures possible on the way. Profiles are gathered
// by probeAndCommit and started together by one streamOn; closeStream then takes them away one at
// a time, and a new configuration is accepted once the last is gone. Faults are injected through
// camera.function(0), normally just before the step they should hit. Errors are compared by their
// full text, which errorOf takes from the thrown exception, so changing a message in the device
// breaks these tests.
TEST(WmfUvcDevice, OpensWithItsUsbDetailsAndStartsPoweredOff) {
    EmulatedUvcCamera camera;
    const auto device = camera.open(2);
    EXPECT_EQ(device->getPowerState(), PowerState::Off);
    EXPECT_EQ(device->serial(), "qii0001");  // as the device path carries it
    EXPECT_EQ(device->usbSpec(), 0x300u);
    EXPECT_FALSE(device->hubId().empty());

    UvcDeviceInfo unlisted = camera.info(2);
    // Everything but mi still matches a function of the camera, so the lookup in the constructor
    // has to compare this field as well.
    unlisted.mi = 9;
    EXPECT_EQ(errorOf([&] { WmfUvcDevice(unlisted, nullptr); }), "Camera not connected!");
}

TEST(WmfUvcDevice, PowerStatesAndTheirGuards) {
    EmulatedUvcCamera camera;
    const auto device = camera.open(0);
    EXPECT_EQ(errorOf([&] { device->getProfiles(); }), "Device must be powered to query supported profiles!");
    device->setPowerState(PowerState::On);
    // Asking for the state the device already has is allowed and changes nothing.
    device->setPowerState(PowerState::On);
    EXPECT_EQ(device->getPowerState(), PowerState::On);
    EXPECT_FALSE(device->getProfiles().empty());
    // The cast makes a value that is neither On nor Off; the device must refuse it instead of
    // treating it as one of the two.
    EXPECT_EQ(errorOf([&] { device->setPowerState(static_cast<PowerState>(2)); }), "illegal power state request");
    device->setPowerState(PowerState::Off);
    EXPECT_EQ(device->getPowerState(), PowerState::Off);
    device->setPowerState(PowerState::On);  // and again, from the kept attributes
    EXPECT_EQ(device->getPowerState(), PowerState::On);
}

TEST(WmfUvcDevice, ADetachedCameraIsReportedBeforeThePowerState) {
    EmulatedUvcCamera camera;
    const auto device = camera.open(0);
    camera.detach();
    // The device was never powered, so both complaints would apply. The connection is checked
    // first, and its message is the one that comes out.
    EXPECT_EQ(errorOf([&] { device->getProfiles(); }), "Camera is no longer connected!");
}

TEST(WmfUvcDevice, ProfilesComeFromTheNativeTypesOfEveryStream) {
    kxemu::MediaType slowRangeFirst = type("Y16", 640, 480, 30);
    slowRangeFirst.minFpsNumerator = 60;  // the "minimum" is the faster rate
    // The last type belongs to a second stream, and its profile must follow those of the first.
    EmulatedUvcCamera camera(cameraWithDepthTypes(
        {type("YUY2", 1920, 1080, 30000, 1001), slowRangeFirst, type("Y8", 640, 400),
         kxemu::MediaType{.fourcc = 50u << 24, .width = 640, .height = 400}, type("RAW8", 640, 400),
         kxemu::MediaType{.fourcc = 80u << 24, .width = 320, .height = 240}, type("RW10", 8, 8), type("RW16", 8, 8),
         type("MJPG", 1280, 800, 15)},
        {{type("Y10", 1280, 800, 5)}}));
    const auto device = camera.open(0);
    device->setPowerState(PowerState::On);
    // Vectors compare in order, so this fixes the sequence as well as the content. Frame rates are
    // cut to whole numbers: 30000 / 1001 is 29.97 and becomes 29. For the type with a reversed
    // range the faster rate, 60, is used and not 30. Several native types map to one format, and
    // the results are not merged: Y8, the numeric type 50 and RAW8 give three equal GREY profiles.
    const std::vector<StreamProfile> expected = {profile("YUY2", 1920, 1080, 29), profile("Y16", 640, 480, 60),
                                                 profile("GREY", 640, 400),       profile("GREY", 640, 400),
                                                 profile("GREY", 640, 400),       profile("Z16", 320, 240),
                                                 profile("pRAA", 8, 8),           profile("BYR2", 8, 8),
                                                 profile("MJPG", 1280, 800, 15),  profile("Y10", 1280, 800, 5)};
    EXPECT_EQ(device->getProfiles(), expected);
}

TEST(WmfUvcDevice, ConfigurationRulesAndTheirTexts) {
    EmulatedUvcCamera camera(quickCamera());
    const auto device = camera.open(0);
    device->setPowerState(PowerState::On);
    FrameRecorder recorder;
    EXPECT_EQ(errorOf([&] { device->streamOn(nullptr); }), "Stream not configured");
    EXPECT_EQ(errorOf([&] { device->closeStream(profile("Y16", 64, 48, 100)); }), "Camera is not streaming!");

    device->probeAndCommit(profile("Y16", 64, 48, 100), recorder.callback(), 4);
    device->streamOn(nullptr);
    // Repeating the very same profile is refused too; what matters is that the device is
    // streaming, not which profile is asked for.
    EXPECT_EQ(errorOf([&] { device->probeAndCommit(profile("Y16", 64, 48, 100), recorder.callback(), 4); }),
              "Device is already streaming!");
    EXPECT_EQ(errorOf([&] { device->streamOn(nullptr); }), "Device is already streaming!");
    device->closeStream(profile("Y16", 64, 48, 100));
    // The first close removed the profile from the device, so the second finds nothing to close.
    EXPECT_EQ(errorOf([&] { device->closeStream(profile("Y16", 64, 48, 100)); }), "Camera is not streaming!");
    // The device takes a new configuration once the last profile is closed.
    device->probeAndCommit(profile("YUY2", 64, 48, 100), recorder.callback(), 4);
    device->streamOn(nullptr);
    device->closeStream(profile("YUY2", 64, 48, 100));
}

TEST(WmfUvcDevice, StreamOnPowersAnUnpoweredDeviceUp) {
    EmulatedUvcCamera camera(quickCamera());
    const auto device = camera.open(0);
    FrameRecorder recorder;
    // Neither this call nor streamOn needs a powered device, which is why many tests here never
    // set the power state themselves.
    device->probeAndCommit(profile("Y16", 64, 48, 100), recorder.callback(), 4);
    device->streamOn(nullptr);
    EXPECT_EQ(device->getPowerState(), PowerState::On);
    device->startCallbacks();
    EXPECT_TRUE(recorder.waitFor(2));
    device->closeStream(profile("Y16", 64, 48, 100));
}

struct FailedStart {
    const char* name;
    // Configured in this order before the single start. The test also tries to close the first one
    // afterwards, so the list must not be empty.
    std::vector<StreamProfile> profiles;
    // Runs after the device is powered and before anything is configured, so it is in place when
    // streamOn reads.
    std::function<void(kxemu::UvcFunctionDevice&)> fault;
    std::string error;
};

class WmfUvcFailedStart : public testing::TestWithParam<FailedStart> {};

// A failed start leaves nothing started and nothing configured: the same device then starts
// a good profile.
TEST_P(WmfUvcFailedStart, CleansUpAndReportsTheCause) {
    const FailedStart& c = GetParam();
    EmulatedUvcCamera camera(quickCamera());
    const auto device = camera.open(0);
    device->setPowerState(PowerState::On);
    FrameRecorder recorder;
    c.fault(*camera.function(0));
    // A profile the camera does not offer is accepted here; the mistake is reported only when
    // streamOn looks for a matching native type.
    for (const StreamProfile& wanted : c.profiles) {
        device->probeAndCommit(wanted, recorder.callback(), 4);
    }
    EXPECT_EQ(errorOf([&] { device->streamOn(nullptr); }), c.error);
    // The failed start must have dropped the configuration, so even the first profile, which may
    // have been a good one, is unknown to the device by now.
    EXPECT_EQ(errorOf([&] { device->closeStream(c.profiles.front()); }), "Camera is not streaming!");

    // If a part of the failed start were still marked as streaming, this would throw "Device is
    // already streaming!".
    device->probeAndCommit(profile("Y16", 32, 24, 50), recorder.callback(), 4);
    device->streamOn(nullptr);
    device->startCallbacks();
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(recorder.frames().back().profile, profile("Y16", 32, 24, 50));
    device->closeStream(profile("Y16", 32, 24, 50));
}

// The first case asks for a known format and size at 30 instead of 100 fps, so the rate is part of
// the match. The second pairs a good profile with one that is not offered, so the good one must be
// given up as well. Y16 and YUY2 are types of one stream and cannot run together, whereas the
// small GREY profile belongs to stream 1 and can run beside Y16.
INSTANTIATE_TEST_SUITE_P(
    Faults, WmfUvcFailedStart,
    testing::Values(FailedStart{"FpsNotOffered",
                                {profile("Y16", 64, 48, 30)},
                                [](kxemu::UvcFunctionDevice&) {},
                                "Stream profile not found!"},
                    FailedStart{"SecondProfileNotOffered",
                                {profile("Y16", 64, 48, 100), profile("NV12", 64, 48, 100)},
                                [](kxemu::UvcFunctionDevice&) {},
                                "Stream profile not found!"},
                    FailedStart{"SameStreamIndexTwice",
                                {profile("Y16", 64, 48, 100), profile("YUY2", 64, 48, 100)},
                                [](kxemu::UvcFunctionDevice&) {},
                                "Camera already streaming via this stream index!"},
                    FailedStart{"RefusedMediaType",
                                {profile("YUY2", 64, 48, 100)},
                                [](kxemu::UvcFunctionDevice& f) { f.refuseFormat(0, 1, MF_E_INVALIDMEDIATYPE); },
                                "Could not set Media Type. Device may be locked"},
                    FailedStart{"FirstSampleFailed",
                                {profile("Y16", 64, 48, 100)},
                                [](kxemu::UvcFunctionDevice& f) { f.failSamples(0, E_FAIL); },
                                "streamReader_->ReadSample(...) returned: HResult 0x80004005: \"Unspecified error\""},
                    // The samples of the running first stream do not stand in for the second one's.
                    FailedStart{"SecondStreamsFirstSampleFailed",
                                {profile("Y16", 64, 48, 100), profile("GREY", 16, 8, 100)},
                                [](kxemu::UvcFunctionDevice& f) {
                                    f.delayFirstFrame(std::chrono::milliseconds(100));
                                    // Stream 1 carries the GREY profile, so only the second of the
                                    // two streams fails and the start as a whole must still be
                                    // reported as failed.
                                    f.failSamples(1, E_FAIL);
                                },
                                "streamReader_->ReadSample(...) returned: HResult 0x80004005: \"Unspecified error\""}),
    [](const testing::TestParamInfo<FailedStart>& info) { return info.param.name; });

TEST(WmfUvcDevice, AClosedStreamStopsReading) {
    EmulatedUvcCamera camera(quickCamera());
    const auto device = camera.open(0);
    FrameRecorder recorder;
    device->probeAndCommit(profile("Y16", 64, 48, 100), recorder.callback(), 4);
    device->streamOn(nullptr);
    device->closeStream(profile("Y16", 64, 48, 100));
    // Read after the close has returned. A stream that went on reading at 100 fps would add about
    // six frames during the pause, well above the one that is allowed.
    const unsigned captured = camera.function(0)->framesCaptured();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));     // six frame periods
    EXPECT_LE(camera.function(0)->framesCaptured(), captured + 1);  // at most a read already asked for
}

TEST(WmfUvcDevice, ALateFirstSampleIsOnlyLogged) {
    EmulatedUvcCamera camera(quickCamera());
    const auto device = camera.open(0);
    // The first limit is how long streamOn waits for the first sample, as the logged text shows.
    // It has to be set before the start, and the delay of 400 ms is chosen to exceed it clearly.
    device->setWaitLimits({std::chrono::milliseconds(100), std::chrono::milliseconds(2000)});
    camera.function(0)->delayFirstFrame(std::chrono::milliseconds(400));
    kxtest::LogCapture log;
    FrameRecorder recorder;
    device->probeAndCommit(profile("Y16", 64, 48, 100), recorder.callback(), 4);
    device->streamOn(nullptr);
    // Reaching this line shows that streamOn returned normally; the lateness costs exactly one
    // warning, and the frames that follow are still delivered.
    EXPECT_EQ(log.find("First frame took more then 100ms to arrive!", google::GLOG_WARNING).size(), 1u);
    device->startCallbacks();
    EXPECT_TRUE(recorder.waitFor(1));
    device->closeStream(profile("Y16", 64, 48, 100));
}

TEST(WmfUvcDevice, ClosingAConfiguredProfileThatNeverStartedNeedsNoFlush) {
    EmulatedUvcCamera camera(quickCamera());
    const auto device = camera.open(0);
    device->setPowerState(PowerState::On);
    FrameRecorder recorder;
    device->probeAndCommit(profile("Y16", 64, 48, 100), recorder.callback(), 4);
    device->probeAndCommit(profile("GREY", 16, 8, 100), recorder.callback(), 4);
    camera.function(0)->failFlushes(E_FAIL);  // a flush would fail the close
    device->closeStream(profile("Y16", 64, 48, 100));
    device->streamOn(nullptr);  // only the Y8 stream is left to start
    device->startCallbacks();
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(recorder.frames().front().profile, profile("GREY", 16, 8, 100));
    // The configured profile that was closed must not have been started along with the other.
    EXPECT_EQ(camera.function(0)->streamsStarted(), 1u);
    // Flushes still fail, so closeStream would throw here. Callbacks have to be off all the same
    // before the test ends: the recorder is declared after the device and is destroyed before it.
    device->stopCallbacks();
}

TEST(WmfUvcDevice, DestructionWhileStreamingPowersDownEvenWhenTheFlushFails) {
    EmulatedUvcCamera camera(quickCamera());
    auto device = camera.open(0);
    FrameRecorder recorder;
    device->probeAndCommit(profile("Y16", 64, 48, 100), recorder.callback(), 4);
    device->streamOn(nullptr);
    device->startCallbacks();
    ASSERT_TRUE(recorder.waitFor(1));
    camera.function(0)->failFlushes(E_FAIL);
    // The capture must exist before the device is released, since the warning is logged during
    // destruction.
    kxtest::LogCapture log;
    device.reset();  // the last reference may go on a reader thread, which then destroys it
    // The emulated camera lets go of its stream once the reader is gone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The reset may return before the device is really gone, so the test polls instead of checking
    // at once. The deadline turns a stream that is never released into a failed expectation
    // instead of an endless loop.
    while (camera.function(0)->liveStreams() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(camera.function(0)->liveStreams(), 0u);
    // A destructor cannot report by throwing, so the failed flush has to appear as one warning,
    // and the power-down must go on after it.
    EXPECT_EQ(log.find("Exception thrown while flushing MF source", google::GLOG_WARNING).size(), 1u);
}

struct FlushFailure {
    HRESULT status;
    std::string error;
};

class WmfUvcFlushFailure : public testing::TestWithParam<FlushFailure> {};

TEST_P(WmfUvcFlushFailure, ReleasesTheStreamAndReports) {
    EmulatedUvcCamera camera(quickCamera());
    const auto device = camera.open(0);
    FrameRecorder recorder;
    device->probeAndCommit(profile("Y16", 64, 48, 100), recorder.callback(), 4);
    device->streamOn(nullptr);
    // Set after the start, so that only the flush in closeStream meets the fault.
    camera.function(0)->failFlushes(GetParam().status);
    // For an ordinary failure the status is appended as a signed decimal number: E_FAIL is
    // 0x80004005, which as a signed 32-bit value is -2147467259. The other status in the list has
    // a text of its own.
    EXPECT_EQ(errorOf([&] { device->closeStream(profile("Y16", 64, 48, 100)); }), GetParam().error);
    // The stream is released before the failure is reported, so a caller cannot retry the close
    // and does not have to.
    EXPECT_EQ(errorOf([&] { device->closeStream(profile("Y16", 64, 48, 100)); }), "Camera is not streaming!");
    device->probeAndCommit(profile("Y16", 64, 48, 100), recorder.callback(), 4);  // no longer streaming
}

INSTANTIATE_TEST_SUITE_P(Statuses, WmfUvcFlushFailure,
                         testing::Values(FlushFailure{E_FAIL, "Flush failed-2147467259"},
                                         FlushFailure{MF_E_HW_MFT_FAILED_START_STREAMING, "Camera already streaming"}));

TEST(WmfUvcDevice, SeveralStreamsOfOneDeviceRunAtOnceAndCloseOneByOne) {
    EmulatedUvcCamera camera(quickCamera());
    const auto device = camera.open(0);
    FrameRecorder depth;
    FrameRecorder luminance;
    // Both profiles must be configured before streamOn, because a streaming device refuses further
    // ones. Each brings its own callback, so the recorders show whether frames go to the right
    // one.
    device->probeAndCommit(profile("Y16", 64, 48, 100), depth.callback(), 4);
    device->probeAndCommit(profile("GREY", 16, 8, 100), luminance.callback(), 4);
    device->streamOn(nullptr);
    device->startCallbacks();
    ASSERT_TRUE(depth.waitFor(3));
    ASSERT_TRUE(luminance.waitFor(3));
    // Y16 takes two bytes per pixel, 64 * 48 * 2 = 6144, and GREY one, 16 * 8 = 128. Mixed-up
    // streams would show in these sizes.
    EXPECT_EQ(depth.frames().front().data.size(), 64u * 48 * 2);
    EXPECT_EQ(luminance.frames().front().data.size(), 16u * 8);

    device->closeStream(profile("Y16", 64, 48, 100));  // delivery is off for both now
    // The close waits for a running delivery, so this count is final and can be compared later.
    const size_t depthFrames = depth.count();
    // Switching callbacks on again is enough for the remaining stream, which kept running and
    // needs no new streamOn.
    device->startCallbacks();
    const size_t before = luminance.count();
    EXPECT_TRUE(luminance.waitFor(before + 3));
    EXPECT_EQ(depth.count(), depthFrames);
    device->closeStream(profile("GREY", 16, 8, 100));
}

}  // namespace
}  // namespace libkxsensor::pal
