// The motion sensors on a time-of-flight camera's HID interface (through the real libusb under
// the umockdev bed), with their command channel reaching the camera's protocol engine.
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "MotionSensorBed.hpp"
#include "core/stream/MotionFrame.hpp"
#include "kxemu/MotionReport.hpp"
#include "kxtest/FrameCollector.hpp"

namespace libkxsensor {
namespace {

using kxtest::eventually;
using kxtest::FrameCollector;

// Four floats lie back to back, x, y, z and then temperature, which gives the 16 bytes the frame
// test expects from getDataSize(). The field order is the payload layout under test, so it can't
// be rearranged freely.
struct Floats {
    float x, y, z, temperature;
};

Floats payloadOf(const Frame* frame) {
    // The bytes are copied out rather than read through a cast pointer, so the frame buffer needs
    // no particular alignment. Nothing here checks the size: the frame must hold at least 16
    // bytes.
    Floats floats;
    std::memcpy(&floats, frame->getData(), sizeof floats);
    return floats;
}

class MotionSensorReports : public kxtest::MotionSensorBed {
protected:
    // Also serves for a restart: CallbackMayStopItsOwnSensor calls it twice on one sensor, so
    // init() has to return true again when repeated. An empty profile list makes at(0) throw
    // instead of reading past the end.
    std::shared_ptr<StreamProfile> firstProfile(MotionSensor& sensor) {
        EXPECT_TRUE(sensor.init());
        return sensor.getStreamProfileList().at(0);
    }
};

TEST_F(MotionSensorReports, ProfilesComeFromTheCamerasLists) {
    ASSERT_TRUE(accel_->init());
    ASSERT_TRUE(gyro_->init());
    std::vector<std::pair<uint32_t, uint32_t>> accel;
    for (const auto& profile : accel_->getStreamProfileList()) {
        const auto own = profile->as<AccelStreamProfile>();
        accel.emplace_back(own->getSampleRate(), own->getFullScaleRange());
    }
    // Pairs are (rate, range), with the range changing fastest. Rate 0 from the camera's list
    // yields no profile, so 2 rates by 2 ranges leave 4 entries.
    EXPECT_EQ(accel, (std::vector<std::pair<uint32_t, uint32_t>>{{2, 1}, {2, 3}, {5, 1}, {5, 3}}));
    const auto gyro = gyro_->getStreamProfileList();
    ASSERT_EQ(gyro.size(), 2u);
    EXPECT_EQ(gyro[1]->as<GyroStreamProfile>()->getFullScaleRange(), 6u);
    EXPECT_EQ(gyro[1]->getFormat(), uint32_t{KX_FORMAT_GYRO});
}

TEST_F(MotionSensorReports, FramesCarryTheReportsValuesAndConvertedTimeStamps) {
    FrameCollector accelFrames;
    FrameCollector gyroFrames;
    accel_->setFrameCallback(accelFrames.callback(), &accelFrames);
    gyro_->setFrameCallback(gyroFrames.callback(), &gyroFrames);
    // Only the gyroscope converts, at 8000 ticks a second to milliseconds: 5000 ticks become 5000
    // * 1000 / 8000 = 625. The accelerometer has no conversion set, so its stamps below are the
    // raw ticks.
    gyro_->setTimestampConversion(8000, 0);
    ASSERT_TRUE(accel_->init());
    accel_->start(accel_->getStreamProfileList().at(3));  // rate 5, range 3
    EXPECT_EQ(property(KX_SENSOR_PROPERTY_ACCEL_SWITCH_BOOL), 1);
    EXPECT_EQ(property(KX_SENSOR_PROPERTY_ACCEL_ODR_INT), 5);
    EXPECT_EQ(property(KX_SENSOR_PROPERTY_ACCEL_FULL_SCALE_INT), 3);
    gyro_->start(firstProfile(*gyro_));

    kxemu::MotionSample sample{.accel = {0.5f, -9.8f, 1.25f}, .gyro = {0.01f, 0.02f, -0.03f}, .temperature = 36.5f};
    for (uint32_t i = 0; i < 3; ++i) {
        // One report feeds both sensors, so three reports are enough for three frames in each
        // collector.
        sample.ticks = 5000 * (i + 1);
        usb().sendHidReport(kxemu::encodeMotionReport(sample));
    }
    ASSERT_TRUE(accelFrames.waitFor(3));
    ASSERT_TRUE(gyroFrames.waitFor(3));
    const uint64_t before = accelFrames.at(0)->getSystemTimeStamp();
    EXPECT_GT(before, 1'600'000'000'000u);  // host time in ms since 1970
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Frame* a = accelFrames.at(i);
        Frame* g = gyroFrames.at(i);
        ASSERT_TRUE(a->is<AccelFrame>());
        ASSERT_TRUE(g->is<GyroFrame>());
        EXPECT_EQ(a->getIndex(), i);
        EXPECT_EQ(g->getIndex(), i);
        EXPECT_EQ(a->getTimeStamp(), 5000u * (i + 1));
        EXPECT_EQ(g->getTimeStamp(), 625u * (i + 1));
        EXPECT_EQ(a->getDataSize(), 16u);
        const Floats av = payloadOf(a);
        EXPECT_EQ(av.x, 0.5f);
        EXPECT_EQ(av.y, -9.8f);
        EXPECT_EQ(av.z, 1.25f);
        EXPECT_EQ(av.temperature, 36.5f);
        const Floats gv = payloadOf(g);
        EXPECT_EQ(gv.x, 0.01f);
        EXPECT_EQ(gv.y, 0.02f);
        EXPECT_EQ(gv.z, -0.03f);
        EXPECT_EQ(gv.temperature, 36.5f);
    }
    EXPECT_EQ(accelFrames.userData().front(), &accelFrames);
    EXPECT_FALSE(accelFrames.threads().contains(std::this_thread::get_id()));

