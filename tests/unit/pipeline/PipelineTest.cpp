// The pipeline's lifecycle over a device of fake sensors whose frames run through the real
// streams: what start starts, how it fails, stop, the sync switch, waiting for sets, and letting
// the pipeline go while the application, or the callback itself, still works with it.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeVideoSensor.hpp"
#include "SensorDevice.hpp"
#include "kxtest/Eventually.hpp"
#include "kxtest/LogCapture.hpp"
#include "pipeline/Pipeline.hpp"

namespace libkxsensor {
namespace {

using kxtest::eventually;
using kxtest::FakeVideoSensor;
using kxtest::SensorDevice;

// Runs a Pipeline over fake sensors: a test puts profiles in a Config, starts the pipeline,
// produces frames by hand and receives sets from waitForFrame or a callback. The fixture holds the
// sensors, the device and the pipeline, and its destructor deletes the pipeline and then expects
// the video frames back in their pools, so a set taken by a test must be released. A test that
// needs another device replaces it before makePipeline, because the pipeline is built from the
// device at that point. Start and stop counts on the sensors and captured log lines show what the
// pipeline did.
std::shared_ptr<StreamProfile> video(uint32_t type, uint32_t format, uint32_t width, uint32_t height,
                                     uint32_t fps = 30) {
    return std::make_shared<VideoStreamProfile>(type, format, width, height, fps);
}

// The lines the pipeline's lifecycle logged, in order.
std::vector<std::string> pipelineLines(const kxtest::LogCapture& log) {
    std::vector<std::string> lines;
    for (const kxtest::LogLine& line : log.lines()) {
        // Only lines logged from the pipeline's own source file count, so the exact comparisons in
        // the tests do not break when streams or sensors log something too.
        if (line.file.find("pipeline/Pipeline.cpp") != std::string::npos) {
            lines.push_back(line.message);
        }
    }
    return lines;
}

// Sets the callback received, kept with their references until taken.
class SetCollector {
public:
    // A collector local to a test body is destroyed before the fixture, so its sets are released
    // by the time the fixture checks the pools.
    ~SetCollector() { releaseAll(); }
    FrameSetCallback callback() {
        // The returned function holds a bare pointer to this collector, so the pipeline must be
        // stopped before the collector goes.
        return [this](void* userData, FrameSet* set) {
            std::lock_guard lock(mutex_);
            // The reference that came with the set is kept as it is, without another being added;
            // releaseAll gives back exactly one for each set.
            sets_.push_back(set);
            userData_.push_back(userData);
            arrived_.notify_all();
        };
    }
    bool waitFor(size_t count) {
        std::unique_lock lock(mutex_);
        // Returns true as soon as at least count sets are there, even if they came before the
        // call, and false after five seconds.
        return arrived_.wait_for(lock, std::chrono::seconds(5), [&] { return sets_.size() >= count; });
    }
    std::vector<FrameSet*> sets() {
        std::lock_guard lock(mutex_);
        // Copies the pointers without taking references, so they are good only until releaseAll.
        return sets_;
    }
    std::vector<void*> userData() {
        std::lock_guard lock(mutex_);
        return userData_;
    }
    void releaseAll() {
        std::lock_guard lock(mutex_);
        for (FrameSet* set : sets_) {
            set->release();
        }
        // Without this, a second call, such as the destructor's after an explicit one, would
        // release the same sets twice.
        sets_.clear();
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<FrameSet*> sets_;
    std::vector<void*> userData_;
};

// A device with IR, colour and depth sensors and an inertial one, and a pipeline over it.
class PipelineTest : public testing::Test {
protected:
    PipelineTest() {
        ir = std::make_shared<FakeVideoSensor>(KX_SENSOR_IR, std::vector{video(KX_STREAM_IR, KX_FORMAT_Y16, 640, 480),
                                                                         video(KX_STREAM_IR, KX_FORMAT_Y16, 320, 240)});
        color = std::make_shared<FakeVideoSensor>(KX_SENSOR_COLOR,
                                                  std::vector{video(KX_STREAM_COLOR, KX_FORMAT_YUYV, 640, 480),
                                                              video(KX_STREAM_COLOR, KX_FORMAT_MJPG, 1280, 720)});
        // The two depth profiles differ only in frame rate, 30 and 15, so a request for 15 shows
        // that the rate takes part in the match.
        depth = std::make_shared<FakeVideoSensor>(KX_SENSOR_DEPTH,
                                                  std::vector{video(KX_STREAM_DEPTH, KX_FORMAT_Y16, 640, 480),
                                                              video(KX_STREAM_DEPTH, KX_FORMAT_Y16, 640, 480, 15)});
        accel = std::make_shared<FakeVideoSensor>(
            KX_SENSOR_ACCEL, std::vector<std::shared_ptr<StreamProfile>>{std::make_shared<AccelStreamProfile>()});
        device = std::make_shared<SensorDevice>(std::vector<std::shared_ptr<ISensor>>{ir, color, depth, accel});
    }
    ~PipelineTest() override {
        // Sets waiting inside the pipeline hold frames, so it is deleted first. The check does not
        // poll: the frames must be back when the deletion returns.
        pipeline.reset();
        EXPECT_TRUE(allFramesBack());
    }

