// The platform's interface lists, and devices made from them reaching the camera.
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlatformBedTest.hpp"
#include "common/Md5.hpp"
#include "core/command/VendorUsbBulkFileTransfer.hpp"
#include "core/command/VendorUsbHostProtocol.hpp"
#include "kxtest/Eventually.hpp"
#include "kxtest/LogCapture.hpp"
#include "kxtest/StdoutCapture.hpp"

namespace libkxsensor::pal {
namespace {

using kxtest::eventually;

// Checks the platform's UVC, vendor and HID lists, then uses records from them to open devices and
// talk to an emulated camera. Cameras are attached before the platform is created and queried.
// Helper templates pick records out of the lists by product id and interface number, and this
// class collects the HID reports a device delivers, under a mutex so a test can poll while reports
// come in. The device test follows one camera through its control, bulk and HID paths and checks
// the results on the emulator's side.
class HidReports : public HidDeviceDataWatcher {
public:
    // The bytes are copied, so the caller's buffer is not needed after the call returns.
    void onData(const uint8_t* data, uint32_t length) override {
        std::lock_guard lock(mutex_);
        reports_.emplace_back(data, data + length);
    }
    // Returns a copy made under the lock; a reference would let the caller read while onData
    // appends.
    std::vector<std::vector<uint8_t>> reports() const {
        std::lock_guard lock(mutex_);
        return reports_;
    }

private:
    // Mutable so that the const reports() can lock it.
    mutable std::mutex mutex_;
    std::vector<std::vector<uint8_t>> reports_;
};

// Takes any record type with an mi member and sorts, so tests need not know the listing order.
template <typename Record>
std::vector<uint16_t> interfaceNumbers(const std::vector<Record>& records) {
    std::vector<uint16_t> numbers;
    for (const Record& record : records)
        numbers.push_back(record.mi);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Returns the first record that matches both numbers. Without a match it records a failure and
// returns a default record, so the test runs on and its later checks fail as well.
template <typename Record>
Record withPid(const std::vector<Record>& records, uint16_t pid, uint16_t mi) {
    for (const Record& record : records) {
        if (record.pid == pid && record.mi == mi)
            return record;
    }
    ADD_FAILURE() << "no record of " << pid << " mi " << mi;
    return {};
}

using PlatformQueries = kxtest::PlatformBedTest;

TEST_F(PlatformQueries, AreEmptyWithoutCameras) {
    platform_ = createPlatform();
    EXPECT_TRUE(platform_->queryUvcDeviceInfo().empty());
    EXPECT_TRUE(platform_->queryUsbDeviceInfo().empty());
    EXPECT_TRUE(platform_->queryHidDeviceInfo().empty());
}

TEST_F(PlatformQueries, ListEveryInterfaceOfTheAttachedCameras) {
    emulator_->attach(kxemu::tofCamera({1, {2}}, "TOF0001"));
    emulator_->attach(kxemu::quilo2Camera({1, {3}}, "QII0001"));
    platform_ = createPlatform();

    const std::vector<UvcDeviceInfo> uvc = platform_->queryUvcDeviceInfo();
    const std::vector<UsbDeviceInfo> vendor = platform_->queryUsbDeviceInfo();
    const std::vector<HidDeviceInfo> hid = platform_->queryHidDeviceInfo();
    // Each camera has three UVC functions and one vendor interface, which makes 6 and 2; only one
    // of them has a HID interface.
    ASSERT_EQ(uvc.size(), 6u);
    ASSERT_EQ(vendor.size(), 2u);
    ASSERT_EQ(hid.size(), 1u);
    std::vector<UvcDeviceInfo> tofUvc;
    std::copy_if(uvc.begin(), uvc.end(), std::back_inserter(tofUvc), [](const auto& r) { return r.pid == 0x0668; });
    EXPECT_EQ(interfaceNumbers(tofUvc), (std::vector<uint16_t>{1, 3, 5}));
    // Serials are listed in lower case, although the camera was attached as "TOF0001".
    EXPECT_EQ(withPid(vendor, 0x0668, 0).serial, "tof0001");
    EXPECT_EQ(withPid(vendor, 0x0660, 6).serial, "qii0001");
    EXPECT_EQ(hid[0].pid, 0x0668);
    EXPECT_EQ(hid[0].mi, 7);
}

// One engine answers the camera's extension unit and its vendor interface; a receiver takes its
// bulk pipe; its HID interface delivers reports.
TEST_F(PlatformQueries, MadeDevicesReachTheCameraOnEveryInterface) {
    kxemu::AttachedCamera& camera = emulator_->attach(kxemu::tofCamera({1, {2}}, "TOF0001"));
    platform_ = createPlatform();
    const UsbDeviceInfo vendorRecord = withPid(platform_->queryUsbDeviceInfo(), 0x0668, 0);
    const UvcDeviceInfo depthRecord = withPid(platform_->queryUvcDeviceInfo(), 0x0668, 3);
    const HidDeviceInfo hidRecord = withPid(platform_->queryHidDeviceInfo(), 0x0668, 7);

    const std::shared_ptr<VendorDevice> vendor = platform_->createUsbDevice(vendorRecord);
    ASSERT_NE(vendor, nullptr);
    // Property 7 is set to 9 through the vendor interface and read back below through the UVC
    // device; the same 9 on both routes shows that they share one engine.
    ASSERT_TRUE(VendorUsbHostProtocol(vendor).setPropertyValue(7, 9));
    EXPECT_EQ(camera.engine()->property(7)->current, 9);
    int32_t value = 0;
    KXIntPropertyRange range{};
    ASSERT_TRUE(VendorUsbHostProtocol(platform_->createUvcDevice(depthRecord)).getPropertyValue(7, &value, &range));
    EXPECT_EQ(value, 9);

    VendorUsbBulkFileTransfer transfer(vendor);
    // The 1500 bytes go out in two calls, 988 and then 512, while the size and digest announced
    // first cover the whole file.
    const std::vector<uint8_t> file(1500, 0x5A);
    Md5 md5;
    md5.update(file.data(), file.size());
    const Md5::Digest digest = md5.finish();
    kxtest::StdoutCapture quiet;  // a short last packet prints "Last"
    // The order is fixed: file info, then the data in sequence, then the end.
    ASSERT_TRUE(transfer.sendFileInfo(2, static_cast<uint32_t>(file.size()), digest.data(), "data/a.bin"));
    ASSERT_TRUE(transfer.sendFileData(file.data(), 988));
    ASSERT_TRUE(transfer.sendFileData(file.data() + 988, 512));
    ASSERT_TRUE(transfer.sendFileEnd());
    const auto files = camera.bulkReceiver()->files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].path, "data/a.bin");
    EXPECT_EQ(files[0].bytes, file);
    camera.bulkReceiver()->refusePacket();
    EXPECT_FALSE(transfer.sendFileInfo(2, 10, digest.data(), "data/b.bin"));  // the refused packet stalls

