/*
 * Runs the accelerometer and gyroscope sensors through one set of tests, with a mock protocol in
 * place of the device's commands and a hand-driven HID device in place of its reports. Rates and
 * ranges come from structured-data replies and are combined into profiles at init. Starting a
 * sensor sets its switch, rate and range properties and registers it as a watcher; reports handed
 * to the watchers then become frames for the callback. Stopping, or destroying a started sensor,
 * has to undo the registration even when the device does not answer.
 */
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "UvcSensorKinds.hpp"
#include "common/Types.hpp"
#include "core/sensor/motion/AccelSensor.hpp"
#include "core/sensor/motion/GyroSensor.hpp"
#include "core/stream/BufferManager.hpp"
#include "core/stream/IStream.hpp"
#include "core/stream/MotionFrame.hpp"
#include "kxemu/MotionReport.hpp"
#include "kxtest/FrameCollector.hpp"
#include "kxtest/LogCapture.hpp"
#include "kxtest/MockHostProtocol.hpp"

namespace libkxsensor {
namespace {

using kxtest::MockHostProtocol;
using testing::_;
using testing::Return;

// A HID device that only keeps its watchers; the test hands reports to them itself.
class WatcherList : public pal::HidDevice {
public:
    void startCapture(pal::HidDeviceDataWatcher* watcher) override {
        // Fails once and clears the flag itself, so the next attempt succeeds. It throws before
        // counting or registering, as a capture that never began.
        if (failStart) {
            failStart = false;
            throw std::runtime_error("failed to submit interrupt request, error: KX_USB_STATUS_NO_DEVICE");
        }
        ++starts;
        watchers.insert(watcher);
    }
    // Counts every call, even for a watcher that is not registered, so a needless stop shows up in
    // the counter.
    void stopCapture(pal::HidDeviceDataWatcher* watcher) override {
        ++stops;
        watchers.erase(watcher);
    }
    void report(const std::vector<uint8_t>& bytes) {
        // Goes over a copy, because a watcher that stops its capture from within onData would
        // erase itself from the set being walked.
        for (auto* watcher : std::set(watchers))
            watcher->onData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }

