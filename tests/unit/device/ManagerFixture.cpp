// The device manager over the fake platform and a fake family.
#include "ManagerFixture.hpp"

#include "common/Constants.hpp"

namespace kxtest {

using namespace libkxsensor;

// Builds fake time-of-flight cameras and puts a device manager over them. The uid also serves as
// name prefix, so the records of two cameras stay apart. makeManager has to run before listed or
// open, because both go through manager_.
pal::KxPalDeviceInfoGroup camerasOf(const std::vector<std::string>& uids) {
    pal::KxPalDeviceInfoGroup group;
    for (const std::string& uid : uids)
        append(group, tofInterfaces(uid, uid));
    return group;
}

// Families that a test put in families_ beforehand are kept.
std::shared_ptr<DeviceManager> ManagerFixture::makeManager() {
    if (families_.empty()) {
        families_ = {fakeFamily(tofDevicePids, script_)};
    }
    manager_ = std::make_shared<DeviceManager>(platform_, families_);
    return manager_;
}

std::shared_ptr<DeviceInfo> ManagerFixture::listed(const std::string& uid) {
    for (const auto& info : manager_->getDeviceInfoList()) {
        if (info->uid == uid)
            return info;
    }
    // ADD_FAILURE does not stop the test, so callers get an empty record instead of null.
    ADD_FAILURE() << "no camera " << uid << " listed";
    return std::make_shared<DeviceInfo>();
}

std::vector<std::shared_ptr<IDevice>> ManagerFixture::open(const std::vector<std::string>& uids) {
    std::vector<std::shared_ptr<IDevice>> devices;
    for (const std::string& uid : uids)
        devices.push_back(manager_->createDevice(listed(uid)));
    return devices;
}

}  // namespace kxtest