    void makePipeline() { pipeline = std::make_shared<Pipeline>(device); }
    std::shared_ptr<Config> configOf(std::vector<std::shared_ptr<StreamProfile>> profiles) {
        auto config = std::make_shared<Config>();
        for (auto& profile : profiles) {
            config->enableStream(std::move(profile));
        }
        return config;
    }
    // Asks the sensors the members point to now; one that a test has replaced is no longer looked
    // at.
    bool allFramesBack() const { return ir->allFramesBack() && color->allFramesBack() && depth->allFramesBack(); }
    // Depth frames until a set comes out of the output queue.
    FrameSet* depthSet(uint64_t timeStamp) {
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void. The caller owns the set it gets and must release it.
        EXPECT_TRUE(depth->produce(timeStamp));
        return pipeline->waitForFrame(5000);
    }

    std::shared_ptr<FakeVideoSensor> ir, color, depth, accel;
    std::shared_ptr<SensorDevice> device;
    std::shared_ptr<Pipeline> pipeline;
};

TEST_F(PipelineTest, DefaultStartRunsEachSensorsDefaultOrFirstProfileInTheOrderIrColourDepth) {
    const auto colorDefault = video(KX_STREAM_COLOR, KX_FORMAT_MJPG, 1280, 720);
    // The default is the second profile in the list, so starting it cannot be confused with
    // falling back to the first.
    color = std::make_shared<FakeVideoSensor>(
        KX_SENSOR_COLOR, std::vector{video(KX_STREAM_COLOR, KX_FORMAT_YUYV, 640, 480), colorDefault}, colorDefault);
    // Listed with depth first and IR last, so the start order seen below cannot come from the
    // order of the device's list.
    device = std::make_shared<SensorDevice>(std::vector<std::shared_ptr<ISensor>>{depth, accel, color, ir});
    makePipeline();
    // Making the pipeline is enough to initialise the sensors; nothing has been started yet.
    EXPECT_EQ(depth->inits(), 1);
    EXPECT_EQ(accel->inits(), 1);  // initialised, not kept

    std::mutex mutex;
    std::vector<uint32_t> order;
    for (const auto& sensor : {ir, color, depth}) {
        sensor->onStart([&](uint32_t type) {
            std::lock_guard lock(mutex);
            order.push_back(type);
        });
    }
    kxtest::LogCapture log;
    pipeline->start(nullptr);
    EXPECT_EQ(order, (std::vector<uint32_t>{KX_SENSOR_IR, KX_SENSOR_COLOR, KX_SENSOR_DEPTH}));
    // This sensor has no default profile, so the first in its list is used, as for depth below.
    EXPECT_EQ(ir->started, ir->getStreamProfileList()[0]);
    EXPECT_EQ(color->started, colorDefault);
    EXPECT_EQ(depth->started, depth->getStreamProfileList()[0]);
    EXPECT_EQ(depth->streamMadeWith(), depth->started);
    EXPECT_EQ(pipeline->getConfig()->getEnabledStreamProfileList().size(), 4u);  // the accelerometer's is skipped
    EXPECT_EQ(pipelineLines(log), std::vector<std::string>{"Pipeline start() start"});

    // A colour frame alone has to come out as a set, although IR and depth are running too.
    ASSERT_TRUE(color->produce(100));
    FrameSet* set = pipeline->waitForFrame(5000);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->findFrame(KX_FRAME_COLOR)->getTimeStamp(), 100u);
    set->release();
    pipeline->stop();
}

TEST_F(PipelineTest, StartsTheMatchingProfileOfTheSensorAndHandsSetsToTheCallback) {
    makePipeline();
    SetCollector sets;
    int userData = 0;
    // Equal in every field to the sensor's second profile, but another object.
    pipeline->start(configOf({video(KX_STREAM_DEPTH, KX_FORMAT_Y16, 640, 480, 15)}), sets.callback(), &userData);
    // Compares pointers: the sensor is started with the profile from its own list, not with the
    // equal object from the config.
    EXPECT_EQ(depth->started, depth->getStreamProfileList()[1]);
    EXPECT_EQ(depth->streamMadeWith(), depth->getStreamProfileList()[1]);
    EXPECT_EQ(ir->starts + color->starts, 0);

    ASSERT_TRUE(depth->produce(7));
    ASSERT_TRUE(sets.waitFor(1));
    EXPECT_EQ(sets.sets()[0]->getDepthFrame()->getTimeStamp(), 7u);
    EXPECT_EQ(sets.userData()[0], &userData);
    EXPECT_EQ(pipeline->waitForFrame(0), nullptr);  // none went to the output queue
    pipeline->stop();
}

// One way for start to fail: the profiles asked for, two switches that spoil the depth side, and
// the exact error text expected. Each case also asks for a valid colour stream, so that something
// is already running when depth fails.
struct FailedStart {
    const char* name;
    std::vector<std::shared_ptr<StreamProfile>> profiles;
    bool withoutDepthSensor;
    bool depthSensorFails;
    const char* message;
};

// GoogleTest uses this to show a failing case by its name instead of dumping its bytes.
void PrintTo(const FailedStart& f, std::ostream* out) { *out << f.name; }

class PipelineFailedStart : public PipelineTest, public testing::WithParamInterface<FailedStart> {};

TEST_P(PipelineFailedStart, StopsTheStreamsItStartedAndRaises) {
    const FailedStart& f = GetParam();
    if (f.withoutDepthSensor) {
        // Only the device loses its depth sensor. The fixture keeps its own, which the destructor
        // still asks about its frames.
        device = std::make_shared<SensorDevice>(std::vector<std::shared_ptr<ISensor>>{ir, color});
    }
    if (f.depthSensorFails) {
        // Has to be scripted before start, and holds for one start only.
        depth->failNextStart("camera is busy");
    }
    makePipeline();
    try {
        pipeline->start(configOf(f.profiles));
        FAIL() << "start did not raise";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), f.message);
    }
    EXPECT_EQ(color->starts, 1);  // colour starts before depth
    EXPECT_EQ(color->stops, 1);
    // Passes in either of two ways: the sensor no longer has a callback and refuses to produce, or
    // the frame goes out but no set arrives within 100 ms.
    EXPECT_FALSE(color->produce(1) && pipeline->waitForFrame(100) != nullptr);

