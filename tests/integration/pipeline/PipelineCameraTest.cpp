// The pipeline over the device classes of emulated cameras of each family: the default start,
// frame sync, configured starts with and without a callback, a profile the camera lacks, and sets
// that outlive the pipeline and its device.
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CameraFamilies.hpp"
#include "kxemu/FramePatterns.hpp"
#include "kxtest/LogCapture.hpp"

namespace libkxsensor {
namespace {

using kxtest::CameraFamily;
using kxtest::EmulatedPlatform;

// Runs one set of pipeline tests against each camera family. The fixture builds a platform from
// the family's description, opens the device over it and puts a pipeline on that device; the tests
// then start it, take frame sets and stop it. A set obtained from waitForFrame or a callback
// belongs to the test, which has to release it. Teardown goes the other way round, pipeline first
// and platform last, and one test does the first two steps itself while it still holds sets.
constexpr uint32_t kSetWaitMs = 5000;

class PipelineOnCamera : public testing::TestWithParam<CameraFamily> {
protected:
    // The device is opened from the platform initialized just before it, so the platform member
    // has to stay declared ahead of the device.
    PipelineOnCamera()
        : platform(std::make_shared<EmulatedPlatform>(GetParam().camera)), device(GetParam().open(platform)) {
        pipeline = std::make_shared<Pipeline>(device);
    }
    // A test may already have reset either pointer; resetting an empty one does nothing.
    ~PipelineOnCamera() override {
        pipeline.reset();
        device.reset();  // before the platform, whose camera waits for its UVC devices to go
    }

    // Index 0 is the 30 fps profile and index 1 the 60 fps one, after the order of the small media
    // types. An index past the list throws from at() and fails the test.
    std::shared_ptr<StreamProfile> profile(uint32_t type, size_t index) {
        return pipeline->getStreamProfileList(type).at(index);
    }
    std::shared_ptr<Config> configOf(std::vector<std::shared_ptr<StreamProfile>> profiles) {
        auto config = std::make_shared<Config>();
        for (auto& p : profiles) {
            config->enableStream(std::move(p));
        }
        return config;
    }

    std::shared_ptr<EmulatedPlatform> platform;
    std::shared_ptr<IDevice> device;
    std::shared_ptr<Pipeline> pipeline;
};

TEST_P(PipelineOnCamera, TheDefaultStartMakesSetsOfEveryStream) {
    pipeline->start(nullptr);
    // Three profiles stand for colour, depth and IR, the streams the next check looks for in one
    // set.
    EXPECT_EQ(pipeline->getConfig()->getEnabledStreamProfileList().size(), 3u);
    EXPECT_TRUE(kxtest::setWithEveryStream(*pipeline));
    pipeline->stop();
}

TEST_P(PipelineOnCamera, FrameSyncPairsColourAndDepthWithinHalfAPeriodOrIsRefused) {
    const bool refused = GetParam().frameSyncRefused;
    // Capturing starts before the sync request, because a refusal is logged during that call.
    kxtest::LogCapture log;
    pipeline->enableFrameSync();
    EXPECT_EQ(pipeline->isFrameSyncEnabled(), !refused);
    EXPECT_EQ(log.find("Quilo + device or Quilo + s device does not support frame sync !", google::GLOG_WARNING).size(),
              refused ? 1u : 0u);
    pipeline->start(nullptr);
    int paired = 0;
    // A family that refuses sync skips the loop and only has to start and stop.
    for (int i = 0; i < 10 && !refused; ++i) {
        FrameSet* set = pipeline->waitForFrame(kSetWaitMs);
        ASSERT_NE(set, nullptr);
        const Frame* color = set->findFrame(KX_FRAME_COLOR);
        const Frame* depth = set->getDepthFrame();
        ASSERT_NE(color, nullptr);  // with sync on every set has colour
        if (depth != nullptr) {
            // Half a period at 30 fps is about 16.7 ms, hence 16 in whole milliseconds. The casts
            // keep the difference signed: depth at 100 and colour at 110 give -10 and then 10,
            // where unsigned subtraction would wrap to a huge value.
            EXPECT_LE(std::abs(int64_t(depth->getTimeStamp()) - int64_t(color->getTimeStamp())), 16);
            ++paired;
        }
        set->release();
    }
    // At 30 fps a depth frame lies within half a period of every colour frame.
    EXPECT_TRUE(refused || paired > 0);
    pipeline->stop();
}

TEST_P(PipelineOnCamera, ASingleStreamTurnsFrameSyncOff) {
    pipeline->enableFrameSync();
    // The capture begins after the sync request, so it holds what start logs. The message is
    // expected on every family, even the one whose request was refused.
    kxtest::LogCapture log;
    pipeline->start(configOf({profile(KX_SENSOR_DEPTH, 0)}));
    EXPECT_FALSE(pipeline->isFrameSyncEnabled());
    EXPECT_EQ(log.find("single stream not support sync", google::GLOG_INFO).size(), 1u);
    FrameSet* set = pipeline->waitForFrame(kSetWaitMs);
    ASSERT_NE(set, nullptr);
    EXPECT_NE(set->getDepthFrame(), nullptr);
    set->release();
    pipeline->stop();
}

TEST_P(PipelineOnCamera, StopsAndStartsAgainWithAConfigAndACallback) {
    const auto config = configOf({profile(KX_SENSOR_DEPTH, 1), profile(KX_SENSOR_COLOR, 1)});  // 60 fps
    pipeline->start(config);
    FrameSet* set = pipeline->waitForFrame(kSetWaitMs);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->findFrame(KX_FRAME_COLOR)->getFps(), 60u);
    set->release();
    pipeline->stop();
    {
        kxtest::LogCapture log;
        // A second stop on a stopped pipeline logs its beginning but returns before the closing
        // message.
        pipeline->stop();
        EXPECT_TRUE(log.contains("Pipeline stop start"));
        EXPECT_FALSE(log.contains("Pipeline stop done"));
        // With nothing streaming, the wait runs out after its 10 ms, returns null and logs one
        // error.
        EXPECT_EQ(pipeline->waitForFrame(10), nullptr);
        EXPECT_EQ(log.find("waitForFrame timeout= 10", google::GLOG_ERROR).size(), 1u);
    }

