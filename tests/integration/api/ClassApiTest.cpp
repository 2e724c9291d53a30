// The class interface through the shared library over an emulated camera: pipelines, sensors,
// filters, device lists and the lifetimes of contexts, devices, pipelines and frames.
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include <glog/logging.h>
#include <gtest/gtest.h>
#include <kavrix/KavrixSDK.hpp>

#include "FlatApiBed.hpp"
#include "kxtest/Eventually.hpp"
#include "kxtest/LogCapture.hpp"

namespace kxtest {
namespace {

constexpr uint32_t kSetWaitMs = 5000;

// A Quilo2 camera whose UVC functions stream 64 x 40 frames, so that sanitizer runs keep up.
kxemu::CameraDescription smallQuilo2() {
    kxemu::CameraDescription camera = kxemu::quilo2Camera({1, {3}}, "QII0001");
    for (kxemu::UsbDeviceDescription& device : camera.devices) {
        for (kxemu::UvcFunction& function : device.uvc) {
            const uint32_t code = kxemu::fourccCode(function.role == kxemu::UvcRole::Color ? "YUY2" : "Y16");
            function.mediaTypes = {kxemu::MediaType{.fourcc = code, .width = 64, .height = 40, .fpsNumerator = 30}};
        }
    }
    return camera;
}

class ClassApi : public FlatApiBed {
protected:
    void SetUp() override {
        FlatApiBed::SetUp();
        if (IsSkipped()) {
            return;
        }
        attach(smallQuilo2());
    }

    // The first frame set within the wait that holds a frame of every video stream.
    static std::shared_ptr<kx::FrameSet> fullSet(kx::Pipeline& pipeline) {
        for (int i = 0; i < 30; ++i) {
            std::shared_ptr<kx::FrameSet> set = pipeline.waitForFrames(kSetWaitMs);
            if (!set) {
                return nullptr;
            }
            if (set->depthFrame() && set->colorFrame() && set->irFrame()) {
                return set;
            }
        }
        return nullptr;
    }
};

TEST_F(ClassApi, ADeviceOpenTwiceIsAnErrorOfTheListAndAnIndexPastTheEndNoDevice) {
    kx::Context context;
    std::shared_ptr<kx::DeviceList> list = context.queryDeviceList();
    ASSERT_EQ(list->deviceCount(), 1u);
    EXPECT_EQ(list->getDevice(1), nullptr);
    std::shared_ptr<kx::Device> device = list->getDevice(0);
    ASSERT_NE(device, nullptr);
    try {
        list->getDevice(0);
        FAIL() << "opened twice";
    } catch (const kx::Error& error) {
        EXPECT_STREQ(error.getFunction(), "kx::DeviceList::getDevice");
        EXPECT_EQ(error.getArgs(), "index:0");
        EXPECT_EQ(error.getMessage(), "Trying to create a device that you've already created!");
        EXPECT_EQ(error.getExceptionType(), static_cast<uint32_t>(KX_EXCEPTION_TYPE_INVALID_VALUE));
    }
    // Closed with its last holder, it opens again.
    device.reset();
    EXPECT_NE(list->getDevice(0), nullptr);
}

TEST_F(ClassApi, APipelineDeliversTypedFrameSetsToItsCallbackAndStopsWithItsEnd) {
    LogCapture log;
    std::shared_ptr<kx::Context> context = std::make_shared<kx::Context>();
    std::mutex mutex;
    std::vector<std::shared_ptr<kx::FrameSet>> sets;
    {
        kx::Pipeline pipeline;
        pipeline.start(nullptr, [&](std::shared_ptr<kx::FrameSet> set) {
            std::lock_guard lock(mutex);
            if (sets.size() < 3) {
                sets.push_back(set);
            }
        });
        EXPECT_TRUE(eventually([&] {
            std::lock_guard lock(mutex);
            return sets.size() == 3;
        }));
        EXPECT_NE(pipeline.getConfig(), nullptr);
    }
    // The pipeline is gone with its streams; the sets it handed out stay valid.
    EXPECT_TRUE(log.contains("Pipeline stop done"));
    std::lock_guard lock(mutex);
    for (const std::shared_ptr<kx::FrameSet>& set : sets) {
        EXPECT_EQ(set->type(), KX_FRAME_SET);
        EXPECT_EQ(set->frameCount(), 5u);
    }
}

TEST_F(ClassApi, DeviceChangesArriveAsListsTheApplicationMayKeep) {
    kx::Context context;
    std::mutex mutex;
    std::vector<std::shared_ptr<kx::DeviceList>> removedLists;
    std::vector<std::shared_ptr<kx::DeviceList>> addedLists;
    context.setDeviceChangedCallback(
        [&](std::shared_ptr<kx::DeviceList> removed, std::shared_ptr<kx::DeviceList> added) {
            std::lock_guard lock(mutex);
            removedLists.push_back(removed);
            addedLists.push_back(added);
        });
    kxemu::AttachedCamera& quilo = attach(kxemu::quiloCamera({1, {5}}, "QL0005"));
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(mutex);
        return addedLists.size() == 1;
    }));
    detach(quilo);
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(mutex);
        return removedLists.size() == 2;
    }));
    context.setDeviceChangedCallback(nullptr);
    std::lock_guard lock(mutex);
    ASSERT_EQ(addedLists[0]->deviceCount(), 1u);
    EXPECT_EQ(addedLists[0]->pid(0), 0x0636);
    EXPECT_EQ(removedLists[0]->deviceCount(), 0u);
    ASSERT_EQ(removedLists[1]->deviceCount(), 1u);
    EXPECT_STREQ(removedLists[1]->uid(0), addedLists[0]->uid(0));
    EXPECT_EQ(addedLists[1]->deviceCount(), 0u);
}