    // The pipeline is stopped and starts again.
    pipeline->start(configOf({video(KX_STREAM_COLOR, KX_FORMAT_YUYV, 640, 480)}));
    ASSERT_TRUE(color->produce(2));
    FrameSet* set = pipeline->waitForFrame(5000);
    ASSERT_NE(set, nullptr);
    // Stamp 2 belongs to the new run; a set stamped 1 would be left over from the failed one.
    EXPECT_EQ(set->findFrame(KX_FRAME_COLOR)->getTimeStamp(), 2u);
    set->release();
}

// The first case asks for depth at 25 frames per second, which matches neither 30 nor 15. The
// second has valid profiles but no depth sensor in the device. In the third everything matches and
// the sensor itself throws, so its message must come through unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, PipelineFailedStart,
                         testing::Values(FailedStart{"NoProfileMatched",
                                                     {video(KX_STREAM_COLOR, KX_FORMAT_YUYV, 640, 480),
                                                      video(KX_STREAM_DEPTH, KX_FORMAT_Y16, 640, 480, 25)},
                                                     false,
                                                     false,
                                                     "No stream profile matched!"},
                                         FailedStart{"NoSensorOfTheType",
                                                     {video(KX_STREAM_COLOR, KX_FORMAT_YUYV, 640, 480),
                                                      video(KX_STREAM_DEPTH, KX_FORMAT_Y16, 640, 480)},
                                                     true,
                                                     false,
                                                     "No stream profile available!"},
                                         FailedStart{"SensorRefusesToStart",
                                                     {video(KX_STREAM_COLOR, KX_FORMAT_YUYV, 640, 480),
                                                      video(KX_STREAM_DEPTH, KX_FORMAT_Y16, 640, 480)},
                                                     false,
                                                     true,
                                                     "camera is busy"}),
                         [](const testing::TestParamInfo<FailedStart>& info) { return std::string(info.param.name); });