    // Placed before the HID device is created, because the path is logged during creation.
    kxtest::LogCapture log;
    const std::shared_ptr<HidDevice> hid = platform_->createHidDevice(hidRecord);
    ASSERT_NE(hid, nullptr);
    EXPECT_EQ(log.find("Creating Hid Device from path: " + hidRecord.path, google::GLOG_INFO).size(), 1u);
    HidReports reports;
    hid->startCapture(&reports);
    // A report needs a pending interrupt request to travel on, so sending waits until the capture
    // has posted one.
    ASSERT_TRUE(eventually([&] { return camera.usbDevice()->pendingInterruptRequests() > 0; }));
    const std::vector<uint8_t> report(32, 0x11);
    camera.usbDevice()->sendHidReport(report);
    // Delivery is asynchronous, hence the polling. Comparing the whole list also catches a report
    // that is cut short or delivered twice.
    EXPECT_TRUE(eventually([&] { return reports.reports() == std::vector<std::vector<uint8_t>>{report}; }));
    // The watcher is passed as a raw pointer and is destroyed before the device, being declared
    // after it, so capture has to end here.
    hid->stopCapture(&reports);

    UsbDeviceInfo unlisted = vendorRecord;
    // Only the id and path change. The product id still fits the attached camera, yet no device is
    // made.
    unlisted.id = unlisted.path = "9-99";
    EXPECT_EQ(platform_->createUsbDevice(unlisted), nullptr);
}

}  // namespace
}  // namespace libkxsensor::pal