    // Plain pointers that keep nothing alive: a sensor must be taken out before it is destroyed,
    // or the next report would call a dead object.
    std::set<pal::HidDeviceDataWatcher*> watchers;
    int starts = 0;
    int stops = 0;
    bool failStart = false;
};

// A structured-data reply of little-endian words; refused when it exceeds the capacity.
auto reply(std::vector<uint32_t> words) {
    // On entry the size holds the capacity in bytes, on success the bytes written. The words are
    // captured by value, so the reply stays valid after the call that made it. In the lists the
    // first word is the count: {3, 2, 0, 5} announces three values.
    return [words](uint32_t, void* data, uint32_t* size) {
        if (words.size() * 4 > *size)
            return false;
        // An empty vector may give a null pointer, which memcpy must not receive even for zero
        // bytes.
        if (!words.empty())
            std::memcpy(data, words.data(), words.size() * 4);
        *size = static_cast<uint32_t>(words.size() * 4);
        return true;
    };
}

// What differs between the two sensors: the ids used to talk to the device and the texts looked
// for in the log. The tests take both from here, so each body is written once.
struct MotionKind {
    const char* name;
    uint32_t sensorType;
    uint32_t rateList;
    uint32_t rangeList;
    uint32_t switchProperty;
    uint32_t rateProperty;
    uint32_t rangeProperty;
    // The three texts are searched for in the log as they stand, odd spelling and leading spaces
    // included.
    const char* listFailure;
    const char* noFrame;
    const char* stopFailure;
};

// Lets GoogleTest print the kind's name in failure messages instead of the raw bytes of the
// struct.
void PrintTo(const MotionKind& kind, std::ostream* out) { *out << kind.name; }

const MotionKind kAccel{"Accel",
                        4,
                        1032,
                        1034,
                        2020,
                        2022,
                        2024,
                        "get Accel profile list from device failed!",
                        " The accel frame is dropped because there is no buffer to allocate",
                        "stop AccelSensor faild!"};
// Each id is one below its accelerometer counterpart, so a sensor that mixed up the two sets would
// miss the expectations.
const MotionKind kGyro{"Gyro",
                       5,
                       1031,
                       1033,
                       2019,
                       2021,
                       2023,
                       "get gyro profile list from device failed!",
                       " The gryo frame is dropped because there is no buffer to allocate",
                       "stop GyroSensor faild!"};

class MotionSensorTest : public testing::TestWithParam<MotionKind> {
protected:
    void SetUp() override {
        protocol_ = std::make_shared<testing::NiceMock<MockHostProtocol>>();
        // Without this gmock would answer false, and each property write would look like a failure
        // of the device.
        ON_CALL(*protocol_, setPropertyValue(_, _)).WillByDefault(Return(true));
        hid_ = std::make_shared<WatcherList>();
        sensor_ = make();
    }
    std::shared_ptr<MotionSensor> make() {
        auto command = kxtest::commandOver(protocol_);
        if (GetParam().sensorType == KX_SENSOR_ACCEL)
            return std::make_shared<AccelSensor>(hid_, command);
        return std::make_shared<GyroSensor>(hid_, command);
    }
    // The rates may be read only once: a second read would break the WillOnce expectation. The
    // ranges may be read any number of times.
    void lists(std::vector<uint32_t> rates, std::vector<uint32_t> ranges) {
        EXPECT_CALL(*protocol_, getStructuredData(GetParam().rateList, _, _)).WillOnce(reply(std::move(rates)));
        EXPECT_CALL(*protocol_, getStructuredData(GetParam().rangeList, _, _)).WillRepeatedly(reply(std::move(ranges)));
    }
    // Takes the range first and the rate second, the reverse of the pairs that ratesAndRanges
    // returns.
    std::shared_ptr<StreamProfile> profile(uint32_t range, uint32_t rate) const {
        if (GetParam().sensorType == KX_SENSOR_ACCEL)
            return std::make_shared<AccelStreamProfile>(range, rate);
        return std::make_shared<GyroStreamProfile>(range, rate);
    }
    std::vector<std::pair<uint32_t, uint32_t>> ratesAndRanges() {
        std::vector<std::pair<uint32_t, uint32_t>> pairs;
        for (const auto& p : sensor_->getStreamProfileList()) {
            EXPECT_EQ(p->getStreamType(), GetParam().sensorType);
            EXPECT_EQ(p->getFormat(), GetParam().sensorType == KX_SENSOR_ACCEL ? 16u : 17u);
            const auto motion = std::dynamic_pointer_cast<MotionStreamProfile>(p);
            pairs.emplace_back(motion->getSampleRate(), motion->getFullScaleRange());
        }
        return pairs;
    }

