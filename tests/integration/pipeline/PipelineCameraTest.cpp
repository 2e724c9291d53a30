// The pipeline over the real UVC sensors of emulated cameras of both Quilo layouts (one USB
// device, or a main and a colour part): sets from the cameras' frames, stopping and starting
// again, a profile the camera lacks, and the camera unplugged while the pipeline streams.
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kxemu/CameraDescription.hpp"
#include "kxemu/FramePatterns.hpp"
#include "kxtest/CameraSensors.hpp"
#include "kxtest/EmulatedUvcCamera.hpp"
#include "kxtest/LogCapture.hpp"
#include "pipeline/Pipeline.hpp"

namespace libkxsensor {
namespace {

using kxtest::EmulatedUvcCamera;

constexpr uint32_t kSetWaitMs = 5000;

// Small frames at 30 fps, then at 60.
std::vector<kxemu::MediaType> smallTypes(const char* code) {
    std::vector<kxemu::MediaType> types;
    for (const uint32_t fps : {30u, 60u}) {
        types.push_back(
            kxemu::MediaType{.fourcc = kxemu::fourccCode(code), .width = 64, .height = 40, .fpsNumerator = fps});
    }
    return types;
}

struct Layout {
    const char* name;
    kxemu::CameraDescription (*camera)();
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

template <kxemu::CameraDescription (*make)()>
kxemu::CameraDescription withSmallTypes() {
    kxemu::CameraDescription camera = make();
    for (kxemu::UsbDeviceDescription& device : camera.devices) {
        for (kxemu::UvcFunction& function : device.uvc) {
            function.mediaTypes = smallTypes(function.role == kxemu::UvcRole::Color ? "YUY2" : "Y16");
        }
    }
    return camera;
}

kxemu::CameraDescription quilo() { return kxemu::quiloCamera({1, {3}}); }
kxemu::CameraDescription quilo2() { return kxemu::quilo2Camera({1, {3}}); }

class PipelineOnCamera : public testing::TestWithParam<Layout> {
protected:
    PipelineOnCamera() : camera(GetParam().camera()), device(kxtest::cameraSensors(camera)) {}
    ~PipelineOnCamera() override {
        pipeline.reset();
        device.reset();  // before the camera, which waits for its UVC devices to go
    }

    // Waits for sets until one holds the three kinds of frame.
    bool setWithEveryStream() {
        for (int i = 0; i < 30; ++i) {
            FrameSet* set = pipeline->waitForFrame(kSetWaitMs);
            if (set == nullptr) {
                return false;
            }
            const bool every =
                set->findFrame(KX_FRAME_COLOR) && set->findFrame(KX_FRAME_DEPTH) && set->findFrame(KX_FRAME_IR);
            set->release();
            if (every) {
                return true;
            }
        }
        return false;
    }
    std::shared_ptr<StreamProfile> profile(uint32_t type, size_t index) {
        return pipeline->getStreamProfileList(type).at(index);
    }

    EmulatedUvcCamera camera;
    std::shared_ptr<kxtest::SensorDevice> device;
    std::shared_ptr<Pipeline> pipeline;
};

TEST_P(PipelineOnCamera, TheDefaultStartMakesSetsOfEveryStream) {
    pipeline = std::make_shared<Pipeline>(device);
    pipeline->start(nullptr);
    EXPECT_TRUE(setWithEveryStream());
    pipeline->stop();
}

TEST_P(PipelineOnCamera, SyncedSetsPairColourAndDepthWithinHalfAPeriod) {
    pipeline = std::make_shared<Pipeline>(device);
    pipeline->enableFrameSync();
    const bool refused = device->getDeviceInfo()->pid == 0x0636;
    EXPECT_EQ(pipeline->isFrameSyncEnabled(), !refused);
    pipeline->start(nullptr);
    int paired = 0;
    for (int i = 0; i < 10; ++i) {
        FrameSet* set = pipeline->waitForFrame(kSetWaitMs);
        ASSERT_NE(set, nullptr);
        const Frame* color = set->findFrame(KX_FRAME_COLOR);
        const Frame* depth = set->findFrame(KX_FRAME_DEPTH);
        if (!refused) {
            ASSERT_NE(color, nullptr);  // with sync on every set has colour
        }
        if (!refused && depth != nullptr) {
            EXPECT_LE(std::abs(int64_t(depth->getTimeStamp()) - int64_t(color->getTimeStamp())), 16);
            ++paired;
        }
        set->release();
    }
    // At 30 fps a depth frame lies within half a period of every colour frame.
    EXPECT_TRUE(refused || paired > 0);
    pipeline->stop();
}

TEST_P(PipelineOnCamera, StopsStartsAgainWithAConfigAndACallback) {
    pipeline = std::make_shared<Pipeline>(device);
    auto config = std::make_shared<Config>();
    config->enableStream(profile(KX_SENSOR_DEPTH, 1));  // 60 fps
    config->enableStream(profile(KX_SENSOR_COLOR, 1));
    pipeline->start(config);
    FrameSet* set = pipeline->waitForFrame(kSetWaitMs);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->findFrame(KX_FRAME_COLOR)->getFps(), 60u);
    set->release();
    pipeline->stop();
    {
        kxtest::LogCapture log;
        pipeline->stop();
        EXPECT_FALSE(log.contains("Pipeline stop done"));
        EXPECT_EQ(pipeline->waitForFrame(10), nullptr);
    }