TEST_F(ClassApi, WaitingWithoutAStartedPipelineTimesOutWithAWarningAndNoError) {
    LogCapture log;
    kx::Pipeline pipeline;
    EXPECT_EQ(pipeline.getConfig(), nullptr);
    EXPECT_EQ(pipeline.waitForFrames(10), nullptr);
    EXPECT_EQ(log.find("frameSet is nullptr", google::GLOG_WARNING).size(), 1u);
}

TEST_F(ClassApi, AConfigOfOneProfileStartsThatStreamOnly) {
    kx::Pipeline pipeline;
    std::shared_ptr<kx::StreamProfileList> depthProfiles = pipeline.getStreamProfileList(KX_SENSOR_DEPTH);
    ASSERT_GT(depthProfiles->count(), 0u);
    EXPECT_EQ(pipeline.getStreamProfileList(KX_SENSOR_GYRO)->count(), 0u);
    EXPECT_GE(pipeline.getAllStreamProfileList()->count(), depthProfiles->count() + 2);
    std::shared_ptr<kx::StreamProfile> profile = depthProfiles->getProfile(0);
    kx::VideoStreamProfile video(*profile);
    EXPECT_EQ(video.width(), 64u);
    auto config = std::make_shared<kx::Config>();
    config->enableStream(depthProfiles->getProfile(0));
    pipeline.start(config);
    std::shared_ptr<kx::FrameSet> set = pipeline.waitForFrames(kSetWaitMs);
    ASSERT_NE(set, nullptr);
    std::shared_ptr<kx::DepthFrame> depth = set->depthFrame();
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->width(), 64u);
    EXPECT_EQ(depth->dataSize(), 64u * 40u * 2u);
    EXPECT_EQ(set->colorFrame(), nullptr);
    pipeline.stop();
}