    std::mutex mutex;
    std::condition_variable arrived;
    int sets = 0;
    pipeline->start(
        config,
        [&](void*, FrameSet* delivered) {
            // The callback owns the delivered set, so it releases it here; the test only counts.
            delivered->release();
            // The count changes under the mutex the waiter holds while testing its predicate, so a
            // notification cannot slip in between the test and the sleep.
            std::lock_guard lock(mutex);
            ++sets;
            arrived.notify_all();
        },
        nullptr);
    {
        std::unique_lock lock(mutex);
        // A timeout is a non-fatal failure, so the stop below still runs before the locals the
        // callback refers to go out of scope.
        EXPECT_TRUE(arrived.wait_for(lock, std::chrono::seconds(5), [&] { return sets >= 3; }));
    }
    pipeline->stop();
}

TEST_P(PipelineOnCamera, AProfileTheCameraLacksStopsWhatTheStartStarted) {
    // The colour profile exists, but the depth one asks for 25 fps while the camera offers 30 and
    // 60. The start therefore fails with one stream valid, which is the case where something may
    // need undoing.
    const auto config = configOf({profile(KX_SENSOR_COLOR, 0),
                                  std::make_shared<VideoStreamProfile>(KX_STREAM_DEPTH, KX_FORMAT_Y16, 64, 40, 25)});
    try {
        pipeline->start(config);
        // FAIL returns from the test and throws nothing, so the handler below does not swallow it.
        FAIL() << "started";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "No stream profile matched!");
    }
    const auto& devices = GetParam().camera.devices;
    for (size_t d = 0; d < devices.size(); ++d) {
        for (const auto& function : devices[d].uvc) {
            // Interface numbers are looked up per USB device, so the device index goes along.
            // Every function must be idle, colour included.
            EXPECT_EQ(platform->function(function.mi, d)->liveStreams(), 0u);
        }
    }
}

TEST_P(PipelineOnCamera, SetsTheApplicationHoldsOutliveThePipelineAndTheDevice) {
    pipeline->start(nullptr);
    std::vector<FrameSet*> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(pipeline->waitForFrame(kSetWaitMs));
        ASSERT_NE(held.back(), nullptr);
    }
    // Both owners go while the sets are still held; everything read below has to live in the sets
    // themselves.
    pipeline.reset();
    device.reset();
    const kxemu::MediaType yuy2 = kxtest::smallMediaTypes(kxemu::UvcRole::Color)[0];
    for (FrameSet* set : held) {
        const Frame* color = set->findFrame(KX_FRAME_COLOR);
        ASSERT_NE(color, nullptr);
        uint32_t number = 0;  // the camera's number of the frame: the second word of its metadata
        // Eight bytes are needed because the number is read from bytes 4 to 7.
        ASSERT_GE(color->getMetadataSize(), 8u);
        std::memcpy(&number, color->getMetadata() + 4, 4);
        // The picture depends on the frame number, so a buffer reused for a later frame would not
        // match.
        EXPECT_EQ(std::vector<uint8_t>(color->getData(), color->getData() + color->getDataSize()),
                  kxemu::renderFrame(yuy2, kxemu::UvcRole::Color, number));
        set->release();
    }
}

INSTANTIATE_TEST_SUITE_P(Families, PipelineOnCamera, testing::ValuesIn(kxtest::cameraFamilies()), kxtest::familyName);

}  // namespace
}  // namespace libkxsensor