TEST_F(PipelineTest, ASingleStreamTurnsFrameSyncOff) {
    makePipeline();
    pipeline->enableFrameSync();
    EXPECT_TRUE(pipeline->isFrameSyncEnabled());
    kxtest::LogCapture log;
    pipeline->start(configOf({video(KX_STREAM_DEPTH, KX_FORMAT_Y16, 640, 480)}));
    EXPECT_FALSE(pipeline->isFrameSyncEnabled());
    EXPECT_EQ(log.find("single stream not support sync", google::GLOG_INFO).size(), 1u);
    pipeline->stop();

    // Switched on again because the start with a single stream cleared it; the start with two
    // streams must then leave it on.
    pipeline->enableFrameSync();
    pipeline->start(
        configOf({video(KX_STREAM_DEPTH, KX_FORMAT_Y16, 640, 480), video(KX_STREAM_IR, KX_FORMAT_Y16, 640, 480)}));
    EXPECT_TRUE(pipeline->isFrameSyncEnabled());
    pipeline->stop();
}

class PipelineFrameSync : public testing::TestWithParam<int32_t> {};

// The parameter is given to the device as its product id. The switch is tried on a pipeline that
// was never started, so a refusal comes from enableFrameSync itself and not from start.
TEST_P(PipelineFrameSync, IsRefusedOnlyOnTheTwoQuiloPlusModels) {
    const bool refused = GetParam() == 0x0636 || GetParam() == 0x0637;
    auto depth = std::make_shared<FakeVideoSensor>(KX_SENSOR_DEPTH,
                                                   std::vector{video(KX_STREAM_DEPTH, KX_FORMAT_Y16, 640, 480)});
    Pipeline pipeline(std::make_shared<SensorDevice>(std::vector<std::shared_ptr<ISensor>>{depth}, GetParam()));
    kxtest::LogCapture log;
    pipeline.enableFrameSync();
    EXPECT_EQ(pipeline.isFrameSyncEnabled(), !refused);
    EXPECT_EQ(log.find("Quilo + device or Quilo + s device does not support frame sync !", google::GLOG_WARNING).size(),
              refused ? 1u : 0u);
    // Run for refused models as well, where switching off must leave the state at off.
    pipeline.disableFrameSync();
    EXPECT_FALSE(pipeline.isFrameSyncEnabled());
}

