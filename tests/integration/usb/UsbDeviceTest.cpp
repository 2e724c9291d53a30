// USB device objects: shared handles, kernel-driver detach and re-attach, interfaces, descriptors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "UsbTestSupport.hpp"
#include "kxtest/LogCapture.hpp"
#include "platform/libusb/ContextLibusb.hpp"
#include "platform/libusb/DeviceHandleRegistry.hpp"
#include "platform/libusb/EnumeratorLibusb.hpp"
#include "platform/libusb/UsbDevice.hpp"
#include "platform/libusb/UsbMessenger.hpp"

namespace {

using namespace libkxsensor;
using namespace libkxsensor::pal;
using testing::ElementsAre;
using testing::IsEmpty;

// Checks device objects, the native handle they share, kernel-driver detach and the descriptor
// view against one emulated camera on bus 1, port 2. SetUp attaches the camera and takes its class
// 0xFF and class 3 records, from which the tests create device objects. A claim made through a
// messenger stays with the shared handle, so claims and driver bindings change back only when the
// last device object on that handle goes. openCount() looks up the current context and the device
// at each call, so its answer is for whichever context is shared at that moment.
class UsbDeviceTest : public kxtest::UsbBedTest {
protected:
    void SetUp() override {
        UsbBedTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // attach below would run on an inactive bed.
        if (IsSkipped()) {
            return;
        }
        camera_ = &bed_->attach(kxemu::tofCamera(devicenames::UsbLocation{1, {2}}, "TOF0002"));
        vendorRecord_ = recordOf(emulated(), 0xFF);
        hidRecord_ = recordOf(emulated(), 3);
    }

    kxemu::EmulatedUsbDevice& emulated() { return camera_->device(); }
    // Finds the device by the id of the vendor record. The HID record has the same id, so objects
    // made from either record are counted together.
    int32_t openCount() {
        return deviceHandleOpenCount(currentContext()->nativeContext(), findDevice(vendorRecord_.id));
    }

    kxemu::EmulatedCamera* camera_ = nullptr;
    UsbInterfaceInfo vendorRecord_;
    UsbInterfaceInfo hidRecord_;
};

TEST_F(UsbDeviceTest, DeviceObjectsOfOnePhysicalDeviceShareOneHandle) {
    auto vendorDevice = createUsbDevice(vendorRecord_, 0);
    auto hidDevice = createUsbDevice(hidRecord_, 0);
    ASSERT_NE(vendorDevice, nullptr);
    ASSERT_NE(hidDevice, nullptr);
    EXPECT_EQ(openCount(), 2);
    EXPECT_EQ(vendorDevice->getInfo().mi, 0);
    EXPECT_EQ(hidDevice->getInfo().mi, 7);

    // The argument of open() chooses the interface, not the record the object was made from: this
    // object's record names interface 7, yet interface 0 is opened.
    auto messenger = hidDevice->open(0);
    vendorDevice.reset();
    EXPECT_EQ(openCount(), 1);
    // The handle still carries transfers for the other object.
    uint8_t descriptor[18];
    uint32_t transferred = 0;
    // A standard GET_DESCRIPTOR request (0x80, 6) for the device descriptor (0x0100), which is 18
    // bytes long.
    EXPECT_EQ(messenger->controlTransfer(0x80, 6, 0x0100, 0, descriptor, sizeof descriptor, transferred, 1000),
              KX_USB_STATUS_SUCCESS);
    EXPECT_EQ(transferred, 18u);

    messenger.reset();
    hidDevice.reset();
    EXPECT_EQ(openCount(), 0);
}

// Follows interface 7 from its kernel driver to a claim and back. Dropping both messengers leaves
// the claim in place; resetting the device, the only owner of the handle here, releases the
// interface and binds the driver again.
TEST_F(UsbDeviceTest, ClaimDetachesTheBoundKernelDriverAndTheLastReleaseReattachesIt) {
    ASSERT_TRUE(emulated().kernelDriverBound(7));
    kxtest::LogCapture log;
    auto device = createUsbDevice(hidRecord_, 0);
    auto messenger = device->open(7);
    ASSERT_NE(messenger, nullptr);
    EXPECT_FALSE(emulated().kernelDriverBound(7));
    EXPECT_THAT(emulated().claimedInterfaces(), ElementsAre(7));
    EXPECT_EQ(log.find("handle_libusb - detach kernel driver", google::GLOG_ERROR).size(), 1u);

    // Opening again claims on the same handle without another detach.
    auto second = device->open(7);
    EXPECT_EQ(log.find("handle_libusb - detach kernel driver").size(), 1u);
    second.reset();
    messenger.reset();
    EXPECT_THAT(emulated().claimedInterfaces(), ElementsAre(7));  // stays claimed on the shared handle

    device.reset();
    EXPECT_THAT(emulated().claimedInterfaces(), IsEmpty());
    EXPECT_TRUE(emulated().kernelDriverBound(7));
}

// Interface 3 is a video control interface and 4 the streaming interface that belongs to it.
// Opening 3 claims both; dropping the messenger gives 4 back while 3 stays claimed on the handle,
// so the list goes from 3, 4 to 3.
TEST_F(UsbDeviceTest, VideoControlInterfaceClaimsItsStreamingInterfaces) {
    auto device = createUsbDevice(vendorRecord_, 0);
    const auto control = device->getInterface(3);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->getClass(), 0x0E);
    EXPECT_EQ(control->getSubclass(), 1);
    const auto associated = control->getAssociatedInterfaces();
    ASSERT_EQ(associated.size(), 1u);
    EXPECT_EQ(associated[0]->getNumber(), 4);
    EXPECT_EQ(associated[0]->getAltSettingCount(), 2);
    EXPECT_THAT(device->getInterface(0)->getAssociatedInterfaces(), IsEmpty());

