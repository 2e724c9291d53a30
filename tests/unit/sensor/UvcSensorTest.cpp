/*
 * Drives the UVC sensor classes over a fake device that records its calls as text, and over a
 * mocked protocol placed behind the command. The main suite runs once for each entry of
 * uvcKinds(): make() builds a fresh device and a sensor over it, and the tests then compare the
 * recorded calls, in order, with what start, stop and init should cause. Clearing the record first
 * narrows a check to the step that follows, and a log capture is opened before the call whose
 * lines it has to hold. The later suites need no streaming device for the most part and cover
 * default formats, property ids, refusals and software settings.
 */
#include <algorithm>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "UvcSensorKinds.hpp"
#include "common/Constants.hpp"
#include "common/Types.hpp"
#include "core/sensor/UvcDepthSensor.hpp"
#include "core/stream/IStream.hpp"
#include "kxtest/Eventually.hpp"
#include "kxtest/LogCapture.hpp"
#include "kxtest/StdoutCapture.hpp"

namespace libkxsensor {
namespace {

using kxtest::FakeUvcDevice;
using kxtest::MockHostProtocol;
using kxtest::nativeProfile;
using kxtest::UvcKind;
using kxtest::UvcKindInfo;
using kxtest::videoProfile;
using testing::ElementsAre;
using testing::Return;

// The defaulted equality lets a matcher compare whole profiles by value, where the shared pointers
// in the sensor's list would compare by address.
struct ProfileFields {
    uint32_t streamType;
    uint32_t format;
    uint32_t width;
    uint32_t height;
    uint32_t fps;
    bool operator==(const ProfileFields&) const = default;
};

// GoogleTest uses this operator to print a mismatch; without it the failure would show the struct
// as raw bytes.
std::ostream& operator<<(std::ostream& out, const ProfileFields& p) {
    return out << "{type " << p.streamType << ", format " << p.format << ", " << p.width << "x" << p.height << "@"
               << p.fps << "}";
}

// Keeps the order of the list. The result of as() is dereferenced unchecked, so the list must hold
// video profiles only.
std::vector<ProfileFields> fieldsOf(const std::vector<std::shared_ptr<StreamProfile>>& profiles) {
    std::vector<ProfileFields> fields;
    for (const auto& profile : profiles) {
        const auto video = profile->as<VideoStreamProfile>();
        fields.push_back(
            {video->getStreamType(), video->getFormat(), video->getWidth(), video->getHeight(), video->getFps()});
    }
    return fields;
}

class UvcSensorTest : public testing::TestWithParam<UvcKindInfo> {
protected:
    // Replaces device_ on each call. The fixture and the sensor share the device, so its record
    // can still be read after the sensor is gone. With the defaults, the device offers no profiles
    // and the sensor gets a null command.
    std::shared_ptr<UvcSensor> make(std::vector<pal::StreamProfile> profiles = {},
                                    std::shared_ptr<DeviceCommand> command = nullptr) {
        device_ = std::make_shared<FakeUvcDevice>(std::move(profiles));
        return kxtest::makeUvcSensor(GetParam().kind, device_, std::move(command));
    }
    // True for Depth but not for Tof, although both report KX_SENSOR_DEPTH: only the former turns
    // MJPG into run-length-coded depth and drops NV12.
    bool isDepth() const { return GetParam().kind == UvcKind::Depth; }
    // Y16 for the depth kinds and IR, YUY2 for colour.
    pal::StreamProfile startable() const {
        return GetParam().kind == UvcKind::Color ? nativeProfile("YUY2", 640, 480) : nativeProfile("Y16", 640, 480);
    }
    // Has to stay in step with startable(): the native YUY2 code corresponds to KX_FORMAT_YUYV,
    // and both helpers use 640x480 at the default 30 frames per second. A mismatch would make the
    // expected probeAndCommit text wrong.
    std::shared_ptr<StreamProfile> startProfile() const {
        return videoProfile(GetParam().type, GetParam().kind == UvcKind::Color ? KX_FORMAT_YUYV : KX_FORMAT_Y16, 640,
                            480);
    }