// The first two ids must be refused with one warning; the other two must accept the switch without
// any.
INSTANTIATE_TEST_SUITE_P(ProductIds, PipelineFrameSync, testing::Values(0x0636, 0x0637, 0x0632, 0x0660));

TEST_F(PipelineTest, StopTwiceLogsOnlyItsFirstLineTheSecondTime) {
    makePipeline();
    pipeline->start(configOf({video(KX_STREAM_DEPTH, KX_FORMAT_Y16, 640, 480)}));
    {
        // The inner scope ends this capture before the next begins, so each stop is judged by its
        // own lines.
        kxtest::LogCapture log;
        pipeline->stop();
        EXPECT_EQ(pipelineLines(log), (std::vector<std::string>{"Pipeline stop start", "Pipeline stop done"}));
    }
    kxtest::LogCapture log;
    pipeline->stop();
    // The second stop logs its opening line and returns before the closing one, as there is
    // nothing left to stop. The sensor's count stays at 1.
    EXPECT_EQ(pipelineLines(log), std::vector<std::string>{"Pipeline stop start"});
    EXPECT_EQ(depth->stops, 1);
}

TEST_F(PipelineTest, StartOnAStartedPipelineStopsItFirst) {
    makePipeline();
    pipeline->start(configOf({video(KX_STREAM_DEPTH, KX_FORMAT_Y16, 640, 480)}));
    pipeline->start(configOf({video(KX_STREAM_IR, KX_FORMAT_Y16, 640, 480)}));
    EXPECT_EQ(depth->stops, 1);
    // The comma produces the frame first and then waits. If produce fails, the wait returns null
    // and the assertion below reports it.
    FrameSet* set = (ir->produce(3), pipeline->waitForFrame(5000));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->findFrame(KX_FRAME_IR)->getTimeStamp(), 3u);
    // The pipeline is left running, so the fixture's destructor also covers deletion without a
    // stop.
    set->release();
}

TEST_F(PipelineTest, StopStopsTheStreamsThatWereStartedWhateverTheConfigSaysNow) {
    makePipeline();
    const auto config = configOf({video(KX_STREAM_DEPTH, KX_FORMAT_Y16, 640, 480)});
    pipeline->start(config);
    // The test still shares this config with the pipeline and changes it during the run: by now it
    // names IR only. A stop that went by the config would leave depth running and stop a sensor
    // that was never started.
    config->disableStream(KX_STREAM_DEPTH);
    config->enableStream(video(KX_STREAM_IR, KX_FORMAT_Y16, 640, 480));
    pipeline->stop();
    EXPECT_EQ(depth->stops, 1);
    EXPECT_EQ(ir->stops, 0);
}

TEST_F(PipelineTest, WaitForFrameTimesOutWithItsLine) {
    makePipeline();
    pipeline->start(configOf({video(KX_STREAM_DEPTH, KX_FORMAT_Y16, 640, 480)}));
    // A timeout of 0 returns at once and still logs its line. Each pass has a fresh capture, so
    // one match means one line for that timeout.
    for (const uint32_t timeout : {0u, 20u}) {
        kxtest::LogCapture log;
        EXPECT_EQ(pipeline->waitForFrame(timeout), nullptr);
        EXPECT_EQ(log.find("waitForFrame timeout= " + std::to_string(timeout), google::GLOG_ERROR).size(), 1u);
    }
    FrameSet* set = depthSet(5);
    ASSERT_NE(set, nullptr);
    set->release();
    pipeline->stop();
    // After stop, a wait still ends normally, with null.
    EXPECT_EQ(pipeline->waitForFrame(0), nullptr);
}