    auto messenger = device->open(3);
    EXPECT_THAT(emulated().claimedInterfaces(), ElementsAre(3, 4));
    messenger.reset();
    EXPECT_THAT(emulated().claimedInterfaces(), ElementsAre(3));
}

TEST_F(UsbDeviceTest, InterfacesEndpointsAndDescriptorsFollowTheDescriptors) {
    auto device = createUsbDevice(vendorRecord_, 0);
    EXPECT_EQ(device->getInterfaces().size(), 8u);
    // The eight interfaces are numbered 0 to 7, so 8 is the first number that gives null, from
    // getInterface() and open() alike.
    EXPECT_EQ(device->getInterface(8), nullptr);
    EXPECT_EQ(device->open(8), nullptr);

    const auto hid = device->getInterface(7);
    // The arguments are the direction bit and the transfer type: 0x80 with 3 is interrupt in, 0
    // with 2 is bulk out. The address holds the direction too, so endpoint 2 in is 0x82.
    const auto interruptIn = hid->firstEndpoint(0x80, 3);
    ASSERT_NE(interruptIn, nullptr);
    EXPECT_EQ(interruptIn->getAddress(), 0x82);
    EXPECT_EQ(interruptIn->getDirection(), 0x80);
    EXPECT_EQ(interruptIn->getMaxPacketSize(), 64);
    EXPECT_EQ(interruptIn->getInterfaceNumber(), 7);
    EXPECT_EQ(hid->firstEndpoint(0, 3), nullptr);
    const auto bulkOut = device->getInterface(0)->firstEndpoint(0, 2);
    ASSERT_NE(bulkOut, nullptr);
    EXPECT_EQ(bulkOut->getAddress(), 0x01);
    EXPECT_EQ(bulkOut->getDirection(), 0);

    // Device descriptor, then every alternate setting with its class-specific descriptors.
    std::vector<uint8_t> types;
    for (const UsbDescriptor& descriptor : device->getDescriptors()) {
        types.push_back(descriptor.type);
        EXPECT_EQ(descriptor.data.size(), descriptor.length);
    }
    // One video function: the control interface (0x04) with its class-specific descriptor (0x24),
    // then the two alternate settings of the streaming interface, of which only one has a
    // class-specific descriptor.
    const std::vector<uint8_t> uvcFunction = {0x04, 0x24, 0x04, 0x24, 0x04};
    // The device descriptor and the vendor interface come first, then three video functions, then
    // the HID interface with its 0x21 descriptor: 2 + 3 * 5 + 2 = 19 entries. Endpoint descriptors
    // (0x05) are not in the list.
    std::vector<uint8_t> expected = {0x01, 0x04};
    for (int i = 0; i < 3; ++i) {
        expected.insert(expected.end(), uvcFunction.begin(), uvcFunction.end());
    }
    expected.insert(expected.end(), {0x04, 0x21});
    EXPECT_EQ(types, expected);
    EXPECT_EQ(device->getDescriptors()[0].length, 18);
}

TEST_F(UsbDeviceTest, AFailedOpenLeavesNoEntryAndALaterAttemptOpens) {
    emulated().refuseOpen(true);
    kxtest::LogCapture log;
    EXPECT_EQ(createUsbDevice(vendorRecord_, 0), nullptr);
    EXPECT_TRUE(log.contains("failed to open usb device  :  error: KX_USB_STATUS_"));
    EXPECT_EQ(log.find("failed to create usb device at index: ", google::GLOG_WARNING).size(), 1u);
    // The failed open must not count as a user of the handle; otherwise the later success would
    // give 2 and not 1.
    EXPECT_EQ(openCount(), 0);

    emulated().refuseOpen(false);
    auto device = createUsbDevice(vendorRecord_, 0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(openCount(), 1);
}

// Holds one device object across a release of the shared context, so that a second context opens
// the same physical device. Handles are counted by context and device together, which gives 1 for
// each context and not 2 for either.
TEST_F(UsbDeviceTest, DeviceObjectsOfAnotherContextNeverShareItsHandle) {
    auto first = createUsbDevice(vendorRecord_, 0);
    ASSERT_NE(first, nullptr);
    // Taken before the release, since the helpers only see the shared context. Both pointers stay
    // usable because the first device object keeps its context alive.
    libusb_context* firstContext = currentContext()->nativeContext();
    libusb_device* firstDevice = findDevice(vendorRecord_.id);
    releaseUsbContext();

    queryUsbInterfaceInfos();
    auto second = createUsbDevice(vendorRecord_, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(currentContext()->nativeContext(), firstContext);
    EXPECT_EQ(openCount(), 1);
    EXPECT_EQ(deviceHandleOpenCount(firstContext, firstDevice), 1);

    // Each works on its own context.
    for (const auto& device : {first, second}) {
        auto messenger = device->open(0);
        uint8_t descriptor[18];
        uint32_t transferred = 0;
        EXPECT_EQ(messenger->controlTransfer(0x80, 6, 0x0100, 0, descriptor, sizeof descriptor, transferred, 1000),
                  KX_USB_STATUS_SUCCESS);
    }
}

}  // namespace