    std::shared_ptr<FakeUvcDevice> device_;
};

// Five codes go in. ZZZZ is dropped for each kind, which leaves four profiles, or three for the
// Depth kind because it drops NV12 as well.
TEST_P(UvcSensorTest, ProfilesFollowTheDeviceOrderWithoutUnknownCodes) {
    auto sensor =
        make({nativeProfile("YUY2", 640, 480), nativeProfile("MJPG", 1280, 720, 15), nativeProfile("ZZZZ", 320, 240),
              nativeProfile("NV12", 640, 480), nativeProfile("Y16", 640, 400, 60)});
    ASSERT_TRUE(sensor->init());
    const uint32_t type = GetParam().type;
    if (isDepth()) {
        // NV12 makes no depth profile; MJPG is run-length-coded depth.
        EXPECT_THAT(fieldsOf(sensor->getStreamProfileList()),
                    ElementsAre(ProfileFields{type, KX_FORMAT_YUYV, 640, 480, 30},
                                ProfileFields{type, KX_FORMAT_RLE, 1280, 720, 15},
                                ProfileFields{type, KX_FORMAT_Y16, 640, 400, 60}));
    } else {
        EXPECT_THAT(fieldsOf(sensor->getStreamProfileList()),
                    ElementsAre(ProfileFields{type, KX_FORMAT_YUYV, 640, 480, 30},
                                ProfileFields{type, KX_FORMAT_MJPG, 1280, 720, 15},
                                ProfileFields{type, KX_FORMAT_NV12, 640, 480, 30},
                                ProfileFields{type, KX_FORMAT_Y16, 640, 400, 60}));
    }
    // The record is not cleared after make(), so this list covers construction and init()
    // together. The profiles are read once, after the power calls.
    EXPECT_THAT(device_->calls(), ElementsAre("setPowerState(0)", "setPowerState(0)", "getProfiles"));
}

TEST_P(UvcSensorTest, InitReadsTheDeviceOnce) {
    auto sensor = make({nativeProfile("Y16", 640, 480)});
    ASSERT_TRUE(sensor->init());
    // From here the record shows only what the second init() does. It must stay empty, and the
    // size of 1 below shows that the profile was not added again.
    device_->clearCalls();
    EXPECT_TRUE(sensor->init());
    EXPECT_TRUE(device_->calls().empty());
    EXPECT_EQ(sensor->getStreamProfileList().size(), 1u);
}

TEST_P(UvcSensorTest, DefaultProfileComesFirstAndTheOthersKeepTheirOrder) {
    // Two entries are 640x480 and differ only in frame rate, so the match has to include it. The
    // entry at index 2 (30 fps) moves to the front, and 1280, 320 and the 15 fps entry follow in
    // their old order.
    auto sensor = make({nativeProfile("Y16", 1280, 800), nativeProfile("Y16", 320, 240), nativeProfile("Y16", 640, 480),
                        nativeProfile("Y16", 640, 480, 15)});
    sensor->setDefaultStreamProfile(640, 480, 30, "Y16");
    ASSERT_TRUE(sensor->init());
    const auto widths = fieldsOf(sensor->getStreamProfileList());
    ASSERT_EQ(widths.size(), 4u);
    EXPECT_EQ(widths[0], (ProfileFields{GetParam().type, KX_FORMAT_Y16, 640, 480, 30}));
    EXPECT_EQ(widths[1].width, 1280u);
    EXPECT_EQ(widths[2].width, 320u);
    EXPECT_EQ(widths[3].fps, 15u);
}

TEST_P(UvcSensorTest, StartCommitsTheProfileAndStreams) {
    auto sensor = make({startable()});
    // Drops the calls made during construction, so that the list below begins with the first call
    // of start().
    device_->clearCalls();
    kxtest::LogCapture log;
    kxtest::StdoutCapture out;
    sensor->start(startProfile());
    EXPECT_THAT(device_->calls(),
                ElementsAre("setPowerState(0)", "probeAndCommit(" + FakeUvcDevice::profileText(startable()) + ")",
                            "streamOn", "startCallbacks"));
    EXPECT_TRUE(log.contains("libkxsensor::UvcSensor::start"));
    // The kinds announce a start differently: IR and colour log a line of their own before the
    // base class's line, Tof writes to standard output and leaves its name out of the log, and
    // nothing more is asked of Depth.
    switch (GetParam().kind) {
    case UvcKind::Ir:
    case UvcKind::Color: {
        const std::string own =
            GetParam().kind == UvcKind::Ir ? "libkxsensor::UvcIrSensor::start" : "libkxsensor::UvcRgbSensor::start";
        const auto lines = log.lines();
        // Compares the whole message rather than a part of it. The iterators it returns point into
        // the same vector, so comparing two of them compares the order of the lines.
        const auto at = [&](const std::string& text) {
            return std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.message == text; });
        };
        ASSERT_NE(at(own), lines.end());
        EXPECT_LT(at(own), at("libkxsensor::UvcSensor::start"));
        break;
    }
    case UvcKind::Tof:
        EXPECT_EQ(out.text(), "libkxsensor::TofUvcDepthSensor::start\n");
        EXPECT_FALSE(log.contains("TofUvcDepthSensor"));
        break;
    case UvcKind::Depth: break;
    }
}