TEST_F(ClassApi, ASensorStreamsItsFramesToTheCallbackUntilStopped) {
    // Frames the stream took before the stop may still arrive until the device goes: the counts
    // outlive it.
    std::atomic<int> frames{0};
    std::atomic<int> colourFrames{0};
    kx::Context context;
    std::shared_ptr<kx::Device> device = context.queryDeviceList()->getDevice(0);
    ASSERT_NE(device, nullptr);
    std::shared_ptr<kx::Sensor> sensor = device->getSensor(KX_SENSOR_COLOR);
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(device->getSensorList()->getSensor(KX_SENSOR_COLOR)->type(), KX_SENSOR_COLOR);
    sensor->start(nullptr, [&](std::shared_ptr<kx::Frame> frame) {
        ++frames;
        if (frame->as<kx::VideoFrame>() && frame->type() == KX_FRAME_COLOR) {
            ++colourFrames;
        }
    });
    EXPECT_TRUE(eventually([&] { return frames.load() >= 3; }));
    try {
        sensor->start(nullptr, [](std::shared_ptr<kx::Frame>) {});
        FAIL() << "started twice";
    } catch (const kx::Error& error) {
        EXPECT_STREQ(error.getFunction(), "kx::Sensor::start");
        EXPECT_EQ(error.getArgs(), "nullptr");
        EXPECT_EQ(error.getExceptionType(), static_cast<uint32_t>(KX_EXCEPTION_TYPE_WRONG_API_CALL_SEQUENCE));
    }
    sensor->stop();
    sensor.reset();
    device.reset();
    EXPECT_EQ(colourFrames.load(), frames.load());
}

TEST_F(ClassApi, FilterCopiesDriveOneFilterAndItsResultsComeBackToThePool) {
    kx::Pipeline pipeline;
    std::shared_ptr<kx::FormatConvertFilter> filter = pipeline.createFilter<kx::FormatConvertFilter>();
    kx::FormatConvertFilter copy(*filter);
    EXPECT_TRUE(filter->start());
    EXPECT_FALSE(copy.start());
    copy.stop();
    EXPECT_TRUE(filter->start());
    filter->stop();

    std::shared_ptr<kx::PointCloudFilter> points = pipeline.createFilter<kx::PointCloudFilter>();
    kx::PointCloudFilter pointsCopy(*points);
    pointsCopy.setCreatePointFormat(KX_FORMAT_RGB_POINT);
    EXPECT_TRUE(points->start());
    try {
        pointsCopy.enableAlignedMode(true);
        FAIL() << "changed while running";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Filter running");
    }
    points->stop();

    // A frame the conversion does not take gives no result; the input keeps its reference.
    pipeline.start(nullptr);
    std::shared_ptr<kx::FrameSet> set = fullSet(pipeline);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(filter->process(set->depthFrame()), nullptr);
    EXPECT_EQ(filter->process(nullptr), nullptr);
    EXPECT_EQ(set->depthFrame()->type(), KX_FRAME_DEPTH);
}

TEST_F(ClassApi, PointCloudCopiesShareOneFilterAndItsSettings) {
    kx::Pipeline pipeline;
    std::shared_ptr<kx::PointCloudFilter> filter = pipeline.createFilter<kx::PointCloudFilter>();
    kx::PointCloudFilter copy(*filter);
    CAMERA_PARA para{};
    para.depthFx = para.depthFy = para.colorFx = para.colorFy = 60.0f;
    para.depthCx = para.colorCx = 32.0f;
    para.depthCy = para.colorCy = 20.0f;
    para.depthWidth = para.colorWidth = 64;
    copy.setCameraPara(para);
    copy.setCreatePointFormat(KX_FORMAT_RGB_POINT);
    pipeline.start(nullptr);
    std::shared_ptr<kx::FrameSet> set = fullSet(pipeline);
    ASSERT_NE(set, nullptr);

    std::shared_ptr<kx::Frame> result = filter->process(set);
    ASSERT_NE(result, nullptr);
    std::shared_ptr<kx::PointsFrame> points = result->as<kx::FrameSet>()->pointsFrame();
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->format(), KX_FORMAT_RGB_POINT);
    EXPECT_EQ(points->dataSize(), 64u * 40u * 6u * sizeof(float));

    filter->setCreatePointFormat(KX_FORMAT_POINT);
    std::shared_ptr<kx::FrameSet> next = fullSet(pipeline);
    ASSERT_NE(next, nullptr);
    std::shared_ptr<kx::Frame> plain = copy.process(next);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->as<kx::FrameSet>()->pointsFrame(), nullptr);
    EXPECT_EQ(plain->as<kx::FrameSet>()->pointsFrame()->format(), KX_FORMAT_POINT);
}

