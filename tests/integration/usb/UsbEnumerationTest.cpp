// The USB enumeration's interface records: ids, uids, hub ids, interface numbers and serials.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "UsbTestSupport.hpp"
#include "kxtest/LogCapture.hpp"
#include "platform/devicenames/DeviceNames.hpp"
#include "platform/libusb/EnumeratorLibusb.hpp"
#include "platform/libusb/UsbDevice.hpp"
#include "platform/pal/hid/HidEnumeration.hpp"
#include "platform/pal/usbvendor/VendorEnumeration.hpp"

namespace {

using namespace libkxsensor::pal;
using kxtest::UsbBedTest;
using testing::ElementsAre;
using testing::Field;

// Checks the interface records that USB enumeration gives, and the vendor and HID device lists,
// with emulated cameras at chosen buses and ports. The tests compare ids with the bus, port path
// and address of the emulated device, and uids and hub ids with values computed by the devicenames
// functions; a location without ports stands for the root hub of its bus. Serials take a separate
// step: a record leaves enumeration with an empty serial and getUsbSerialNumber() fills it in,
// while the entries of the device lists already carry theirs.
std::string rootHubInstance(uint8_t bus) {
    return devicenames::deviceInstancePart(devicenames::UsbLocation{bus, {}}, "");
}

// Keeps the order of the records, so the tests check the order of the interfaces along with their
// numbers.
std::vector<uint16_t> numbers(const std::vector<UsbInterfaceInfo>& infos) {
    std::vector<uint16_t> result;
    for (const auto& info : infos) {
        result.push_back(info.mi);
    }
    return result;
}

class UsbEnumerationTest : public UsbBedTest {};

TEST_F(UsbEnumerationTest, EveryInterfaceOfACompositeCameraSharesIdUidAndHubId) {
    auto& camera = bed_->attach(kxemu::tofCamera(devicenames::UsbLocation{1, {3}}, "TOF0001"));
    const auto infos = interfacesOf(camera.device());

    // Video-streaming interfaces (2, 4, 6) are not listed.
    ASSERT_THAT(numbers(infos), ElementsAre(0, 1, 3, 5, 7));
    // The uid of a composite device is made from vendor id, product id and serial, so it does not
    // change with the port the camera is plugged into.
    const std::string uid = devicenames::compositeUid(0x3A7E, 0x0668, "TOF0001");
    for (const auto& info : infos) {
        SCOPED_TRACE(info.mi);
        // An id is the bus, the port path and the device address joined by dashes. The address is
        // read from the emulated device, not fixed in the test.
        EXPECT_EQ(info.id, "1-3-" + std::to_string(camera.device().address()));
        EXPECT_EQ(info.uid, uid);
        EXPECT_EQ(info.hubId, rootHubInstance(1));
        EXPECT_EQ(info.vid, 0x3A7E);
        EXPECT_EQ(info.pid, 0x0668);
        EXPECT_EQ(info.usbSpec, 0x0300u);
        // Empty although the camera has the serial TOF0001 and its uid is built from it: the field
        // is left for getUsbSerialNumber().
        EXPECT_TRUE(info.serial.empty());
    }
    EXPECT_EQ(infos.front().cls, 0xFFu);
    EXPECT_EQ(infos[1].cls, 0x0Eu);
    EXPECT_EQ(infos.back().cls, 3u);
}

TEST_F(UsbEnumerationTest, RecordsCarryInterfaceNumbersAlsoWhereTheNumbersLeaveGaps) {
    // Without its vendor interface the camera numbers its interfaces from 1: the HID interface
    // is number 7 at position 6, and its record must name the interface the HID device opens.
    auto& camera = bed_->attach(kxemu::tofCamera(devicenames::UsbLocation{1, {2}}, "TOF0002", 0x0668, false));
    const auto infos = interfacesOf(camera.device());
    // The streaming interfaces are left out as well, so the HID record stands at index 3 of the
    // list and still has to say 7.
    ASSERT_THAT(numbers(infos), ElementsAre(1, 3, 5, 7));
    EXPECT_EQ(infos.back().cls, 3u);
    EXPECT_EQ(infos.back().uid, devicenames::compositeUid(0x3A7E, 0x0668, "TOF0002"));
}

// This camera has a hub of its own at port 1 of bus 2, with two USB devices behind it. The hub id
// names the nearest hub, not the root hub, so it ties the two together although their product ids
// and uids differ.
TEST_F(UsbEnumerationTest, TwoDevicesBehindTheCameraHubShareItsInstanceAsHubId) {
    auto& camera = bed_->attach(kxemu::quiloCamera(devicenames::UsbLocation{2, {1}}, "QL0001"));
    const auto main = interfacesOf(camera.device(0));
    const auto color = interfacesOf(camera.device(1));
    ASSERT_FALSE(main.empty());
    ASSERT_FALSE(color.empty());

    const std::string hubInstance = devicenames::deviceInstancePart(devicenames::UsbLocation{2, {1}}, "");
    EXPECT_EQ(main.front().hubId, hubInstance);
    EXPECT_EQ(color.front().hubId, hubInstance);
    // Ports along the path are joined by dots: bus 2, port 1, then port 1 of the camera's hub
    // gives 2-1.1.
    EXPECT_EQ(main.front().id, "2-1.1-" + std::to_string(camera.device(0).address()));
    EXPECT_EQ(main.front().uid, devicenames::compositeUid(0x3A7E, 0x0636, "QL0001"));
    EXPECT_EQ(color.front().uid, devicenames::compositeUid(0x3A7E, 0x0536, "QL0001"));
    // Hubs have no records of their own.
    for (const auto& info : libkxsensor::pal::queryUsbInterfaceInfos()) {
        // Class 9 is the USB hub class. The loop goes over the whole list, which would otherwise
        // include the root hub and the camera's hub.
        EXPECT_NE(info.cls, 9u);
    }
}

TEST_F(UsbEnumerationTest, SingleInterfaceDeviceTakesItsUidFromTheDevicePath) {
    auto& unnamed = bed_->attach(kxemu::bootCamera(devicenames::UsbLocation{1, {4}}));
    auto serialDescription = kxemu::bootCamera(devicenames::UsbLocation{1, {5}});
    // Set on the description before the attach, so the device has its serial from the start.
    serialDescription.devices[0].serial = "BOOT5";
    auto& named = bed_->attach(serialDescription);

    const auto unnamedInfos = interfacesOf(unnamed.device());
    const auto namedInfos = interfacesOf(named.device());
    ASSERT_EQ(unnamedInfos.size(), 1u);
    ASSERT_EQ(namedInfos.size(), 1u);
    // The instance part of a device without a serial is made from its place; with a serial it is
    // the serial, which holds no uid.
    EXPECT_EQ(unnamedInfos[0].uid, devicenames::nameHash("usb1"));
    EXPECT_EQ(namedInfos[0].uid, "");
    // An empty uid does not cost the record its hub id.
    EXPECT_EQ(namedInfos[0].hubId, rootHubInstance(1));
}

// Runs a table of serial descriptors, each on a camera of its own, then checks with one more
// camera that a repeated list query does not read the serial again.
TEST_F(UsbEnumerationTest, SerialIsReadOnceLowerCasedAndHoldsOnlyReceivedBytes) {
    struct Case {
        const char* name;
        std::vector<uint8_t> descriptor;  // empty: the camera's own serial string
        bool failFirstRequest;
        std::string expected;
    };
    // A string descriptor starts with its length and the type 3, followed by two-byte characters.
    // With a length of 10, bytes 2 to 9 hold A, 1, b and 2, each followed by a zero; dropping the
    // zeros and lower-casing gives a1b2. A length of 2 leaves no room for text, so the serial is
    // empty.
    const std::vector<Case> cases = {
        {"own string", {}, false, "ser1ab"},
        {"zero bytes dropped", {10, 3, 'A', 0, '1', 0, 'b', 0, '2', 0}, false, "a1b2"},
        // Claims 40 bytes, sends 8: only what arrived is used.
        {"short descriptor", {40, 3, 'X', 0, 'Y', 0, 'Z', 0}, false, "xyz"},
        {"length below three", {2, 3}, false, ""},
        {"failed first request", {}, true, ""},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Cameras of earlier rounds stay attached, so each round needs a free port; ports count
        // from 1, hence i + 1.
        auto& camera =
            bed_->attach(kxemu::tofCamera(devicenames::UsbLocation{1, {static_cast<uint8_t>(i + 1)}}, "SER1AB"));
        if (!cases[i].descriptor.empty()) {
            // Index 3 is where the camera's serial string is read from, so this replaces SER1AB
            // for this round.
            camera.device().setStringDescriptor(3, cases[i].descriptor);
        }
        if (cases[i].failFirstRequest) {
            camera.device().injectFault(kxemu::UsbTransfer::Control, kxemu::UsbFault::Stall);
        }
        auto infos = interfacesOf(camera.device());
        ASSERT_FALSE(infos.empty());
        // True even where the serial comes out empty, as after the stalled request. False is the
        // answer for a record whose device is not found.
        EXPECT_TRUE(getUsbSerialNumber(infos[0]));
        EXPECT_EQ(infos[0].serial, cases[i].expected);
    }

    // The cached lists read each new interface's serial once.
    auto& camera = bed_->attach(kxemu::tofCamera(devicenames::UsbLocation{2, {1}}, "TOFSER"));
    const auto first = queryUsbDeviceInfo();
    // Taken after the first query, which had to read the serial. An unchanged count after the
    // second shows that the serial came from the cache and not from the camera.
    const uint64_t controlAfterFirst = camera.device().traffic().controlTransfers;
    const auto second = queryUsbDeviceInfo();
    EXPECT_EQ(camera.device().traffic().controlTransfers, controlAfterFirst);
    ASSERT_EQ(first.size(), second.size());
    for (const auto* list : {&first, &second}) {
        // Looks for one matching entry and not for an exact list, because the cameras from the
        // table are still attached and listed too.
        EXPECT_THAT(*list, testing::Contains(testing::AllOf(Field(&UsbDeviceInfo::pid, 0x0668),
                                                            Field(&UsbDeviceInfo::serial, "tofser"))));
    }
}

TEST_F(UsbEnumerationTest, SerialOfAnUnknownDeviceOrOneWithoutSerialString) {
    auto& camera = bed_->attach(kxemu::bootCamera(devicenames::UsbLocation{1, {2}}));
    auto infos = interfacesOf(camera.device());
    ASSERT_EQ(infos.size(), 1u);
    // A value set beforehand shows whether the call wrote the field: a known device without a
    // serial string clears it, an unknown device leaves it as it was.
    infos[0].serial = "kept";
    EXPECT_TRUE(getUsbSerialNumber(infos[0]));
    EXPECT_EQ(infos[0].serial, "");
    // Without a serial string there is nothing to ask for, so no control transfer is sent at all.
    EXPECT_EQ(camera.device().traffic().controlTransfers, 0u);

    kxtest::LogCapture log;
    UsbInterfaceInfo unknown;
    unknown.id = "9-9-99";
    unknown.serial = "kept";
    EXPECT_FALSE(getUsbSerialNumber(unknown));
    EXPECT_EQ(unknown.serial, "kept");
    EXPECT_TRUE(log.contains("Can not find device to get device serial number"));
}

// The second argument is the number of retries. With 0 the call gives up after the first lookup
// and logs no retry; with 1 it logs one, waits at least 500 ms and looks again before it returns
// null.
TEST_F(UsbEnumerationTest, CreatingAnUnknownDeviceRetriesOnceWhenAsked) {
    bed_->attach(kxemu::tofCamera(devicenames::UsbLocation{1, {3}}));
    UsbInterfaceInfo unknown;
    unknown.id = "9-9-99";

    kxtest::LogCapture log;
    EXPECT_EQ(createUsbDevice(unknown, 0), nullptr);
    EXPECT_FALSE(log.contains("retry to create usb device: "));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(createUsbDevice(unknown, 1), nullptr);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(log.find("retry to create usb device: 9-9-99", google::GLOG_INFO).size(), 1u);
}

// The lists keep the order in which cameras appeared. TOFB enters at index 1 behind TOFA, moves to
// index 0 when TOFA leaves, and TOFA then comes back behind it, although its port number is lower.
TEST_F(UsbEnumerationTest, CamerasPluggedAndUnpluggedAtRunTimeEnterAndLeaveTheLists) {
    auto& first = bed_->attach(kxemu::tofCamera(devicenames::UsbLocation{1, {1}}, "TOFA"));
    ASSERT_EQ(queryUsbDeviceInfo().size(), 1u);
    ASSERT_EQ(queryHidDeviceInfo().size(), 1u);

    bed_->attach(kxemu::tofCamera(devicenames::UsbLocation{1, {2}}, "TOFB"));
    auto vendors = queryUsbDeviceInfo();
    ASSERT_EQ(vendors.size(), 2u);
    EXPECT_EQ(vendors[1].serial, "tofb");
    EXPECT_EQ(queryHidDeviceInfo().size(), 2u);

    bed_->detach(first);
    vendors = queryUsbDeviceInfo();
    ASSERT_EQ(vendors.size(), 1u);
    EXPECT_EQ(vendors[0].serial, "tofb");
    EXPECT_EQ(queryHidDeviceInfo().size(), 1u);

    // Back again: a new entry at the end, its serial read anew.
    bed_->attach(kxemu::tofCamera(devicenames::UsbLocation{1, {1}}, "TOFA"));
    vendors = queryUsbDeviceInfo();
    ASSERT_EQ(vendors.size(), 2u);
    EXPECT_EQ(vendors[1].serial, "tofa");
    EXPECT_EQ(vendors[1].path, vendors[1].id);
}

// Attaches three cameras of which one may be listed. The first has a foreign vendor id, the second
// has the right one but no uid, and the third passes both tests.
TEST_F(UsbEnumerationTest, OnlyTheMakersInterfacesOfTheRightClassAreListed) {
    auto other = kxemu::tofCamera(devicenames::UsbLocation{1, {1}}, "OTHER");
    // Only the vendor id differs from a camera that would be listed, so nothing else can be the
    // reason it is left out.
    other.devices[0].vid = 0x1234;
    bed_->attach(other);
    auto dropped = kxemu::bootCamera(devicenames::UsbLocation{1, {2}}, 0x060F);
    dropped.devices[0].serial = "BOOTSER";  // a serial leaves a single-interface device without uid
    bed_->attach(dropped);
    bed_->attach(kxemu::bellwickCamera(devicenames::UsbLocation{1, {3}}, "BW", true));

    kxtest::LogCapture log;
    const auto vendors = queryUsbDeviceInfo();
    ASSERT_EQ(vendors.size(), 1u);
    EXPECT_EQ(vendors[0].pid, 0x0630);
    EXPECT_EQ(vendors[0].mi, 0);
    EXPECT_EQ(
        log.find("Kavrix vendor devcie(0x3a7e-0x060f) found, but uid is null, drop it!", google::GLOG_ERROR).size(),
        1u);
    const auto hids = queryHidDeviceInfo();
    // The same camera as in the vendor list, found by its other interface: number 0 there, number
    // 7 here.
    ASSERT_EQ(hids.size(), 1u);
    EXPECT_EQ(hids[0].pid, 0x0630);
    EXPECT_EQ(hids[0].mi, 7);
    EXPECT_EQ(hids[0].serial, "bw");
}

}  // namespace