TEST_P(UvcSensorTest, StopPowerCyclesTheCameraAndSwitchesTheStreamOff) {
    auto protocol = std::make_shared<testing::NiceMock<MockHostProtocol>>();
    // This expectation accepts whatever no later one takes. gMock tries the newest expectation
    // first, so the specific one added below gets the stop write, while the frame rate write of
    // the Depth kind lands here.
    EXPECT_CALL(*protocol, setPropertyValue(testing::_, testing::_)).Times(testing::AnyNumber());
    auto sensor = make({startable()}, kxtest::commandOver(protocol));
    sensor->start(startProfile());
    device_->clearCalls();
    // Exactly one stop write of 1 is required. Retiring afterwards matters because the test ends
    // with the sensor streaming again: its destruction stops it a second time, and that write must
    // fall through to the general expectation instead of exceeding this one.
    EXPECT_CALL(*protocol, setPropertyValue(GetParam().stopProperty, 1u)).WillOnce(Return(true)).RetiresOnSaturation();
    kxtest::LogCapture log;
    sensor->stop();
    const std::string committed = FakeUvcDevice::profileText(startable());
    // The order is part of the contract: callbacks end before the stream closes, the close names
    // the profile that start() committed, and the power state goes to 1 and back to 0 last.
    EXPECT_THAT(device_->calls(),
                ElementsAre("stopCallbacks", "closeStream(" + committed + ")", "setPowerState(1)", "setPowerState(0)"));
    EXPECT_TRUE(log.contains("UvcSensor::stop start"));
    EXPECT_TRUE(log.contains("UvcSensor::stop done  "));
    EXPECT_FALSE(log.contains("error"));
    // A stopped sensor starts again.
    sensor->start(startProfile());
}

// Two independent failures are armed for the same stop(): the device refuses to close and the
// protocol raises on the property write. Neither may escape, both must be logged, and the closing
// log line must still appear.
TEST_P(UvcSensorTest, StopLogsWhatFailsAndFinishes) {
    auto protocol = std::make_shared<testing::NiceMock<MockHostProtocol>>();
    EXPECT_CALL(*protocol, setPropertyValue(testing::_, testing::_)).Times(testing::AnyNumber());
    auto sensor = make({startable()}, kxtest::commandOver(protocol));
    sensor->start(startProfile());
    device_->failNext("closeStream", "Camera is not streaming!");
    EXPECT_CALL(*protocol, setPropertyValue(GetParam().stopProperty, 1u))
        .WillOnce(testing::Throw(io_exception("no answer")))
        .RetiresOnSaturation();
    // Clears the record of calls but not the failure armed above, which the stop() below has to
    // meet.
    device_->clearCalls();
    kxtest::LogCapture log;
    sensor->stop();
    // The power steps after the failed close are skipped.
    EXPECT_THAT(device_->calls(),
                ElementsAre("stopCallbacks", "closeStream(" + FakeUvcDevice::profileText(startable()) + ")"));
    // The logged text is the sensor's own and differs from the "Camera is not streaming!" that the
    // device raised.
    EXPECT_EQ(log.find("UvcSensor::stop error: Camera is no longer connected!", google::GLOG_ERROR).size(), 1u);
    EXPECT_EQ(
        log.find("setProperty to stop stream failed! sensorType=" + std::to_string(GetParam().type), google::GLOG_ERROR)
            .size(),
        1u);
    EXPECT_TRUE(log.contains("UvcSensor::stop done  "));
}

TEST_P(UvcSensorTest, StopWithoutCommandWritesNothingAndFinishes) {
    // The command is null here, so the frame rate write in the Depth kind's start() and the stop
    // write of each kind both have to be skipped without a dereference.
    auto sensor = make({startable()});
    sensor->start(startProfile());
    kxtest::LogCapture log;
    sensor->stop();
    EXPECT_TRUE(log.contains("UvcSensor::stop done  "));
}