    std::shared_ptr<testing::NiceMock<MockHostProtocol>> protocol_;
    std::shared_ptr<WatcherList> hid_;
    std::shared_ptr<MotionSensor> sensor_;
};

TEST_P(MotionSensorTest, ProfilesPairEveryNonZeroRateWithEveryNonZeroRange) {
    // Both replies announce three values, one of them zero. Two rates and two ranges remain, which
    // give four profiles with the rate as the outer order.
    lists({3, 2, 0, 5}, {3, 1, 0, 3});
    ASSERT_TRUE(sensor_->init());
    EXPECT_EQ(ratesAndRanges(), (std::vector<std::pair<uint32_t, uint32_t>>{{2, 1}, {2, 3}, {5, 1}, {5, 3}}));
    EXPECT_TRUE(sensor_->init());  // read once
}

TEST_P(MotionSensorTest, ListsAreReadIntoTheirEightyBytes) {
    // A count and nineteen values make twenty words, exactly the 80 bytes on offer. With a single
    // range of 4 that gives nineteen profiles.
    std::vector<uint32_t> nineteen = {19};
    for (uint32_t i = 1; i <= 19; ++i)
        nineteen.push_back(i);
    EXPECT_CALL(*protocol_, getStructuredData(GetParam().rateList, _, testing::Pointee(80u))).WillOnce(reply(nineteen));
    EXPECT_CALL(*protocol_, getStructuredData(GetParam().rangeList, _, testing::Pointee(80u))).WillOnce(reply({1, 4}));
    ASSERT_TRUE(sensor_->init());
    EXPECT_EQ(sensor_->getStreamProfileList().size(), 19u);
}

struct BadList {
    const char* name;
    std::function<bool(uint32_t, void*, uint32_t*)> rates;
};

void PrintTo(const BadList& c, std::ostream* out) { *out << c.name; }

// Has its own parameter, a sensor kind paired with a faulty reply, and so builds its sensor
// without the other fixture.
class MotionListFailure : public testing::TestWithParam<std::tuple<MotionKind, BadList>> {};

TEST_P(MotionListFailure, IsLoggedAndLeavesNoProfiles) {
    const auto& [kind, bad] = GetParam();
    auto protocol = std::make_shared<testing::NiceMock<MockHostProtocol>>();
    ON_CALL(*protocol, getStructuredData(kind.rateList, _, _)).WillByDefault(bad.rates);
    // The range list is sound, so the missing profiles can only be due to the rates.
    ON_CALL(*protocol, getStructuredData(kind.rangeList, _, _)).WillByDefault(reply({1, 4}));
    auto hid = std::make_shared<WatcherList>();
    std::shared_ptr<MotionSensor> sensor;
    if (kind.sensorType == KX_SENSOR_ACCEL)
        sensor = std::make_shared<AccelSensor>(hid, kxtest::commandOver(protocol));
    else
        sensor = std::make_shared<GyroSensor>(hid, kxtest::commandOver(protocol));
    kxtest::LogCapture log;
    // A list that cannot be read does not make init fail; the sensor is merely left without
    // profiles.
    EXPECT_TRUE(sensor->init());
    EXPECT_TRUE(sensor->getStreamProfileList().empty());
    EXPECT_EQ(log.find(kind.listFailure, google::GLOG_ERROR).size(), 1u);
}

// Announces twenty values but carries nineteen. The reply itself fits the 80 bytes, while the
// announced list would need 84, so only a check of the count can catch it.
std::vector<uint32_t> claimsTwenty() {
    std::vector<uint32_t> words = {20};
    for (uint32_t i = 1; i <= 19; ++i)
        words.push_back(i);
    return words;
}

// Combines both sensors with five faulty replies into ten tests, with names such as AccelRefused.
INSTANTIATE_TEST_SUITE_P(
    Replies, MotionListFailure,
    testing::Combine(testing::Values(kAccel, kGyro),
                     testing::Values(BadList{"Refused", [](uint32_t, void*, uint32_t*) { return false; }},
                                     BadList{"Raises",
                                             [](uint32_t, void*, uint32_t*) -> bool {
                                                 throw io_exception("get structured data failed");
                                             }},
                                     BadList{"CountBeyondTheReply", reply({3, 1, 2})},
                                     BadList{"CountBeyondTheBuffer", reply(claimsTwenty())},
                                     BadList{"TooShortForACount", reply({})})),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name; });

TEST_P(MotionSensorTest, StartSwitchesOnWithTheProfileAndWatchesTheReports) {
    {
        // Fixes the order of the writes: on, rate, range, and off at the stop. The expectations
        // name no action, so they return the fixture's default of true.
        testing::InSequence order;
        EXPECT_CALL(*protocol_, setPropertyValue(GetParam().switchProperty, 1u));
        EXPECT_CALL(*protocol_, setPropertyValue(GetParam().rateProperty, 5u));
        EXPECT_CALL(*protocol_, setPropertyValue(GetParam().rangeProperty, 3u));
        EXPECT_CALL(*protocol_, setPropertyValue(GetParam().switchProperty, 0u));
    }
    sensor_->start(profile(3, 5));
    EXPECT_EQ(hid_->watchers.size(), 1u);
    sensor_->stop();
    EXPECT_TRUE(hid_->watchers.empty());
}

TEST_P(MotionSensorTest, StartRefusesOtherProfilesAndASecondStart) {
    // A profile of the wrong kind has to be turned down before anything is written to the device.
    EXPECT_CALL(*protocol_, setPropertyValue(_, _)).Times(0);
    EXPECT_THROW(sensor_->start(std::make_shared<VideoStreamProfile>(KX_STREAM_DEPTH, KX_FORMAT_Y16, 640, 480, 30)),
                 unsupported_operation_exception);
    const uint32_t other = GetParam().sensorType == KX_SENSOR_ACCEL ? KX_SENSOR_GYRO : KX_SENSOR_ACCEL;
    EXPECT_THROW(sensor_->start(other == KX_SENSOR_GYRO
                                    ? std::shared_ptr<StreamProfile>(std::make_shared<GyroStreamProfile>(1, 2))
                                    : std::make_shared<AccelStreamProfile>(1, 2)),
                 unsupported_operation_exception);
    // Lifts the ban on property writes, which the valid start below would otherwise break.
    testing::Mock::VerifyAndClearExpectations(protocol_.get());

    ON_CALL(*protocol_, setPropertyValue(_, _)).WillByDefault(Return(true));
    sensor_->start(profile(1, 2));
    // Set after the first start, so it covers only the second attempt, which must leave the
    // running sensor alone.
    EXPECT_CALL(*protocol_, setPropertyValue(_, _)).Times(0);
    try {
        sensor_->start(profile(1, 2));
        ADD_FAILURE() << "a second start went through";
    } catch (const wrong_api_call_sequence_exception& error) {
        EXPECT_STREQ(error.what(), "Device is already streaming!");
    }
    EXPECT_EQ(hid_->starts, 1);
    testing::Mock::VerifyAndClearExpectations(protocol_.get());
}

TEST_P(MotionSensorTest, FailedWatchLeavesTheSensorStartable) {
    hid_->failStart = true;
    EXPECT_THROW(sensor_->start(profile(1, 2)), std::runtime_error);
    // Had the failed attempt left the sensor marked as streaming, this start would be refused as a
    // second one.
    EXPECT_NO_THROW(sensor_->start(profile(1, 2)));
    EXPECT_EQ(hid_->watchers.size(), 1u);
}

TEST_P(MotionSensorTest, OffersNoPropertiesDefaultProfileOrStream) {
    EXPECT_EQ(sensor_->getSensorType(), GetParam().sensorType);
    EXPECT_FALSE(sensor_->isPropertySupported(KX_SENSOR_PROPERTY_EXPOSURE_INT));
    EXPECT_EQ(sensor_->getSupportedPropertyCount(), 0u);
    try {
        sensor_->getSupportedProperty(0);
        ADD_FAILURE() << "index 0 gave an id";
    } catch (const invalid_value_exception& error) {
        EXPECT_STREQ(error.what(), "Index out of range!");
    }
    // Accepted without an error but without effect, as are the mirror and scale setters below.
    sensor_->setDefaultStreamProfile(640, 480, 30, "Y16");
    EXPECT_EQ(sensor_->getDefaultStreamProfile(), nullptr);
    std::shared_ptr<IStream> stream;
    sensor_->createStream(profile(1, 2), stream);
    EXPECT_EQ(stream, nullptr);
    sensor_->setMirror(true);
    sensor_->setValueScale(0.5f);
    EXPECT_FALSE(sensor_->isMirror());
    EXPECT_EQ(sensor_->getValueScale(), 1.0f);
}

TEST_P(MotionSensorTest, NeverStartedSensorGoesWithoutTouchingTheDevice) {
    EXPECT_CALL(*protocol_, setPropertyValue(_, _)).Times(0);
    // Destroyed inside the test, while the mock and the HID device are still there to show that
    // nothing was called.
    sensor_.reset();
    EXPECT_EQ(hid_->stops, 0);
}

TEST_P(MotionSensorTest, FailingStopOnDestructionIsLogged) {
    sensor_->start(profile(1, 2));
    // Added after the start, so the only write it allows is the switch-off during destruction. The
    // exception must not leave the destructor and has to end up in the log.
    EXPECT_CALL(*protocol_, setPropertyValue(GetParam().switchProperty, 0u))
        .WillOnce(testing::Throw(io_exception("no answer")));
    kxtest::LogCapture log;
    sensor_.reset();
    EXPECT_EQ(log.find(GetParam().stopFailure, google::GLOG_WARNING).size(), 1u);
    EXPECT_TRUE(hid_->watchers.empty()) << "a sensor that is gone must not be called with the next report";
}

TEST_P(MotionSensorTest, FailedSwitchOffStillStopsTheWatchAndIsPassedOn) {
    sensor_->start(profile(1, 2));
    // gmock tries the newest matching expectation first, so this general one takes whatever the
    // one below does not.
    EXPECT_CALL(*protocol_, setPropertyValue(_, _)).Times(testing::AnyNumber());
    // Retires after its single use. The switch-off when the restarted sensor is destroyed then
    // falls to the general expectation instead of counting as one call too many.
    EXPECT_CALL(*protocol_, setPropertyValue(GetParam().switchProperty, 0u))
        .WillOnce(testing::Throw(io_exception("no answer")))
        .RetiresOnSaturation();
    EXPECT_THROW(sensor_->stop(), io_exception);
    EXPECT_TRUE(hid_->watchers.empty());
    EXPECT_NO_THROW(sensor_->start(profile(1, 2)));
}

TEST_P(MotionSensorTest, ExhaustedPoolDropsTheReportWithItsText) {
    kxtest::FrameCollector frames;
    sensor_->setFrameCallback(frames.callback(), nullptr);
    sensor_->start(profile(1, 2));
    kxtest::LogCapture log;
    // One report more than the pool has frames. The collector holds on to each frame, so the last
    // report finds none free.
    for (uint32_t i = 0; i <= BufferManager::kMaxFrames; ++i)
        hid_->report(kxemu::encodeMotionReport({}));
    EXPECT_EQ(frames.size(), BufferManager::kMaxFrames);
    EXPECT_EQ(log.find(GetParam().noFrame, google::GLOG_ERROR).size(), 1u);
    frames.releaseAll();
    hid_->report(kxemu::encodeMotionReport({}));
    EXPECT_EQ(frames.size(), 1u);
    // The dropped report used up no index: the first frames took 0 to kMaxFrames - 1, and this one
    // follows directly.
    EXPECT_EQ(frames.at(0)->getIndex(), BufferManager::kMaxFrames);
}

TEST_P(MotionSensorTest, ReportsBeforeStartOrWithoutCallbackMakeNoFrame) {
    kxtest::FrameCollector frames;
    sensor_->setFrameCallback(frames.callback(), nullptr);
    hid_->report(kxemu::encodeMotionReport({}));  // not registered yet: nothing reaches it
    // Calls the sensor directly, past the watcher list, so the sensor itself has to ignore a
    // report that comes before the start.
    sensor_->onData(kxemu::encodeMotionReport({}).data(), 32);
    EXPECT_EQ(frames.size(), 0u);
    sensor_->start(profile(1, 2));
    // Removes the callback while the capture goes on, so the next report still arrives but has
    // nowhere to go.
    sensor_->setFrameCallback(nullptr, nullptr);
    hid_->report(kxemu::encodeMotionReport({}));
    EXPECT_EQ(frames.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothHalves, MotionSensorTest, testing::Values(kAccel, kGyro),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace libkxsensor