// The four objects an application holds while a pipeline streams, destroyed in every order.
struct Order {
    std::string name;
    std::vector<int> indexes;  // 0 context, 1 device, 2 pipeline, 3 frame set
};

void PrintTo(const Order& order, std::ostream* out) { *out << order.name; }

std::vector<Order> everyOrder() {
    std::vector<int> indexes{0, 1, 2, 3};
    const char* names[] = {"Context", "Device", "Pipeline", "FrameSet"};
    std::vector<Order> orders;
    do {
        std::string name;
        for (const int index : indexes) {
            name += names[index];
        }
        orders.push_back({name, indexes});
    } while (std::next_permutation(indexes.begin(), indexes.end()));
    return orders;
}

class ClassLifetimes : public ClassApi, public testing::WithParamInterface<Order> {};

TEST_P(ClassLifetimes, AnyOrderOfDestructionLeavesWhatRemainsUsable) {
    LogCapture log;
    auto context = std::make_shared<kx::Context>();
    std::shared_ptr<kx::Device> device = context->queryDeviceList()->getDevice(0);
    ASSERT_NE(device, nullptr);
    auto pipeline = std::make_shared<kx::Pipeline>(device);
    pipeline->start(nullptr);
    std::shared_ptr<kx::FrameSet> set = fullSet(*pipeline);
    ASSERT_NE(set, nullptr);
    std::shared_ptr<kx::DepthFrame> depth = set->depthFrame();

    for (const int index : GetParam().indexes) {
        switch (index) {
        case 0: context.reset(); break;
        case 1: device.reset(); break;
        case 2: pipeline.reset(); break;
        case 3: set.reset(); break;
        }
        if (device) {
            EXPECT_EQ(device->getDeviceInfo()->pid(), 0x0660);
        }
        if (set) {
            EXPECT_EQ(set->frameCount(), 5u);
        }
        if (pipeline && !set) {
            EXPECT_NE(pipeline->waitForFrames(kSetWaitMs), nullptr);
        }
    }
    EXPECT_EQ(depth->type(), KX_FRAME_DEPTH);
    EXPECT_EQ(log.find("Context Destroyed").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(EveryOrder, ClassLifetimes, testing::ValuesIn(everyOrder()),
                         [](const testing::TestParamInfo<Order>& info) { return info.param.name; });

TEST_F(ClassApi, ThePipelineKeepsTheContextAfterTheLastContextObjectAndReleasesItAtItsEnd) {
    LogCapture log;
    auto context = std::make_unique<kx::Context>();
    auto pipeline = std::make_unique<kx::Pipeline>();
    EXPECT_EQ(log.find("Context Created").size(), 1u);
    context.reset();
    EXPECT_TRUE(log.contains("Context is still in use at other place!"));
    EXPECT_FALSE(log.contains("Context Destroyed"));
    pipeline.reset();
    EXPECT_EQ(log.find("Context Destroyed").size(), 1u);
}

using ClassApiWithoutCamera = FlatApiBed;

TEST_F(ClassApiWithoutCamera, ThePipelineRefusesAndLeavesNoContextBehind) {
    LogCapture log;
    try {
        kx::Pipeline pipeline;
        FAIL() << "a pipeline without a camera";
    } catch (const kx::Error&) {
        FAIL() << "converted";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "No device found, fail to create pipeline!");
    }
    EXPECT_EQ(log.find("Context Destroyed").size(), 1u);
}

}  // namespace
}  // namespace kxtest