TEST_P(UvcSensorTest, SecondStartIsRefusedBeforeAnythingChanges) {
    auto sensor = make({startable()});
    sensor->start(startProfile());
    std::shared_ptr<IStream> stream;
    // A stop between two starts must go through, and a stream may then be created while the sensor
    // is idle. The start after it puts the sensor in the streaming state that the refusals below
    // need.
    EXPECT_NO_THROW(sensor->stop());
    sensor->createStream(startProfile(), stream);
    ASSERT_NE(stream, nullptr);
    sensor->start(startProfile());
    device_->clearCalls();

    try {
        // Uses a different size from the running profile, so a start that got as far as the device
        // would leave a new commit in the record.
        sensor->start(videoProfile(GetParam().type, KX_FORMAT_Y16, 320, 240));
        ADD_FAILURE() << "a second start went through";
    } catch (const wrong_api_call_sequence_exception& error) {
        EXPECT_STREQ(error.what(), "Device is already streaming!");
    }
    // A copy of the first stream goes in as the output argument. It must still be equal after the
    // throw, which shows that a refused createStream leaves the caller's pointer alone.
    std::shared_ptr<IStream> second = stream;
    EXPECT_THROW(sensor->createStream(startProfile(), second), wrong_api_call_sequence_exception);
    EXPECT_EQ(second, stream);
    EXPECT_TRUE(device_->calls().empty());
}

// Start is broken at three points: after the commit, at the commit, and by a profile that is not a
// video profile. If one of these left the sensor marked as streaming, the final start would be
// refused as a second one.
TEST_P(UvcSensorTest, FailedStartLeavesTheSensorStartable) {
    auto sensor = make({startable()});
    device_->failNext("streamOn", "Stream profile not found!");
    EXPECT_THROW(sensor->start(startProfile()), std::runtime_error);
    device_->failNext("probeAndCommit", "Device is already streaming!");
    EXPECT_THROW(sensor->start(startProfile()), std::runtime_error);
    EXPECT_THROW(sensor->start(std::make_shared<AccelStreamProfile>(1, 2)), unsupported_operation_exception);
    EXPECT_NO_THROW(sensor->start(startProfile()));
}

// The device's stopCallbacks waits for the delivery in flight; the frame callback of that
// delivery asks the sensor for its profiles meanwhile. The question is asked on a helper thread
// with a bound, so that a sensor that holds its lock over the device calls fails the test
// instead of hanging it.
TEST_P(UvcSensorTest, FrameCallbackMayUseTheSensorWhileAnotherThreadStopsIt) {
    auto sensor = make({startable()});
    // Serves two purposes: it lets the first delivery alone run the check, and it tells the test
    // thread that a callback is in progress.
    std::atomic<bool> delivering{false};
    const auto answered = std::make_shared<std::atomic<bool>>(false);  // the helper may outlive a failed test
    std::atomic<bool> answeredInTime{false};
    // The callback is stored in the sensor, so capturing a shared pointer in it would make the
    // sensor keep itself alive.
    const std::weak_ptr<UvcSensor> weak = sensor;
    sensor->setFrameCallback(
        [&, weak](void*, Frame* frame) {
            // The callback gives back its reference before the early return, so later deliveries
            // release their frames too.
            frame->release();
            // exchange() returns the old value: the first delivery sees false and goes on, and
            // later ones see true and leave.
            if (delivering.exchange(true)) {
                return;
            }
            const auto stopping = [&] {
                const auto calls = device_->calls();
                return std::find(calls.begin(), calls.end(), "stopCallbacks") != calls.end();
            };
            // Holds the delivery open until the test thread is inside stop() and has reached the
            // device, which is the moment when a lock held over the device calls would block the
            // helper.
            kxtest::eventually(stopping);
            // The helper takes a strong reference, so the sensor stays valid however long the call
            // lasts. It is detached because joining a blocked thread would hang the test.
            std::thread([sensor = weak.lock(), answered] {
                sensor->getStreamProfileList();
                *answered = true;
            }).detach();
            answeredInTime = kxtest::eventually([&] { return answered->load(); });
        },
        nullptr);
    // One full frame: 640 * 480 pixels at 2 bytes each make 614400 bytes, which fits both Y16 and
    // YUY2. It is queued before the start so that it is there to be delivered.
    device_->queueSample(kxtest::UvcSample{.data = std::vector<uint8_t>(640 * 480 * 2, 1)});
    sensor->start(startProfile());
    // Without this wait, stop() could come before the first delivery, and the callback would have
    // nothing to overlap with.
    ASSERT_TRUE(kxtest::eventually([&] { return delivering.load(); }));
    sensor->stop();
    // The value is settled by now, since the device's stopCallbacks does not return until the
    // delivery that writes it has ended.
    EXPECT_TRUE(answeredInTime);
}