    accel_->stop();
    EXPECT_EQ(property(KX_SENSOR_PROPERTY_ACCEL_SWITCH_BOOL), 0);
    EXPECT_EQ(property(KX_SENSOR_PROPERTY_GYRO_SWITCH_BOOL), 1);  // each half switches only itself
    // The gyroscope's fourth frame shows that this report was delivered, so the accelerometer's
    // count of 3 is not merely a report still on its way.
    usb().sendHidReport(kxemu::encodeMotionReport(sample));
    ASSERT_TRUE(gyroFrames.waitFor(4));
    EXPECT_EQ(accelFrames.size(), 3u);
}

TEST_F(MotionSensorReports, ShortReportsAreIgnoredAndLongOnesReadTheirFirst32Bytes) {
    FrameCollector frames;
    accel_->setFrameCallback(frames.callback(), nullptr);
    accel_->start(firstProfile(*accel_));
    kxemu::MotionSample sample;
    sample.accel[0] = 7.0f;
    sample.ticks = 42;
    std::vector<uint8_t> report = kxemu::encodeMotionReport(sample);
    // One byte short of a full report. It must use up no frame number either, which is why the
    // frame that does arrive is expected to have index 0.
    usb().sendHidReport(std::vector<uint8_t>(report.begin(), report.end() - 1));
    std::vector<uint8_t> longer = report;
    longer.resize(64, 0xEE);
    usb().sendHidReport(longer);
    ASSERT_TRUE(frames.waitFor(1));
    // waitFor(1) returns as soon as one frame is there; the pause gives a wrongly made second
    // frame time to show up before the exact count.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames.at(0)->getIndex(), 0u);
    EXPECT_EQ(frames.at(0)->getTimeStamp(), 42u);
    EXPECT_EQ(payloadOf(frames.at(0)).x, 7.0f);
}

TEST_F(MotionSensorReports, CallbackMayStopItsOwnSensor) {
    FrameCollector frames;
    // The stop runs inside the frame callback, so it must not wait for that callback to end. The
    // test for exactly 3 also keeps the fourth frame, after the restart, from stopping the sensor
    // again.
    frames.setAction([&](Frame*) {
        if (frames.size() == 3)
            accel_->stop();
    });
    accel_->setFrameCallback(frames.callback(), nullptr);
    accel_->start(firstProfile(*accel_));
    usb().startMotionReports({.rateHz = 1000, .tickFrequency = 1000});
    ASSERT_TRUE(frames.waitFor(3));
    // At 1000 reports a second about 30 more are generated in this time, and none may become a
    // frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    usb().stopMotionReports();
    EXPECT_EQ(frames.size(), 3u);
    EXPECT_EQ(property(KX_SENSOR_PROPERTY_ACCEL_SWITCH_BOOL), 0);
    EXPECT_TRUE(eventually([&] { return usb().pendingInterruptRequests() == 0; }));
    // And it starts again.
    accel_->start(firstProfile(*accel_));
    usb().sendHidReport(kxemu::encodeMotionReport({}));
    EXPECT_TRUE(frames.waitFor(4));
}

TEST_F(MotionSensorReports, ThousandReportsASecondArriveInOrder) {
    std::vector<uint64_t> stamps;
    std::mutex mutex;
    accel_->setFrameCallback(
        [&](void*, Frame* frame) {
            {
                std::lock_guard lock(mutex);
                stamps.push_back(frame->getTimeStamp());
            }
            // The callback has to give each frame back itself; only the stamp is kept, so hundreds
            // of frames are not held at once.
            frame->release();
        },
        nullptr);
    accel_->setTimestampConversion(1'000'000, 0);
    accel_->start(firstProfile(*accel_));
    usb().startMotionReports({.rateHz = 1000, .tickFrequency = 1'000'000});
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(mutex);
        return stamps.size() >= 200;
    }));
    // Stopped before the mutex is taken: the callback locks the same mutex, and a stop that waits
    // for a running callback could otherwise hang.
    accel_->stop();
    usb().stopMotionReports();
    std::lock_guard lock(mutex);
    for (size_t i = 1; i < stamps.size(); ++i) {
        // A skipped report is tolerated, a repeated or late one is not: 12, 13, 15 passes, 12, 12
        // fails.
        EXPECT_GE(stamps[i], stamps[i - 1] + 1) << i;  // one millisecond a report, never backwards
    }
}

}  // namespace
}  // namespace libkxsensor
