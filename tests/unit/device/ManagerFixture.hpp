// A device manager over the fake platform, with a fake family serving the time-of-flight
// product ids.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "InterfaceRecords.hpp"
#include "core/DeviceManager.hpp"
#include "kxtest/FakeDevice.hpp"
#include "kxtest/FakePlatform.hpp"
#include "kxtest/NotificationRecorder.hpp"

namespace kxtest {

// One time-of-flight camera per uid.
libkxsensor::pal::KxPalDeviceInfoGroup camerasOf(const std::vector<std::string>& uids);

class ManagerFixture : public testing::Test {
protected:
    std::shared_ptr<libkxsensor::DeviceManager> makeManager();
    // The manager's record of the uid; fails the test when there is none.
    std::shared_ptr<libkxsensor::DeviceInfo> listed(const std::string& uid);
    // Opens the listed cameras of the uids.
    std::vector<std::shared_ptr<libkxsensor::IDevice>> open(const std::vector<std::string>& uids);

    const std::shared_ptr<FakePlatform> platform_ = std::make_shared<FakePlatform>();
    const std::shared_ptr<FakeDeviceScript> script_ = std::make_shared<FakeDeviceScript>();
    std::vector<libkxsensor::DeviceFamily> families_;
    NotificationRecorder recorder_;  // outlives the manager, which joins the callback's thread
    std::shared_ptr<libkxsensor::DeviceManager> manager_;
};

}  // namespace kxtest