TEST_P(UvcSensorTest, DestructionStopsAStreamingSensor) {
    auto sensor = make({startable()});
    sensor->start(startProfile());
    device_->clearCalls();
    // Drops the last reference to the sensor while device_ keeps the device and its record alive.
    // Only the close is looked for, so other calls made during destruction do not matter.
    sensor.reset();
    EXPECT_THAT(device_->calls(), testing::Contains("closeStream(" + FakeUvcDevice::profileText(startable()) + ")"));
}

// kindName supplies the suffix, giving test names such as
// EveryKind/UvcSensorTest.InitReadsTheDeviceOnce/Tof. The names in the table must therefore be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(EveryKind, UvcSensorTest, testing::ValuesIn(kxtest::uvcKinds()), kxtest::kindName);

// Default profiles take the format the profile list gives the same code.
struct DefaultFormatCase {
    UvcKind kind;
    // Is both the format name handed to the sensor and the label that PrintTo shows for a failing
    // case.
    const char* name;
    uint32_t format;
};

void PrintTo(const DefaultFormatCase& c, std::ostream* out) { *out << c.name; }

class DefaultProfileFormat : public testing::TestWithParam<DefaultFormatCase> {};

TEST_P(DefaultProfileFormat, MatchesTheListedProfiles) {
    // The device offers no profiles and init() is not called, so the default profile has to be
    // built from the given numbers and the format name alone.
    auto sensor = kxtest::makeUvcSensor(GetParam().kind, std::make_shared<FakeUvcDevice>());
    sensor->setDefaultStreamProfile(640, 480, 30, GetParam().name);
    const auto profile = sensor->getDefaultStreamProfile()->as<VideoStreamProfile>();
    EXPECT_EQ(profile->getFormat(), GetParam().format);
    EXPECT_EQ(profile->getStreamType(), sensor->getSensorType());
    EXPECT_EQ(profile->getWidth(), 640u);
    EXPECT_EQ(profile->getHeight(), 480u);
    EXPECT_EQ(profile->getFps(), 30u);
}

// YUY2 and YUYV are two names for one format, and a name the sensor does not know, such as Z16,
// gives KX_FORMAT_UNKNOWN rather than an error. MJPG depends on the kind: it means RLE for Depth
// but stays MJPG for Color and Tof.
INSTANTIATE_TEST_SUITE_P(Names, DefaultProfileFormat,
                         testing::Values(DefaultFormatCase{UvcKind::Color, "YUY2", KX_FORMAT_YUYV},
                                         DefaultFormatCase{UvcKind::Color, "YUYV", KX_FORMAT_YUYV},
                                         DefaultFormatCase{UvcKind::Color, "MJPG", KX_FORMAT_MJPG},
                                         DefaultFormatCase{UvcKind::Color, "GRAY", KX_FORMAT_GRAY},
                                         DefaultFormatCase{UvcKind::Color, "RGB888", KX_FORMAT_RGB888},
                                         DefaultFormatCase{UvcKind::Color, "BGR", KX_FORMAT_BGR},
                                         DefaultFormatCase{UvcKind::Color, "UNKNOWN", KX_FORMAT_UNKNOWN},
                                         DefaultFormatCase{UvcKind::Color, "Z16", KX_FORMAT_UNKNOWN},
                                         DefaultFormatCase{UvcKind::Ir, "Y8", KX_FORMAT_Y8},
                                         DefaultFormatCase{UvcKind::Depth, "Y16", KX_FORMAT_Y16},
                                         DefaultFormatCase{UvcKind::Depth, "MJPG", KX_FORMAT_RLE},
                                         DefaultFormatCase{UvcKind::Tof, "MJPG", KX_FORMAT_MJPG}));

// The MJPG entry is offered second and must come out first, as RLE. That works only while the
// default profile and the listed one translate the code alike; otherwise the two could not be
// matched and Y16 would stay in front.
TEST(UvcDepthSensorTest, DefaultRunLengthProfileIsTheOneTheCameraOffers) {
    auto device =
        std::make_shared<FakeUvcDevice>(std::vector{nativeProfile("Y16", 640, 480), nativeProfile("MJPG", 640, 480)});
    auto sensor = kxtest::makeUvcSensor(UvcKind::Depth, device);
    sensor->setDefaultStreamProfile(640, 480, 30, "MJPG");
    ASSERT_TRUE(sensor->init());
    EXPECT_EQ(sensor->getStreamProfileList().front()->getFormat(), uint32_t{KX_FORMAT_RLE});
}

