// UVC records carry the uid and hub id that the USB side computes for the same camera.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlatformBedTest.hpp"

namespace libkxsensor::pal {
namespace {

// Cameras with UVC interfaces: the boot loader has none.
std::vector<kxtest::Family> withUvcInterfaces() {
    std::vector<kxtest::Family> families = kxtest::everyFamily();
    std::erase_if(families, [](const kxtest::Family& family) { return family.uvcInterfaces == 0; });
    return families;
}

class RecordAgreement : public kxtest::PlatformBedTest, public testing::WithParamInterface<kxtest::Family> {};

// The UVC records come from the Windows side (symbolic links and the hub tree), the vendor and
// HID records from libusb; the device classes match them by uid, and hub ids tell cameras apart.
TEST_P(RecordAgreement, UvcRecordsCarryTheUidAndHubIdTheUsbSideComputes) {
    emulator_->attach(GetParam().camera);
    platform_ = createPlatform();
    const std::vector<UvcDeviceInfo> uvc = platform_->queryUvcDeviceInfo();
    const std::vector<UsbDeviceInfo> vendor = platform_->queryUsbDeviceInfo();
    const std::vector<HidDeviceInfo> hid = platform_->queryHidDeviceInfo();
    ASSERT_EQ(uvc.size(), GetParam().uvcInterfaces);
    ASSERT_EQ(vendor.size(), GetParam().vendorInterfaces);
    ASSERT_EQ(hid.size(), GetParam().hidInterfaces);
    const UsbDeviceInfo& usbSide = vendor.front();
    EXPECT_FALSE(usbSide.uid.empty());
    EXPECT_FALSE(usbSide.hubId.empty());

    for (const UvcDeviceInfo& record : uvc) {
        SCOPED_TRACE(record.path);
        EXPECT_EQ(record.hubId, usbSide.hubId);  // a Quilo's two USB devices share their hub
        if (record.pid != usbSide.pid) {
            continue;  // a Quilo's colour part has no vendor interface to compare with
        }
        EXPECT_EQ(record.uid, usbSide.uid);
        EXPECT_EQ(record.serial, usbSide.serial);
        EXPECT_EQ(record.usbSpec, usbSide.usbSpec);
    }
    for (const HidDeviceInfo& record : hid) {
        EXPECT_EQ(record.uid, usbSide.uid);
        EXPECT_EQ(record.hubId, usbSide.hubId);
    }
}

INSTANTIATE_TEST_SUITE_P(Cameras, RecordAgreement, testing::ValuesIn(withUvcInterfaces()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace libkxsensor::pal
