/*
 * Drives the libusb transfer layer against an emulated camera and checks what arrives on both
 * sides. The fixture attaches one camera and opens two messengers on it: interface 0 carries
 * control and bulk transfers, interface 7 carries interrupt requests. The blocking calls are
 * judged by their status and their transferred count. Interrupt requests finish on another thread,
 * so callbacks collect their results under a mutex and the tests wait by polling or with
 * waitUntilIdle. Injected faults, cancelling and detaching the camera exercise the failure paths.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "UsbTestSupport.hpp"
#include "kxtest/LogCapture.hpp"
#include "platform/libusb/EnumeratorLibusb.hpp"
#include "platform/libusb/UsbDevice.hpp"
#include "platform/libusb/UsbMessenger.hpp"
#include "platform/libusb/UsbRequestCallback.hpp"

namespace {

using namespace libkxsensor;
using namespace libkxsensor::pal;
using kxemu::UsbFault;
using kxemu::UsbTransfer;
using kxtest::eventually;

class UsbTransferTest : public kxtest::UsbBedTest {
protected:
    void SetUp() override {
        UsbBedTest::SetUp();
        // A skip in the base set-up only returns from the base function, so this one has to stop
        // by itself before it touches bed_.
        if (IsSkipped()) {
            return;
        }
        camera_ = &bed_->attach(kxemu::tofCamera(winapi::UsbLocation{1, {2}}));
        emulated().setVendorEndpoint(endpoint_);
        // 0xFF is the USB class code for vendor-specific interfaces.
        device_ = createUsbDevice(recordOf(emulated(), 0xFF), 0);
        ASSERT_NE(device_, nullptr);
        vendor_ = device_->open(0);
        hid_ = device_->open(7);
        // The arguments are the direction bit and the transfer type of the USB endpoint
        // descriptor: 0 and 2 for bulk OUT, 0x80 and 3 for interrupt IN.
        bulkOut_ = device_->getInterface(0)->firstEndpoint(0, 2);
        interruptIn_ = device_->getInterface(7)->firstEndpoint(0x80, 3);
    }

    void TearDown() override {
        // Messengers and device are dropped here because the members outlive TearDown, while the
        // bed, which the base takes down next, has to outlast every libusb context.
        vendor_.reset();
        hid_.reset();
        device_.reset();
        UsbBedTest::TearDown();
    }

    // An interrupt request whose callback records each report and submits again up to `limit`.
    std::shared_ptr<UsbRequest> reportRequest(size_t limit) {
        auto request = hid_->createRequest(interruptIn_);
        request->setBuffer(std::vector<uint8_t>(interruptIn_->getMaxPacketSize(), 0));
        request->setCallback(std::make_shared<UsbRequestCallback>([this, limit](std::shared_ptr<UsbRequest> done) {
            // The callback does not run on the test's thread, so the reports and the thread id are
            // shared under mutex_.
            std::lock_guard lock(mutex_);
            // Only the first getActualLength() bytes belong to the report: 32 bytes received in a
            // larger buffer are stored as 32. The copy is made before the request, and its buffer
            // with it, is submitted again.
            reports_.emplace_back(done->getBuffer().begin(), done->getBuffer().begin() + done->getActualLength());
            callbackThread_ = std::this_thread::get_id();
            // The count already includes this report. With a limit of 20, the 19th report submits
            // again and the 20th does not, which leaves the request idle; a limit of 1 never
            // submits again.
            if (reports_.size() < limit) {
                hid_->submitRequest(done);
            }
        }));
        return request;
    }

    size_t reportCount() {
        std::lock_guard lock(mutex_);
        return reports_.size();
    }

    kxemu::EmulatedUsbDevice& emulated() { return camera_->device(); }

    kxemu::EmulatedCamera* camera_ = nullptr;
    std::shared_ptr<kxtest::ScriptedVendorEndpoint> endpoint_ = std::make_shared<kxtest::ScriptedVendorEndpoint>();
    std::shared_ptr<UsbDevice> device_;
    std::shared_ptr<UsbMessenger> vendor_;
    std::shared_ptr<UsbMessenger> hid_;
    std::shared_ptr<UsbEndpoint> bulkOut_;
    std::shared_ptr<UsbEndpoint> interruptIn_;
    // Guards reports_ and callbackThread_.
    std::mutex mutex_;
    std::vector<std::vector<uint8_t>> reports_;
    std::thread::id callbackThread_;
};

TEST_F(UsbTransferTest, ControlAndBulkTransfersReachTheDevice) {
    std::vector<uint8_t> request = {1, 2, 3, 4, 5};
    uint32_t transferred = 0;
    // 0x40 is a vendor request from host to device; 0xC0 below is the same in the other direction.
    ASSERT_EQ(vendor_->controlTransfer(0x40, 0, 0, 0, request.data(), 5, transferred, 1000), KX_USB_STATUS_SUCCESS);
    EXPECT_EQ(transferred, 5u);
    EXPECT_EQ(endpoint_->requests().at(0), request);

    endpoint_->queueReply({9, 8, 7});
    std::vector<uint8_t> reply(512, 0);
    ASSERT_EQ(vendor_->controlTransfer(0xC0, 0, 0, 0, reply.data(), 512, transferred, 1000), KX_USB_STATUS_SUCCESS);
    // A reply shorter than the 512 bytes asked for is a success, and the count tells its real
    // length.
    EXPECT_EQ(transferred, 3u);
    EXPECT_EQ(reply[2], 7);

    std::vector<uint8_t> payload(200000);
    for (size_t i = 0; i < payload.size(); ++i) {
        // The values step by 7 modulo 256 (0, 7, up to 252 at i = 36, then 3), so no value repeats
        // within 256 bytes and a small loss or shift would show.
        payload[i] = static_cast<uint8_t>(i * 7);
    }
    ASSERT_EQ(vendor_->bulkTransfer(bulkOut_, payload.data(), static_cast<uint32_t>(payload.size()), transferred, 1000),
              KX_USB_STATUS_SUCCESS);
    EXPECT_EQ(transferred, payload.size());
    EXPECT_EQ(emulated().bulkData(), payload);
    EXPECT_EQ(vendor_->resetEndpoint(bulkOut_, 128), KX_USB_STATUS_SUCCESS);
    // The reset has to reach the device as one clear-halt request, not just end well on the host.
    EXPECT_EQ(emulated().traffic().clearHalts, 1u);
}

TEST_F(UsbTransferTest, FailedTransfersReportTheirStatusAndLeaveTheCountAlone) {
    struct Case {
        UsbTransfer transfer;
        UsbFault fault;
        kx_usb_status expected;
    };
    const std::vector<Case> cases = {
        {UsbTransfer::Control, UsbFault::Stall, KX_USB_STATUS_PIPE},
        {UsbTransfer::Control, UsbFault::IoError, KX_USB_STATUS_IO},
        {UsbTransfer::Control, UsbFault::NoResponse, KX_USB_STATUS_TIMEOUT},
        {UsbTransfer::Control, UsbFault::Overflow, KX_USB_STATUS_OVERFLOW},
        {UsbTransfer::Bulk, UsbFault::Stall, KX_USB_STATUS_PIPE},
        {UsbTransfer::Bulk, UsbFault::NoResponse, KX_USB_STATUS_TIMEOUT},
        {UsbTransfer::Bulk, UsbFault::RefuseSubmit, KX_USB_STATUS_NO_DEVICE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(usbStatusNames.at(c.expected));
        emulated().injectFault(c.transfer, c.fault);
        // A new capture for each row, so that a message of an earlier row cannot satisfy this one.
        kxtest::LogCapture log;
        uint8_t buffer[64] = {};
        // 777 is more than the 64-byte buffer could ever transfer, so finding it afterwards shows
        // that the failed call wrote no count.
        uint32_t transferred = 777;
        // The 50 ms limit is what ends the NoResponse rows. The control call passes index 3 so
        // that the number can be found again in the log line.
        const kx_usb_status status =
            c.transfer == UsbTransfer::Control
                ? vendor_->controlTransfer(0xC0, 0, 0, 3, buffer, sizeof buffer, transferred, 50)
                : vendor_->bulkTransfer(bulkOut_, buffer, sizeof buffer, transferred, 50);
        EXPECT_EQ(status, c.expected);
        EXPECT_EQ(transferred, 777u);
        EXPECT_TRUE(log.contains(c.transfer == UsbTransfer::Control
                                     ? "control_transfer returned error, index: 3, error: "
                                     : "bulkTransfer returned error, endpoint: 0x1, error: "));
    }
    // None of the failed bulk rows may have left bytes in the device.
    EXPECT_TRUE(emulated().bulkData().empty());

    // The messenger stays open while its device goes; the next transfer has to report that.
    bed_->detach(*camera_);
    uint8_t buffer[8];
    uint32_t transferred = 0;
    EXPECT_EQ(vendor_->controlTransfer(0x40, 0, 0, 0, buffer, sizeof buffer, transferred, 100),
              KX_USB_STATUS_NO_DEVICE);
}

TEST_F(UsbTransferTest, InterruptRequestSubmittedAgainFromItsCallbackReceivesEveryReport) {
    auto request = reportRequest(20);
    ASSERT_EQ(hid_->submitRequest(request), KX_USB_STATUS_SUCCESS);
    for (uint8_t i = 0; i < 20; ++i) {
        // Every report is filled with its own number, so a lost, repeated or swapped one shows up
        // in the comparison below.
        emulated().sendHidReport(std::vector<uint8_t>(32, i));
    }
    ASSERT_TRUE(eventually([&] { return reportCount() == 20; }));
    std::lock_guard lock(mutex_);
    for (uint8_t i = 0; i < 20; ++i) {
        EXPECT_EQ(reports_[i], std::vector<uint8_t>(32, i));
    }
    EXPECT_NE(callbackThread_, std::this_thread::get_id());
    // Waiting with mutex_ held cannot block the callback: the count of 20 became visible only when
    // the last callback released the mutex, and that one did not submit again.
    EXPECT_TRUE(request->waitUntilIdle(std::chrono::milliseconds(1000)));
}

TEST_F(UsbTransferTest, RequestBufferLengthsStayWithinTheBuffer) {
    auto interrupt = hid_->createRequest(interruptIn_);
    interrupt->setBuffer(std::vector<uint8_t>(64, 0));
    EXPECT_EQ(interrupt->getBufferLength(), 64);
    // An interrupt request does not take the smaller length: after asking for 5 it is still 64.
    interrupt->setBufferLength(5);
    EXPECT_EQ(interrupt->getBufferLength(), 64);
    // The transfer works directly on the request's own vector, not on a copy.
    EXPECT_EQ(interrupt->getNativeBuffer(), interrupt->getBuffer().data());

    auto bulk = vendor_->createRequest(bulkOut_);
    bulk->setBuffer(std::vector<uint8_t>(100, 1));
    EXPECT_EQ(bulk->getBufferLength(), 100);
    // A length beyond the buffer has no effect on a bulk request either: asking for 1000 leaves
    // 100.
    bulk->setBufferLength(1000);
    EXPECT_EQ(bulk->getBufferLength(), 100);
    EXPECT_EQ(bulk->getNativeBuffer(), bulk->getBuffer().data());

    // A buffer shorter than the packet size bounds the transfer: a full report overflows it
    // instead of landing past its end, and reaches no callback.
    auto shortRequest = reportRequest(1);
    shortRequest->setBuffer(std::vector<uint8_t>(10, 0));
    EXPECT_EQ(shortRequest->getBufferLength(), 10);
    ASSERT_EQ(hid_->submitRequest(shortRequest), KX_USB_STATUS_SUCCESS);
    emulated().sendHidReport(std::vector<uint8_t>(32, 5));
    // The wait comes first because a count of zero would prove nothing while the request was still
    // in flight.
    EXPECT_TRUE(shortRequest->waitUntilIdle(std::chrono::milliseconds(1000)));
    EXPECT_EQ(reportCount(), 0u);
}

TEST_F(UsbTransferTest, DestroyingARequestInFlightCancelsIt) {
    kxtest::LogCapture log;
    auto request = reportRequest(1);
    ASSERT_EQ(hid_->submitRequest(request), KX_USB_STATUS_SUCCESS);
    // The device must hold the request before it is destroyed, or there would be nothing to
    // cancel.
    ASSERT_TRUE(eventually([&] { return emulated().pendingInterruptRequests() == 1; }));
    // A second submission of a request in flight is refused, and the request stays in flight.
    EXPECT_EQ(hid_->submitRequest(request), KX_USB_STATUS_BUSY);
    // This drops the test's reference. The counters are read right after it without polling, so
    // the cancellation has to be complete when the destructor returns.
    request.reset();
    EXPECT_EQ(emulated().traffic().cancelled, 1u);
    EXPECT_EQ(emulated().pendingInterruptRequests(), 0u);
    EXPECT_TRUE(log.contains("transfer cancelled!"));
    EXPECT_FALSE(log.contains("active request didn't return on time"));
}

TEST_F(UsbTransferTest, CancellingAnIdleRequestFindsNothing) {
    auto request = reportRequest(1);
    kxtest::LogCapture log;
    EXPECT_EQ(hid_->cancelRequest(request), KX_USB_STATUS_NOT_FOUND);
    // This message prints the endpoint address in decimal: 130 is 0x82, IN endpoint 2.
    EXPECT_TRUE(log.contains("usb_request_cancel returned error, endpoint: 130 error: "));
}

TEST_F(UsbTransferTest, AFailedTransferReachesTheFailureFunctionWithItsStatus) {
    // The failure function refers to this mutex and the vector, so both are declared ahead of the
    // request and destroyed after it.
    std::mutex mutex;
    std::vector<kx_usb_status> failures;
    auto request = hid_->createRequest(interruptIn_);
    request->setBuffer(std::vector<uint8_t>(interruptIn_->getMaxPacketSize(), 0));
    request->setCallback(
        std::make_shared<UsbRequestCallback>([](std::shared_ptr<UsbRequest>) { ADD_FAILURE() << "completed"; },
                                             [&](std::shared_ptr<UsbRequest> failed) {
                                                 std::lock_guard lock(mutex);
                                                 failures.push_back(failed->getStatus());
                                             }));
    const auto failureCount = [&] {
        std::lock_guard lock(mutex);
        return failures.size();
    };
    const std::vector<std::pair<UsbFault, kx_usb_status>> cases = {
        {UsbFault::Stall, KX_USB_STATUS_PIPE},
        {UsbFault::IoError, KX_USB_STATUS_IO},
        {UsbFault::Overflow, KX_USB_STATUS_OVERFLOW},
    };
    for (const auto& [fault, status] : cases) {
        SCOPED_TRACE(usbStatusNames.at(status));
        emulated().injectFault(UsbTransfer::Interrupt, fault);
        // Read before submitting, as the failure may arrive before submitRequest has returned.
        const size_t before = failureCount();
        ASSERT_EQ(hid_->submitRequest(request), KX_USB_STATUS_SUCCESS);
        ASSERT_TRUE(eventually([&] { return failureCount() == before + 1; }));
        // Locked only after the polling, because failureCount takes the same mutex, which is not
        // recursive.
        std::lock_guard lock(mutex);
        EXPECT_EQ(failures.back(), status);
    }
    // A cancel calls neither function; a device that goes fails the transfer.
    ASSERT_EQ(hid_->submitRequest(request), KX_USB_STATUS_SUCCESS);
    ASSERT_EQ(hid_->cancelRequest(request), KX_USB_STATUS_SUCCESS);
    ASSERT_TRUE(request->waitUntilIdle(std::chrono::milliseconds(1000)));
    // The cancelled request has come to rest, and the count is still the three failures of the
    // loop.
    EXPECT_EQ(failureCount(), cases.size());
    ASSERT_EQ(hid_->submitRequest(request), KX_USB_STATUS_SUCCESS);
    // Makes sure the detach meets a pending transfer and not one still being submitted.
    ASSERT_TRUE(eventually([&] { return emulated().pendingInterruptRequests() == 1; }));
    bed_->detach(*camera_);
    ASSERT_TRUE(eventually([&] { return failureCount() == cases.size() + 1; }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(failures.back(), KX_USB_STATUS_NO_DEVICE);
}

TEST_F(UsbTransferTest, NoCallAfterDetachOrAfterTheDeviceWent) {
    auto request = reportRequest(10);
    request->getCallback()->detach();
    ASSERT_EQ(hid_->submitRequest(request), KX_USB_STATUS_SUCCESS);
    emulated().sendHidReport(std::vector<uint8_t>(32, 1));
    // The device has handed out the report, so the zero count below is due to the detached
    // callback and not to a report that never left.
    EXPECT_TRUE(eventually([&] { return emulated().traffic().interruptReports == 1; }));
    EXPECT_TRUE(request->waitUntilIdle(std::chrono::milliseconds(1000)));
    EXPECT_EQ(reportCount(), 0u);

    auto live = reportRequest(10);
    ASSERT_EQ(hid_->submitRequest(live), KX_USB_STATUS_SUCCESS);
    ASSERT_TRUE(eventually([&] { return emulated().pendingInterruptRequests() == 1; }));
    bed_->detach(*camera_);
    EXPECT_TRUE(live->waitUntilIdle(std::chrono::milliseconds(1000)));
    // reportRequest gives no failure function, so losing the device ends the request without
    // adding a report.
    EXPECT_EQ(reportCount(), 0u);
    EXPECT_EQ(hid_->submitRequest(live), KX_USB_STATUS_NO_DEVICE);
}

}  // namespace