TEST(UvcDepthSensorTest, StartWritesTheFrameRateAndCommitsCodedDepthAsMjpg) {
    // A strict mock fails on any call without an expectation, so the two writes below must be the
    // only ones that start and stop make.
    auto protocol = std::make_shared<testing::StrictMock<MockHostProtocol>>();
    auto device = std::make_shared<FakeUvcDevice>();
    auto sensor = kxtest::makeUvcSensor(UvcKind::Depth, device, kxtest::commandOver(protocol));
    {
        testing::InSequence order;
        // The value is the profile's frame rate. The write reports false, and the start must still
        // reach the commit checked below.
        EXPECT_CALL(*protocol, setPropertyValue(KX_DEVICE_PROPERTY_DEPTH_FRAME_RATE_INT, 15u)).WillOnce(Return(false));
        EXPECT_CALL(*protocol, setPropertyValue(KX_DEVICE_PROPERTY_STOP_DEPTH_STREAM_BOOL, 1u)).WillOnce(Return(true));
    }
    sensor->start(videoProfile(KX_STREAM_DEPTH, KX_FORMAT_RLE, 1280, 800, 15));
    // The way back of the format translation: a profile asked for as RLE is committed to the
    // camera under the MJPG code.
    EXPECT_THAT(device->calls(), testing::Contains("probeAndCommit(1280x800@15 MJPG)"));
    sensor->stop();
}

TEST(UvcDepthSensorTest, FailedFrameRateWriteIsLoggedAndTheStartGoesOn) {
    auto protocol = std::make_shared<testing::StrictMock<MockHostProtocol>>();
    auto device = std::make_shared<FakeUvcDevice>();
    auto sensor = kxtest::makeUvcSensor(UvcKind::Depth, device, kxtest::commandOver(protocol));
    EXPECT_CALL(*protocol, setPropertyValue(KX_DEVICE_PROPERTY_DEPTH_FRAME_RATE_INT, 30u))
        .WillOnce(testing::Throw(io_exception("no answer")));
    // The test does not call stop() itself. The write comes from the sensor's destruction at the
    // end of the scope, which happens before the test's own reference to the protocol goes and the
    // mock is verified.
    EXPECT_CALL(*protocol, setPropertyValue(KX_DEVICE_PROPERTY_STOP_DEPTH_STREAM_BOOL, 1u)).WillOnce(Return(true));
    kxtest::LogCapture log;
    sensor->start(videoProfile(KX_STREAM_DEPTH, KX_FORMAT_Y16, 640, 480));
    EXPECT_EQ(log.find("setProperty to set depth frame rate failed!", google::GLOG_ERROR).size(), 1u);
    EXPECT_THAT(device->calls(), testing::Contains("startCallbacks"));
}

TEST(UvcDepthSensorTest, DisparitySettingsWithoutStreamAreLogged) {
    auto sensor = kxtest::makeUvcSensor(UvcKind::Depth, std::make_shared<FakeUvcDevice>());
    kxtest::LogCapture log;
    // The cast holds because makeUvcSensor builds a UvcDepthSensor for this kind. No stream has
    // been created, so the call has to end in a log line instead of reaching for one.
    std::static_pointer_cast<UvcDepthSensor>(sensor)->setDisparityParam(DepthProcessParam{});
    EXPECT_EQ(log.find("iStream_ is nullptr", google::GLOG_ERROR).size(), 1u);
}

// Property access through the processing-unit controls.
struct SupportedSet {
    UvcKind kind;
    // Position matters: the test expects ids[i] at index i, so the lists here are written in
    // ascending order.
    std::vector<uint32_t> ids;
};

void PrintTo(const SupportedSet& set, std::ostream* out) { *out << set.ids.size() << " ids"; }

class SupportedProperties : public testing::TestWithParam<SupportedSet> {};

