// The device-name rules: locations, the hash, instance parts and the paths of composite devices.
#include <gtest/gtest.h>

#include "platform/devicenames/DeviceNames.hpp"

namespace devicenames {
namespace {

TEST(DeviceNames, LocationTextAndParent) {
    // The first number is the bus and the list is the chain of ports. parent() takes off the last
    // port, and with no port left the text changes to the "usb2" form of a root hub.
    const UsbLocation camera{2, {1, 4}};
    EXPECT_EQ(camera.text(), "2-1.4");
    EXPECT_EQ(camera.parent().text(), "2-1");
    EXPECT_EQ(camera.parent().parent().text(), "usb2");
    EXPECT_TRUE(camera.parent().parent().isRootHub());
}

TEST(DeviceNames, HashIsFnv1a32) {
    // Empty text leaves the FNV-1a start value untouched, so the first case checks that value and
    // the other two the mixing. The result is eight lower-case hex digits.
    EXPECT_EQ(nameHash(""), "811c9dc5");
    EXPECT_EQ(nameHash("a"), "e40c292c");
    EXPECT_EQ(nameHash("foobar"), "bf9cf968");
}

TEST(DeviceNames, InstancePartFromSerialOrLocation) {
    const UsbLocation location{1, {3, 2}};
    EXPECT_EQ(deviceInstancePart(location, "AB12cd"), "AB12cd");
    // The fallback is built from the parent's location and the device's own port: 1-3.2 gives the
    // hash of "1-3" and ends in 2.
    const std::string generated = "5&" + nameHash("1-3") + "&0&2";
    // An empty serial cannot tell devices apart, and '#', '&' and the backslash separate the parts
    // of the names built below. A blank or a byte outside ASCII also leads to the generated form.
    for (const char* unusable : {"", "a#b", "a&b", "a\\b", "a b", "caf\xc3\xa9"}) {
        EXPECT_EQ(deviceInstancePart(location, unusable), generated) << unusable;
    }
    // A root hub has no port, so its serial is not used, and the hash is taken over the bare bus
    // number "3", not over "usb3".
    EXPECT_EQ(deviceInstancePart(UsbLocation{3, {}}, "ignored"), "4&" + nameHash("3") + "&0&0");
}

TEST(DeviceNames, PathsOfACompositeDevice) {
    const std::string instance = "5&1a2b3c4d&0&2";
    const std::string uid = compositeUid(0x3A7E, 0x0632, instance);
    // The hash runs over the lower-case instance id, so SERIAL9 and serial9 lead to the same uid.
    EXPECT_EQ(uid, nameHash("usb\\vid_3a7e&pid_0632\\5&1a2b3c4d&0&2"));
    EXPECT_EQ(compositeUid(0x3A7E, 0x0632, "SERIAL9"), nameHash("usb\\vid_3a7e&pid_0632\\serial9"));

    EXPECT_EQ(devicePath(0x3A7E, 0x0632, instance),
              "\\\\?\\usb#vid_3a7e&pid_0632#5&1a2b3c4d&0&2#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
    // The extra true changes the class id in braces, while the rest of the path follows the same
    // pattern.
    EXPECT_EQ(devicePath(0x05E3, 0x0610, instance, true),
              "\\\\?\\usb#vid_05e3&pid_0610#5&1a2b3c4d&0&2#{f18a0e88-c30c-11d0-8815-00a0c906bed8}");
    EXPECT_EQ(deviceInstanceId(0x3A7E, 0x0632, "ab12"), "USB\\VID_3A7E&PID_0632\\ab12");

    // The interface number appears twice, as two digits after mi_ and as four at the end of the
    // instance. The kind selects the class id and whether the path ends in \global.
    EXPECT_EQ(interfacePath(0x3A7E, 0x0632, 2, uid, InterfacePathKind::VideoCapture),
              "\\\\?\\usb#vid_3a7e&pid_0632&mi_02#6&" + uid + "&0&0002#{e5323777-f976-4f5b-9b55-b94699c46e44}\\global");
    EXPECT_EQ(interfacePath(0x3A7E, 0x0632, 4, uid, InterfacePathKind::UsbDevice),
              "\\\\?\\usb#vid_3a7e&pid_0632&mi_04#6&" + uid + "&0&0004#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
    EXPECT_EQ(interfacePath(0x3A7E, 0x0632, 2, uid, InterfacePathKind::Capture),
              "\\\\?\\usb#vid_3a7e&pid_0632&mi_02#6&" + uid + "&0&0002#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global");
    // The HID node is a child of the interface, so its instance part hashes the interface's own
    // lower-case instance id, which already contains the uid.
    EXPECT_EQ(hidInterfacePath(0x3A7E, 0x0632, 6, uid),
              "\\\\?\\hid#vid_3a7e&pid_0632&mi_06#7&" + nameHash("usb\\vid_3a7e&pid_0632&mi_06\\6&" + uid + "&0&0006") +
                  "&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}");
    // Instance ids carry the uid in upper case, whereas the paths above keep it in lower case.
    std::string upperUid = uid;
    for (char& c : upperUid)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(interfaceInstanceId(0x3A7E, 0x0632, 3, uid), "USB\\VID_3A7E&PID_0632&MI_03\\6&" + upperUid + "&0&0003");
}

}  // namespace
}  // namespace devicenames
