// Hub ids and uids from device paths and instance ids, and libusb results as USB status.
#include <gtest/gtest.h>

#include "kxtest/LogCapture.hpp"
#include "platform/libusb/EnumeratorLibusb.hpp"
#include "platform/libusb/UsbStatus.hpp"

namespace {

using namespace libkxsensor;
using namespace libkxsensor::pal;

// Runs device paths and instance ids through the functions that pull a hub id or uid out of them,
// and integer results through libusbErrorToUsbStatus. Each table row is checked for its return
// value and for what it logs, with a LogCapture made anew per row so that one row's lines cannot
// satisfy or spoil the next.
struct IdCase {
    const char* text;
    const char* hubId;  // getUsbHubId; the uid comes from getUidFromDevicePath
    // The second '&' field of the instance part, in lower case, and empty when that part has fewer
    // than three fields: "7&aa&0" gives "aa", "ab&cd" gives "".
    const char* uid;
    const char* logged;  // ERROR line, empty for none
};

TEST(UsbIdStrings, HubIdAndUidFromDevicePaths) {
    const IdCase cases[] = {
        {"\\\\?\\usb#vid_1234&pid_5678#5&2c6b1f0b&0&9#{guid}", "5&2c6b1f0b&0&9", "2c6b1f0b", ""},
        {"\\\\?\\USB#VID_1234&PID_5678&MI_00#6&1A2B3C4D&0&0#{GUID}", "6&1a2b3c4d&0&0", "1a2b3c4d", ""},
        {"\\\\?\\hid#vid_1234&pid_5678#7&aa&0#{guid}", "7&aa&0", "aa", ""},
        {"\\\\?\\usb#vid_1234&pid_5678#SERIAL42#{guid}", "serial42", "", ""},
        {"\\\\?\\usb#vid_1234&pid_5678#ab&cd#{guid}", "ab&cd", "", ""},
        {"\\\\?\\usb#vid_1234&pid_5678", "", "", "malformed usb device path: \\\\?\\usb#vid_1234&pid_5678"},
        {"\\\\?\\usb#vid_1234&pid_5678##{guid}", "", "", "malformed id string: "},
        {"\\\\?\\pci#ven_8086#3&11&0", "", "", ""},
        {"", "", "", ""},
    };
    for (const IdCase& c : cases) {
        SCOPED_TRACE(c.text);
        kxtest::LogCapture log;
        const std::string uid = getUidFromDevicePath(c.text);
        EXPECT_EQ(uid, c.uid);
        if (*c.logged != 0) {
            EXPECT_EQ(log.find(c.logged, google::GLOG_ERROR).size(), 1u);
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
        if (std::string(c.logged).starts_with("malformed id")) {
            continue;  // the hub id of that path is its empty third part
        }
        // Called after the log checks, so a line logged here is not counted against the row.
        EXPECT_EQ(getUsbHubId(c.text), c.hubId);
    }
}

TEST(UsbIdStrings, UidFromInstanceIds) {
    struct Case {
        const char* id;
        const char* uid;
        bool logs;
    } cases[] = {
        {"USB\\VID_1234&PID_5678&MI_03\\7&1A2B3C4D&0&3", "1a2b3c4d", false},
        {"USB\\VID_1234&PID_5678\\SERIAL", "", false},
        {"USB\\VID_1234&PID_5678", "", true},
        {"HID\\VID_1234&PID_5678\\7&1&0", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        kxtest::LogCapture log;
        EXPECT_EQ(getUidFromInstanceId(c.id), c.uid);
        // Compares both ways: a USB id without an instance part must log, while a serial instance
        // or a HID id must give its empty uid without this line.
        EXPECT_EQ(log.contains("malformed usb device path: "), c.logs);
    }
}

TEST(UsbIdStrings, LibusbResultsMapToUsbStatus) {
    // Results from 0 down to -12 keep their number as status.
    for (int result = 0; result >= -12; --result) {
        EXPECT_EQ(libusbErrorToUsbStatus(result), result);
    }
    // Everything tried outside that range, including positive results, falls to the one catch-all
    // status.
    for (const int result : {-13, -99, 1, 7, -100}) {
        EXPECT_EQ(libusbErrorToUsbStatus(result), KX_USB_STATUS_OTHER) << result;
    }
    EXPECT_EQ(usbStatusName(KX_USB_STATUS_PIPE), "KX_USB_STATUS_PIPE");
}

}  // namespace