TEST_P(SupportedProperties, AreListedInAscendingOrder) {
    auto sensor = kxtest::makeUvcSensor(GetParam().kind, std::make_shared<FakeUvcDevice>());
    ASSERT_EQ(sensor->getSupportedPropertyCount(), GetParam().ids.size());
    for (uint32_t i = 0; i < GetParam().ids.size(); ++i) {
        EXPECT_EQ(sensor->getSupportedProperty(i), GetParam().ids[i]);
        EXPECT_TRUE(sensor->isPropertySupported(GetParam().ids[i]));
    }
    try {
        // The size is the first index past the end, for example 2 for Tof with its two ids, so a
        // bounds check that is off by one would show here.
        sensor->getSupportedProperty(static_cast<uint32_t>(GetParam().ids.size()));
        ADD_FAILURE() << "an index past the end gave an id";
    } catch (const invalid_value_exception& error) {
        EXPECT_STREQ(error.what(), "Index out of range!");
    }
}

// The ids each kind supports before a device class replaces them. Colour has gaps at 2007, 2010
// and 2013, and the refusal test below relies on 2010 being one of them.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, SupportedProperties,
    testing::Values(SupportedSet{UvcKind::Depth, {2001, 2002, 2012}}, SupportedSet{UvcKind::Ir, {2001, 2002, 2012}},
                    SupportedSet{UvcKind::Color,
                                 {2000, 2001, 2002, 2003, 2004, 2005, 2006, 2008, 2009, 2011, 2012, 2014}},
                    SupportedSet{UvcKind::Tof, {2000, 2001}}));

class UvcPropertyTest : public testing::Test {
protected:
    // Builds everything anew, since one test calls it again for each of its cases. Gain and hue
    // have different limits, and hue has a negative minimum, so a mixed-up or unsigned range would
    // be noticed.
    void SetUp() override {
        device_ = std::make_shared<FakeUvcDevice>();
        device_->setControl(KX_SENSOR_PROPERTY_GAIN_INT, {.value = 16, .min = 0, .max = 64, .step = 2, .def = 8});
        device_->setControl(KX_SENSOR_PROPERTY_HUE_INT, {.value = 0, .min = -180, .max = 180, .step = 1, .def = 0});
        sensor_ = kxtest::makeUvcSensor(UvcKind::Color, device_);
    }
    // The exception's text after the ERROR line with the same text (or, for the range, its own).
    static std::string refusal(const std::function<void()>& call, const kxtest::LogCapture& log,
                               const std::string& logged) {
        // Only this exception type is caught, and another one would fail the test. The fallback
        // text equals none of the expected ones, so a call that raises nothing fails the caller's
        // comparison.
        try {
            call();
        } catch (const unsupported_operation_exception& error) {
            EXPECT_EQ(log.find(logged, google::GLOG_ERROR).size(), 1u) << logged;
            return error.what();
        }
        return "nothing raised";
    }

    std::shared_ptr<FakeUvcDevice> device_;
    std::shared_ptr<UvcSensor> sensor_;
};

TEST_F(UvcPropertyTest, SupportedControlsReachTheDevice) {
    int32_t value = 0;
    sensor_->getProperty(KX_SENSOR_PROPERTY_GAIN_INT, &value);
    EXPECT_EQ(value, 16);
    sensor_->setProperty(KX_SENSOR_PROPERTY_GAIN_INT, 32);
    EXPECT_EQ(device_->controlValue(KX_SENSOR_PROPERTY_GAIN_INT), 32);

    // The limits start at 0 and cur at 77, so the checks show which fields the call fills: the
    // limits and default are written, cur is not.
    KXIntPropertyRange range{.cur = 77, .max = 0, .min = 0, .step = 0, .def = 0};
    sensor_->getPropertyRange(KX_SENSOR_PROPERTY_HUE_INT, &range);
    EXPECT_EQ(range.max, 180);
    EXPECT_EQ(range.min, -180);
    EXPECT_EQ(range.step, 1);
    EXPECT_EQ(range.def, 0);
    EXPECT_EQ(range.cur, 77);  // left as the caller set it
}

