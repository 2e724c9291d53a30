// A camera unplugged while the pipeline streams from it, with the device manager watching: stop
// and delete return, the manager reports the removal, and once the camera is plugged back it
// opens and streams again.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CameraFamilies.hpp"
#include "PlatformBedTest.hpp"
#include "core/DeviceManager.hpp"
#include "kxtest/LogCapture.hpp"
#include "kxtest/NotificationRecorder.hpp"
#include "kxtest/WatcherWindow.hpp"

namespace libkxsensor {
namespace {

class PipelineHotPlug : public kxtest::PlatformBedTest, public testing::WithParamInterface<kxtest::CameraFamily> {
protected:
    void TearDown() override {
        pipeline_.reset();
        device_.reset();
        manager_.reset();
        kxtest::PlatformBedTest::TearDown();
    }

    // Opens the camera the manager lists and streams its default configuration.
    void openAndStart() {
        const auto infos = manager_->getDeviceInfoList();
        ASSERT_EQ(infos.size(), 1u);
        device_ = manager_->createDevice(infos.front());
        ASSERT_NE(device_, nullptr);
        pipeline_ = std::make_shared<Pipeline>(device_);
        pipeline_->start(nullptr);
    }

    std::shared_ptr<DeviceManager> manager_;
    kxtest::NotificationRecorder recorder_;
    std::shared_ptr<IDevice> device_;
    std::shared_ptr<Pipeline> pipeline_;
};

TEST_P(PipelineHotPlug, UnpluggedWhileStreamingItStopsAndTheCameraStreamsAgainOncePluggedBack) {
    kxemu::AttachedCamera* camera = &emulator_->attach(GetParam().camera);
    manager_ = std::make_shared<DeviceManager>();
    ASSERT_TRUE(kxtest::waitUntilWatching());
    manager_->setDeviceChangedCallback(recorder_.callback());
    openAndStart();
    const std::string uid = device_->getDeviceInfo()->uid;
    FrameSet* held = pipeline_->waitForFrame(5000);
    ASSERT_NE(held, nullptr);

    emulator_->detach(*camera);
    ASSERT_TRUE(recorder_.waitFor(1));
    EXPECT_EQ(kxtest::uids(recorder_.notifications()[0].removed), std::vector<std::string>{uid});
    {
        kxtest::LogCapture log;
        pipeline_->stop();
        EXPECT_FALSE(log.find("UvcSensor::stop error: Camera is no longer connected!", google::GLOG_ERROR).empty());
    }
    pipeline_.reset();
    device_.reset();
    held->release();

    emulator_->attach(GetParam().camera);
    ASSERT_TRUE(recorder_.waitFor(2));
    EXPECT_EQ(recorder_.notifications()[1].added.size(), 1u);
    openAndStart();
    EXPECT_TRUE(kxtest::setWithEveryStream(*pipeline_));
    pipeline_->stop();
}

INSTANTIATE_TEST_SUITE_P(Families, PipelineHotPlug, testing::ValuesIn(kxtest::cameraFamilies()), kxtest::familyName);

}  // namespace
}  // namespace libkxsensor