TEST_F(PipelineTest, SetsHeldByTheApplicationOutliveThePipelineAndItsDevice) {
    makePipeline();
    pipeline->start(configOf({video(KX_STREAM_DEPTH, KX_FORMAT_Y16, 640, 480)}));
    std::vector<FrameSet*> held;
    // All three sets are held at the same time, so none of their frames can be reused before the
    // checks below.
    for (uint64_t t = 1; t <= 3; ++t) {
        held.push_back(depthSet(t));
        ASSERT_NE(held.back(), nullptr);
    }
    pipeline.reset();
    device.reset();
    const std::weak_ptr<FakeVideoSensor> sensor = depth;
    // Replacing the member drops the test's last reference to the old sensor. It gets a new sensor
    // rather than null because the fixture's destructor still calls it.
    depth = std::make_shared<FakeVideoSensor>(KX_SENSOR_DEPTH, std::vector<std::shared_ptr<StreamProfile>>{});
    // The sensor is gone while three sets are held, so the sets must not depend on it for their
    // memory.
    EXPECT_TRUE(sensor.expired());
    for (uint64_t t = 1; t <= 3; ++t) {
        Frame* member = held[t - 1]->getDepthFrame();
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(member->getTimeStamp(), t);
        // Writes to the last byte of the buffer, which shows that the whole of it is still
        // allocated after the sensor is gone.
        member->getData()[member->getDataSize() - 1] = 1;
        // Released last, because the depth frame was borrowed from the set and must not be used
        // afterwards.
        held[t - 1]->release();
    }
}

TEST_F(PipelineTest, DeletingThePipelineRemovesOnlyItsOwnStateCallback) {
    // Registered before the pipeline exists, so the two ids counted below are this one and the
    // pipeline's own.
    const uint32_t application = device->setDeviceStateChangedCallback([](DEVICE_STATE) {});
    makePipeline();
    EXPECT_EQ(device->stateCallbackIds().size(), 2u);
    pipeline.reset();
    EXPECT_EQ(device->stateCallbackIds(), std::vector<uint32_t>{application});
}

TEST_F(PipelineTest, ADeviceWithoutSensorsIsRefused) {
    try {
        // The refusal comes from the constructor, so no half-made pipeline is left to clean up.
        Pipeline refused(std::make_shared<SensorDevice>(std::vector<std::shared_ptr<ISensor>>{}));
        FAIL() << "made a pipeline";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "This device has no valid sensor!");
    }
}

TEST_F(PipelineTest, ProfileListsAreTheSensorsOfEachVideoType) {
    device = std::make_shared<SensorDevice>(std::vector<std::shared_ptr<ISensor>>{color, depth, accel});
    makePipeline();
    EXPECT_EQ(pipeline->getStreamProfileList(KX_SENSOR_COLOR), color->getStreamProfileList());
    EXPECT_EQ(pipeline->getStreamProfileList(KX_SENSOR_DEPTH), depth->getStreamProfileList());
    EXPECT_TRUE(pipeline->getStreamProfileList(KX_SENSOR_IR).empty());  // no such sensor
    // The device does have this sensor, but the pipeline gives lists for the video types only.
    EXPECT_TRUE(pipeline->getStreamProfileList(KX_SENSOR_ACCEL).empty());
    EXPECT_TRUE(pipeline->getStreamProfileList(0).empty());
}

// Holds the pipeline's callback still so that frames pile up behind it. Frame 0 sits in the
// callback, frames 1 to 10 fill the queue and frame 11 finds it full. Eleven sets arrive in the
// end and the last is stamped 10, so the newest frame was dropped and not the oldest.
TEST_F(PipelineTest, AFullInputQueueDropsTheNewFrame) {
    makePipeline();
    std::mutex mutex;
    std::condition_variable changed;
    bool inCallback = false;
    bool go = false;
    SetCollector sets;
    const FrameSetCallback collect = sets.callback();
    pipeline->start(
        configOf({video(KX_STREAM_DEPTH, KX_FORMAT_Y16, 640, 480)}),
        [&](void* userData, FrameSet* set) {
            std::unique_lock lock(mutex);
            inCallback = true;
            changed.notify_all();
            // The wait gives up the mutex, which lets the test see inCallback and later set go.
            // Since go stays true, later sets pass without stopping here.
            changed.wait(lock, [&] { return go; });
            collect(userData, set);
        },
        nullptr);
    kxtest::LogCapture log;
    ASSERT_TRUE(depth->produce(0));
    {
        std::unique_lock lock(mutex);
        // Frame 0 must have left the queue before more are produced. If it were still there, it
        // would take one of the ten places and a frame other than 11 would be dropped.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return inCallback; }));
    }
    for (uint64_t t = 1; t <= 11; ++t) {
        ASSERT_TRUE(depth->produce(t));
    }
    // The drop has to happen before the callback is let go; otherwise the queue could drain and
    // make room for frame 11.
    EXPECT_TRUE(eventually([&] { return log.contains("Drop frame by  HandleDepthFrame"); }));
    {
        std::lock_guard lock(mutex);
        go = true;
    }
    changed.notify_all();
    ASSERT_TRUE(sets.waitFor(11));  // the first and the ten that waited
    EXPECT_EQ(sets.sets().back()->getDepthFrame()->getTimeStamp(), 10u);
    pipeline->stop();
}