TEST_F(UvcPropertyTest, FailuresAreLoggedAndRefusedWithTheirTexts) {
    const uint32_t gain = KX_SENSOR_PROPERTY_GAIN_INT;
    const uint32_t gamma = KX_SENSOR_PROPERTY_GAMMA_INT;  // not served by the colour sensor
    int32_t value = 5;
    KXIntPropertyRange range{};
    // One refusal: prepare arms the fake, call makes the request, and the two texts are kept apart
    // because the range messages differ by a space before "(ID" between log and exception.
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::function<void()> call;
        std::string logged;
        std::string raised;
    };
    // The lambdas reach device_ and sensor_ through the fixture, so they use the objects that
    // SetUp() has just made for their case, not those present when the table was built. The value
    // 65 is one above the gain's maximum of 64.
    const std::vector<Case> cases = {
        {"set unsupported", [] {}, [&] { sensor_->setProperty(gamma, 1); }, "Set sensor property(ID=2010) failed!",
         "Set sensor property(ID=2010) failed!"},
        {"set out of range", [] {}, [&] { sensor_->setProperty(gain, 65); }, "Set sensor property(ID=2002) failed!",
         "Set sensor property(ID=2002) failed!"},
        {"set raises", [&] { device_->failNext("setPu", "device lost"); }, [&] { sensor_->setProperty(gain, 1); },
         "Set sensor property(ID=2002) failed!", "Set sensor property(ID=2002) failed!"},
        {"get unsupported", [] {}, [&] { sensor_->getProperty(gamma, &value); }, "get sensor property(ID=2010) failed!",
         "get sensor property(ID=2010) failed!"},
        {"get not ready", [&] { device_->setControlsReady(false); }, [&] { sensor_->getProperty(gain, &value); },
         "get sensor property(ID=2002) failed!", "get sensor property(ID=2002) failed!"},
        {"get raises", [&] { device_->failNext("getPu", "device lost"); }, [&] { sensor_->getProperty(gain, &value); },
         "get sensor property(ID=2002) failed!", "get sensor property(ID=2002) failed!"},
        {"range unsupported", [] {}, [&] { sensor_->getPropertyRange(gamma, &range); },
         "get sensor property range (ID=2010) failed!", "get sensor property range(ID=2010) failed!"},
        {"range raises", [&] { device_->failNext("getPuRange", "unsupported control"); },
         [&] { sensor_->getPropertyRange(gain, &range); }, "get sensor property range (ID=2002) failed!",
         "get sensor property range(ID=2002) failed!"},
        {"range too short", [&] { device_->setShortRange(gain); }, [&] { sensor_->getPropertyRange(gain, &range); },
         "get sensor property range (ID=2002) failed!", "get sensor property range(ID=2002) failed!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh device for each case keeps controls that are not ready, or a shortened range,
        // from leaking into the next one.
        SetUp();
        c.prepare();
        // Opened per case, so the single ERROR line that refusal() demands can come only from this
        // call.
        kxtest::LogCapture log;
        EXPECT_EQ(refusal(c.call, log, c.logged), c.raised);
    }
    // Both variables are shared by the cases, so their starting values here show that no failed
    // read wrote to the caller's storage.
    EXPECT_EQ(value, 5);
    EXPECT_EQ(range.max, 0);
}

TEST(UvcSensorSupportedSet, DeviceClassesReplaceIt) {
    auto device = std::make_shared<FakeUvcDevice>();
    device->setControl(KX_SENSOR_PROPERTY_POWER_LINE_FREQUENCY_INT, {.value = 1, .min = 0, .max = 2});
    auto sensor = kxtest::makeUvcSensor(UvcKind::Color, device);
    // The new set replaces the old one instead of adding to it: the count is 1, and gain, which a
    // colour sensor supports by default, is gone.
    sensor->setSupportedProperties({KX_SENSOR_PROPERTY_POWER_LINE_FREQUENCY_INT});
    EXPECT_EQ(sensor->getSupportedPropertyCount(), 1u);
    EXPECT_FALSE(sensor->isPropertySupported(KX_SENSOR_PROPERTY_GAIN_INT));
    int32_t value = 0;
    sensor->getProperty(KX_SENSOR_PROPERTY_POWER_LINE_FREQUENCY_INT, &value);
    EXPECT_EQ(value, 1);
}

// Both setters are called on each kind and must be harmless where they do not apply: the mirror
// flag sticks for Ir only, the scale for Depth only. Tof keeps 1.0 although its type is depth as
// well. The value 0.25 has an exact float form, so plain equality works.
TEST(UvcSensorSoftwareSettings, MirrorAndValueScaleBelongToTheirSensors) {
    for (const UvcKindInfo& kind : kxtest::uvcKinds()) {
        SCOPED_TRACE(kind.name);
        auto sensor = kxtest::makeUvcSensor(kind.kind, std::make_shared<FakeUvcDevice>());
        sensor->setMirror(true);
        sensor->setValueScale(0.25f);
        EXPECT_EQ(sensor->isMirror(), kind.kind == UvcKind::Ir);
        EXPECT_EQ(sensor->getValueScale(), kind.kind == UvcKind::Depth ? 0.25f : 1.0f);
    }
}

}  // namespace
}  // namespace libkxsensor
