/*
 * Checks the vendor device above the libusb layer: the record that enumeration gives for an
 * emulated camera, and the control and bulk data crossing its vendor interface. The fixture
 * enumerates the attached camera and builds the device from the record it finds, while a scripted
 * endpoint records requests and supplies replies on the camera's side. Failures show as false or a
 * null device, and as an exception when the device is constructed directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "UsbTestSupport.hpp"
#include "platform/libusb/EnumeratorLibusb.hpp"
#include "platform/libusb/UsbDevice.hpp"
#include "platform/pal/usbvendor/KxVendorDevice.hpp"
#include "platform/pal/usbvendor/VendorEnumeration.hpp"

namespace {

using namespace libkxsensor::pal;

// Bytes that step by 13 modulo 256 from the seed: pattern(3, 9) is 9, 22, 35. No value repeats
// within 256 bytes, and different seeds keep two buffers apart.
std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(seed + i * 13);
    }
    return bytes;
}

class VendorDeviceTest : public kxtest::UsbBedTest {
protected:
    void SetUp() override {
        UsbBedTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        camera_ = &bed_->attach(kxemu::quilo2Camera(winapi::UsbLocation{1, {3}}, "Q2VENDOR"));
        camera_->device().setVendorEndpoint(endpoint_);
        const auto infos = queryUsbDeviceInfo();
        // Exactly one record is required before the first is taken.
        ASSERT_EQ(infos.size(), 1u);
        info_ = infos[0];
        device_ = createVendorDevice(info_);
        ASSERT_NE(device_, nullptr);
    }
    void TearDown() override {
        // The device has to be gone before the base takes the bed down.
        device_.reset();
        UsbBedTest::TearDown();
    }

    kxemu::EmulatedCamera* camera_ = nullptr;
    std::shared_ptr<kxtest::ScriptedVendorEndpoint> endpoint_ = std::make_shared<kxtest::ScriptedVendorEndpoint>();
    UsbDeviceInfo info_;
    std::shared_ptr<VendorDevice> device_;
};

TEST_F(VendorDeviceTest, RecordCarriesTheInterfaceAndItsIdentity) {
    EXPECT_EQ(info_.pid, 0x0660);
    EXPECT_EQ(info_.mi, 6);
    // The camera was attached with the serial in capitals; the record holds it in lower case.
    EXPECT_EQ(info_.serial, "q2vendor");
    EXPECT_EQ(info_.uid, winapi::compositeUid(0x3A7E, 0x0660, "Q2VENDOR"));
    // The camera's location is {1, {3}}; without its last number it is the location of the hub.
    EXPECT_EQ(info_.hubId, winapi::deviceInstancePart(winapi::UsbLocation{1, {}}, ""));
    EXPECT_EQ(info_.path, info_.id);
}

TEST_F(VendorDeviceTest, RequestsGoOutAndRepliesComeBackExactly) {
    const std::vector<uint8_t> request = pattern(44, 1);
    ASSERT_TRUE(device_->sendControlData(request));
    EXPECT_EQ(endpoint_->requests().at(0), request);

    for (const size_t size : {size_t{0}, size_t{1}, size_t{17}, size_t{511}, size_t{512}}) {
        SCOPED_TRACE(size);
        endpoint_->queueReply(pattern(size, 9));
        // The reply starts with three foreign bytes, so the call must replace the contents and set
        // the size, even to zero for the empty reply.
        std::vector<uint8_t> reply(3, 0xEE);
        ASSERT_TRUE(device_->receiveControlData(reply));
        EXPECT_EQ(reply, pattern(size, 9));
    }
    // The device never sends more than the 512 bytes asked for.
    endpoint_->queueReply(pattern(600, 2));
    std::vector<uint8_t> reply;
    ASSERT_TRUE(device_->receiveControlData(reply));
    EXPECT_EQ(reply.size(), 512u);
}

TEST_F(VendorDeviceTest, BulkDataArrivesWhole) {
    const std::vector<uint8_t> first = pattern(1000, 3);
    const std::vector<uint8_t> second = pattern(300 * 1024, 4);
    ASSERT_TRUE(device_->sendBulkData(first));
    ASSERT_TRUE(device_->sendBulkData(second));
    // The emulated device appends the data of successive calls, so the two buffers are expected
    // back to back.
    std::vector<uint8_t> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(camera_->device().bulkData(), expected);
}

TEST_F(VendorDeviceTest, FailedTransfersReturnFalseAndLeaveTheReplyAlone) {
    camera_->device().injectFault(kxemu::UsbTransfer::Bulk, kxemu::UsbFault::Stall);
    EXPECT_FALSE(device_->sendBulkData(pattern(10, 0)));
    endpoint_->stallAll();
    EXPECT_FALSE(device_->sendControlData(pattern(4, 0)));
    // Filled beforehand so that a failed receive that cleared or resized it would be noticed.
    std::vector<uint8_t> reply = {1, 2, 3};
    EXPECT_FALSE(device_->receiveControlData(reply));
    EXPECT_EQ(reply, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(VendorDeviceTest, ARequestTooLongForOneControlTransferIsRefusedWhole) {
    // The length field of a control transfer has 16 bits, so 65535 is its largest value and 65536
    // would wrap to 0.
    EXPECT_FALSE(device_->sendControlData(std::vector<uint8_t>(65536, 1)));
    EXPECT_TRUE(endpoint_->requests().empty());
    EXPECT_TRUE(device_->sendControlData(std::vector<uint8_t>(4096, 1)));  // the most usbfs takes
}

TEST_F(VendorDeviceTest, AfterCloseNothingReachesTheDevice) {
    EXPECT_TRUE(device_->close());
    // Closing is final: the same object does not open again.
    EXPECT_FALSE(device_->open());
    std::vector<uint8_t> reply;
    EXPECT_FALSE(device_->sendControlData({1}));
    EXPECT_FALSE(device_->receiveControlData(reply));
    EXPECT_FALSE(device_->sendBulkData({1}));
    EXPECT_TRUE(endpoint_->requests().empty());
    EXPECT_EQ(camera_->device().traffic().bulkTransfers, 0u);
}

TEST_F(VendorDeviceTest, TheReservedOperationsAnswerFalseAndSendNothing) {
    // Set-up may already have caused control transfers, so the count is compared with its value
    // here and not with zero.
    const uint64_t transfers = camera_->device().traffic().controlTransfers;
    EXPECT_FALSE(device_->reserved1());
    EXPECT_FALSE(device_->reserved2());
    EXPECT_TRUE(endpoint_->requests().empty());
    EXPECT_EQ(camera_->device().traffic().controlTransfers, transfers);
}

TEST_F(VendorDeviceTest, UnknownRecordsGiveNoDevice) {
    UsbDeviceInfo unknown = info_;
    unknown.id = "9-9-99";
    EXPECT_EQ(createVendorDevice(unknown), nullptr);
}

TEST_F(VendorDeviceTest, DeviceWithoutVendorInterfaceCannotBeOpened) {
    auto& quilo = bed_->attach(kxemu::quiloCamera(winapi::UsbLocation{1, {4}}));
    // Class 0x0E is USB video; this device of the camera offers no vendor interface.
    auto colorDevice = createUsbDevice(recordOf(quilo.device(1), 0x0E), 0);
    ASSERT_NE(colorDevice, nullptr);
    try {
        KxVendorDevice device(colorDevice, UsbDeviceInfo{});
        ADD_FAILURE() << "opened";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "can't find VENDOR_SPECIFIC interface of device.");
    }
}

}  // namespace