// What the callback does to the pipeline that is calling it.
enum class FromCallback { Stop, Restart, Delete };

class PipelineLetGoInItsCallback : public PipelineTest, public testing::WithParamInterface<FromCallback> {};

// Checks that the pipeline can be stopped, restarted or deleted by the very thread that runs its
// callback. A call that waited for that thread to end would never return, done would stay false
// and the five-second wait below would run out.
TEST_P(PipelineLetGoInItsCallback, ReturnsWithoutJoiningItself) {
    makePipeline();
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::shared_ptr<Pipeline> held = pipeline;
    const std::weak_ptr<Pipeline> weak = pipeline;
    // Leaves held as the test's only strong reference, so that resetting it inside the callback
    // really lets the pipeline go.
    pipeline.reset();
    const auto config =
        configOf({video(KX_STREAM_DEPTH, KX_FORMAT_Y16, 640, 480), video(KX_STREAM_IR, KX_FORMAT_Y16, 640, 480)});
    held->start(
        config,
        [&](void*, FrameSet* set) {
            set->release();
            std::lock_guard lock(mutex);
            // Only the first set triggers the action. Later ones are released and ignored, which
            // matters after Delete, when held is null.
            if (done) {
                return;
            }
            switch (GetParam()) {
            case FromCallback::Stop: held->stop(); break;
            // Started without a callback, so the new run must not come back into this function.
            case FromCallback::Restart: held->start(config); break;
            // The lines after the switch still use the captures, so the callback object has to
            // outlive this reset until the call returns.
            case FromCallback::Delete: held.reset(); break;
            }
            done = true;
            changed.notify_all();
        },
        nullptr);
    ASSERT_TRUE(depth->produce(1));
    ASSERT_TRUE(ir->produce(1));
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return done; }));
    }
    if (GetParam() == FromCallback::Restart) {
        FrameSet* set = (depth->produce(2), ir->produce(2), held->waitForFrame(5000));
        ASSERT_NE(set, nullptr);  // the new run's sets go to the output queue
        set->release();
    }
    if (GetParam() == FromCallback::Delete) {
        // Polled, because a pipeline thread may still hold a reference for a moment after done is
        // set.
        EXPECT_TRUE(eventually([&] { return weak.expired(); }));
    } else {
        held.reset();
    }
    // The fixture's destructor checks the pools once, without waiting. Polling here first leaves
    // time for work that goes on after the callback has returned.
    EXPECT_TRUE(eventually([&] { return allFramesBack(); }));
}

INSTANTIATE_TEST_SUITE_P(Calls, PipelineLetGoInItsCallback,
                         testing::Values(FromCallback::Stop, FromCallback::Restart, FromCallback::Delete),
                         [](const testing::TestParamInfo<FromCallback>& info) {
                             return std::string(info.param == FromCallback::Stop      ? "Stop"
                                                : info.param == FromCallback::Restart ? "Restart"
                                                                                      : "Delete");
                         });

}  // namespace
}  // namespace libkxsensor