    std::mutex mutex;
    std::condition_variable arrived;
    int sets = 0;
    pipeline->start(
        config,
        [&](void*, FrameSet* delivered) {
            delivered->release();
            std::lock_guard lock(mutex);
            ++sets;
            arrived.notify_all();
        },
        nullptr);
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(arrived.wait_for(lock, std::chrono::seconds(5), [&] { return sets >= 3; }));
    }
    pipeline->stop();
}

TEST_P(PipelineOnCamera, AProfileTheCameraLacksStopsWhatTheStartStarted) {
    pipeline = std::make_shared<Pipeline>(device);
    auto config = std::make_shared<Config>();
    config->enableStream(profile(KX_SENSOR_COLOR, 0));
    config->enableStream(std::make_shared<VideoStreamProfile>(KX_STREAM_DEPTH, KX_FORMAT_Y16, 64, 40, 25));
    try {
        pipeline->start(config);
        FAIL() << "started";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "No stream profile matched!");
    }
    const auto& devices = camera.description().devices;
    for (size_t d = 0; d < devices.size(); ++d) {
        for (const auto& function : devices[d].uvc) {
            EXPECT_EQ(camera.function(function.mi, d)->liveStreams(), 0u);
        }
    }
}

TEST_P(PipelineOnCamera, SetsTheApplicationHoldsOutliveThePipeline) {
    pipeline = std::make_shared<Pipeline>(device);
    pipeline->start(nullptr);
    std::vector<FrameSet*> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(pipeline->waitForFrame(kSetWaitMs));
        ASSERT_NE(held.back(), nullptr);
    }
    pipeline.reset();
    device.reset();
    for (FrameSet* set : held) {
        const Frame* color = set->findFrame(KX_FRAME_COLOR);
        ASSERT_NE(color, nullptr);
        uint32_t number = 0;  // the camera's number of the frame: the second word of its metadata
        ASSERT_GE(color->getMetadataSize(), 8u);
        std::memcpy(&number, color->getMetadata() + 4, 4);
        const std::vector<uint8_t> sent = kxemu::renderFrame(smallTypes("YUY2")[0], kxemu::UvcRole::Color, number);
        EXPECT_EQ(std::vector<uint8_t>(color->getData(), color->getData() + color->getDataSize()), sent);
        set->release();
    }
}

TEST_P(PipelineOnCamera, UnpluggedWhileStreamingItStopsAndTheCameraStreamsAgainOncePluggedBack) {
    pipeline = std::make_shared<Pipeline>(device);
    pipeline->start(nullptr);
    FrameSet* set = pipeline->waitForFrame(kSetWaitMs);
    ASSERT_NE(set, nullptr);
    camera.detach();
    {
        kxtest::LogCapture log;
        pipeline->stop();
        EXPECT_FALSE(log.find("UvcSensor::stop error: Camera is no longer connected!", google::GLOG_ERROR).empty());
    }
    pipeline.reset();
    device.reset();
    set->release();

    camera.attach();
    device = kxtest::cameraSensors(camera);
    pipeline = std::make_shared<Pipeline>(device);
    pipeline->start(nullptr);
    EXPECT_TRUE(setWithEveryStream());
    pipeline->stop();
}

INSTANTIATE_TEST_SUITE_P(Layouts, PipelineOnCamera,
                         testing::Values(Layout{"Quilo", withSmallTypes<quilo>},
                                         Layout{"Quilo2", withSmallTypes<quilo2>}),
                         [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace libkxsensor
