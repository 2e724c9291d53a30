// Parsing Windows device paths and ids, with the log lines of malformed ones.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "kxtest/LogCapture.hpp"
#include "platform/win/UsbPaths.hpp"

namespace libkxsensor::pal {
namespace {

// Outputs start at these values, so a test sees which ones a parser reached.
constexpr uint16_t kUntouched = 0xAAAA;
// An empty string would not do as the marker, because a parser sets the uid to "" when the
// instance part is a serial.
const std::string kUntouchedText = "untouched";

// In the tables, {} stands for a parser that wrote nothing. The defaulted comparison covers all
// five members, so a write to an output that should have been left alone fails the case.
struct Outputs {
    uint16_t vid = kUntouched;
    uint16_t pid = kUntouched;
    uint16_t mi = kUntouched;
    std::string uid = kUntouchedText;
    std::string text = kUntouchedText;  // interface class, serial or hub id
    bool operator==(const Outputs&) const = default;
};

// One row, shared by the four suites below. An output that a suite does not pass to its parser is
// expected to keep its starting value.
struct PathCase {
    const char* name;
    std::string input;
    bool parses;
    Outputs outputs;
    std::optional<std::string> error;  // the one ERROR line, if any
};

std::string caseName(const testing::TestParamInfo<PathCase>& info) { return info.param.name; }

// Without an expected error the log must be empty altogether; otherwise it must hold exactly that
// one line.
void expectLog(const kxtest::LogCapture& log, const std::optional<std::string>& error) {
    const auto lines = log.lines();
    if (!error) {
        // The message after << is evaluated only when the check fails, so front() is never called
        // on an empty list.
        EXPECT_TRUE(lines.empty()) << lines.front().message;
        return;
    }
    // Stops here on a wrong count, as the checks below read the first line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].severity, google::GLOG_ERROR);
    EXPECT_EQ(lines[0].message, *error);
}

const std::string kVideo = "{e5323777-f976-4f5b-9b55-b94699c46e44}\\global";
// Expected also for a path with its class in capitals, since the parser gives text back in lower
// case.
const std::string kUsb = "{a5dcbf10-6530-11d2-901f-00c04fb951ed}";

class MultipleInterfacePath : public testing::TestWithParam<PathCase> {};

TEST_P(MultipleInterfacePath, Parses) {
    const PathCase& c = GetParam();
    kxtest::LogCapture log;
    Outputs out;
    // Outputs are written in the order vid, pid, mi, uid, and a failure leaves the earlier ones
    // set. For "vid_3a7e&pid_0636&mi_x1" the parser returns false with 0x3A7E and 0x0636 stored
    // and the other three untouched.
    EXPECT_EQ(parseUsbPathMultipleInterface(out.vid, out.pid, out.mi, out.uid, c.input, out.text), c.parses);
    EXPECT_EQ(out, c.outputs);
    expectLog(log, c.error);
}

// A number is read up to the first character that is no digit: "vid_12zz" gives 0x0012 and "mi_1x"
// gives 1, but "vid_zz7e" has no leading digit and fails. The width is checked too, so "vid_3a7"
// and "mi_002" are refused. A missing mi, a missing class piece or an instance part with fewer
// than three '&' fields is no error; the last gives an empty uid. An unknown prefix is turned down
// without a log line, whereas a known one with too few pieces is logged, in lower case.
INSTANTIATE_TEST_SUITE_P(
    Paths, MultipleInterfacePath,
    testing::Values(
        PathCase{"VideoInterface",
                 "\\\\?\\usb#vid_3a7e&pid_0636&mi_02#6&1a2b3c4d&0&0002#" + kVideo,
                 true,
                 {0x3A7E, 0x0636, 2, "1a2b3c4d", kVideo},
                 std::nullopt},
        PathCase{"Capitals",
                 "\\\\?\\USB#VID_3A7E&PID_0636&MI_00#6&ABCDEF12&0&0000#{A5DCBF10-6530-11D2-901F-00C04FB951ED}",
                 true,
                 {0x3A7E, 0x0636, 0, "abcdef12", kUsb},
                 std::nullopt},
        PathCase{"HidInterface",
                 "\\\\?\\hid#vid_3a7e&pid_0668&mi_07#7&2b3c4d5e&0&0000#{4d1e55b2}",
                 true,
                 {0x3A7E, 0x0668, 7, "2b3c4d5e", "{4d1e55b2}"},
                 std::nullopt},
        PathCase{"NoInterfaceNumber",
                 "\\\\?\\usb#vid_3a7e&pid_0501#5&11223344&0&3#" + kUsb,
                 true,
                 {0x3A7E, 0x0501, kUntouched, "11223344", kUsb},
                 std::nullopt},
        PathCase{"SerialAsInstance",
                 "\\\\?\\usb#vid_3a7e&pid_0660#QII0001#" + kUsb,
                 true,
                 {0x3A7E, 0x0660, kUntouched, "", kUsb},
                 std::nullopt},
        PathCase{"TwoInstanceFields",
                 "\\\\?\\usb#vid_3a7e&pid_0660&mi_00#5&abc#" + kUsb,
                 true,
                 {0x3A7E, 0x0660, 0, "", kUsb},
                 std::nullopt},
        PathCase{"NoClassPiece",
                 "\\\\?\\usb#vid_3a7e&pid_0636&mi_04#6&1a2b3c4d&0&0004",
                 true,
                 {0x3A7E, 0x0636, 4, "1a2b3c4d", kUntouchedText},
                 std::nullopt},
        PathCase{"DigitsUpToTheFirstOther",
                 "\\\\?\\usb#vid_12zz&pid_0g00&mi_1x#6&a&0",
                 true,
                 {0x0012, 0x0000, 1, "a", kUntouchedText},
                 std::nullopt},
        PathCase{"ForeignPrefix", "\\\\?\\root#image#0000#" + kVideo, false, {}, std::nullopt},
        PathCase{"SoftwareDevice",
                 "\\\\?\\swd#vid_3a7e&pid_0636&mi_00#6&1a2b3c4d&0&0000#" + kVideo,
                 false,
                 {},
                 std::nullopt},
        PathCase{"Empty", "", false, {}, std::nullopt},
        PathCase{"TooFewPieces",
                 "\\\\?\\USB#VID_3A7E&PID_0636",
                 false,
                 {},
                 "malformed usb device path: \\\\?\\usb#vid_3a7e&pid_0636"},
        PathCase{
            "VidNotHex", "\\\\?\\usb#vid_zz7e&pid_0636#6&a&0", false, {}, "malformed vid string: vid_zz7e&pid_0636"},
        PathCase{
            "VidTooShort", "\\\\?\\usb#vid_3a7&pid_0636#6&a&0", false, {}, "malformed vid string: vid_3a7&pid_0636"},
        PathCase{"NoPid",
                 "\\\\?\\usb#vid_3a7e#6&a&0",
                 false,
                 {0x3A7E, kUntouched, kUntouched, kUntouchedText, kUntouchedText},
                 "malformed pid string: vid_3a7e"},
        PathCase{"PidNotHex",
                 "\\\\?\\usb#vid_3a7e&pid_xyzw&mi_00#6&a&0",
                 false,
                 {0x3A7E, kUntouched, kUntouched, kUntouchedText, kUntouchedText},
                 "malformed pid string: vid_3a7e&pid_xyzw&mi_00"},
        PathCase{"MiNotDecimal",
                 "\\\\?\\usb#vid_3a7e&pid_0636&mi_x1#6&a&0",
                 false,
                 {0x3A7E, 0x0636, kUntouched, kUntouchedText, kUntouchedText},
                 "malformed mi string: vid_3a7e&pid_0636&mi_x1"},
        PathCase{"MiTooLong",
                 "\\\\?\\usb#vid_3a7e&pid_0636&mi_002#6&a&0",
                 false,
                 {0x3A7E, 0x0636, kUntouched, kUntouchedText, kUntouchedText},
                 "malformed mi string: vid_3a7e&pid_0636&mi_002"}),
    caseName);

class SingleInterfacePath : public testing::TestWithParam<PathCase> {};

TEST_P(SingleInterfacePath, Parses) {
    const PathCase& c = GetParam();
    kxtest::LogCapture log;
    Outputs out;
    // This parser takes no mi or uid, and its text output is the serial instead of the interface
    // class.
    EXPECT_EQ(parseUsbPathSingleInterface(out.vid, out.pid, out.text, c.input), c.parses);
    EXPECT_EQ(out, c.outputs);
    expectLog(log, c.error);
}

// The serial is the whole third piece in lower case. A generated instance such as "5&11223344&0&3"
// is therefore returned undivided, where the parser for multiple interfaces would take "11223344"
// out of it.
INSTANTIATE_TEST_SUITE_P(
    Paths, SingleInterfacePath,
    testing::Values(PathCase{"SerialInLowerCase",
                             "\\\\?\\usb#vid_3a7e&pid_0660#QII0001#" + kUsb,
                             true,
                             {0x3A7E, 0x0660, kUntouched, kUntouchedText, "qii0001"},
                             std::nullopt},
                    PathCase{"GeneratedInstance",
                             "\\\\?\\usb#vid_3a7e&pid_0501#5&11223344&0&3#" + kUsb,
                             true,
                             {0x3A7E, 0x0501, kUntouched, kUntouchedText, "5&11223344&0&3"},
                             std::nullopt},
                    PathCase{"ForeignPrefix", "\\\\?\\root#camera#0000#" + kUsb, false, {}, std::nullopt},
                    PathCase{"TooFewPieces",
                             "\\\\?\\usb#vid_3a7e&pid_0660",
                             false,
                             {},
                             "malformed usb device path: \\\\?\\usb#vid_3a7e&pid_0660"},
                    PathCase{"NoPid",
                             "\\\\?\\usb#vid_3a7e#QII0001#" + kUsb,
                             false,
                             {0x3A7E, kUntouched, kUntouched, kUntouchedText, kUntouchedText},
                             "malformed pid string: vid_3a7e"}),
    caseName);

class DeviceInstanceId : public testing::TestWithParam<PathCase> {};

TEST_P(DeviceInstanceId, Parses) {
    const PathCase& c = GetParam();
    kxtest::LogCapture log;
    Outputs out;
    // The class text is not passed, since an instance id has no class piece.
    EXPECT_EQ(parseDeviceId(out.vid, out.pid, out.mi, out.uid, c.input), c.parses);
    EXPECT_EQ(out, c.outputs);
    expectLog(log, c.error);
}

// Stricter than the path parser. An id with no third '&' field after the enumerator, as in
// "USB\\VID_3A7E&PID_0636\\QL0001", is incomplete and nothing is written. A serial instance fails
// after vid, pid and mi have been stored. On the other hand, two instance fields are enough here:
// "6&1A2B" gives "1a2b", while "5&abc" in a device path gives an empty uid.
INSTANTIATE_TEST_SUITE_P(
    Ids, DeviceInstanceId,
    testing::Values(
        PathCase{"InterfaceNode",
                 "USB\\VID_3A7E&PID_0636&MI_02\\6&1A2B3C4D&0&0002",
                 true,
                 {0x3A7E, 0x0636, 2, "1a2b3c4d", kUntouchedText},
                 std::nullopt},
        PathCase{"TwoInstanceFields",
                 "USB\\VID_3A7E&PID_0636&MI_02\\6&1A2B",
                 true,
                 {0x3A7E, 0x0636, 2, "1a2b", kUntouchedText},
                 std::nullopt},
        PathCase{"ForeignEnumerator", "HID\\VID_3A7E&PID_0668&MI_07\\7&2B3C4D5E&0&0000", false, {}, std::nullopt},
        PathCase{"WholeDevice", "USB\\VID_3A7E&PID_0636\\QL0001", false, {}, "incomplete device id"},
        PathCase{"EnumeratorOnly", "USB", false, {}, "incomplete device id"},
        PathCase{"SerialInstance",
                 "USB\\VID_3A7E&PID_0636&MI_02\\QL0001",
                 false,
                 {0x3A7E, 0x0636, 2, kUntouchedText, kUntouchedText},
                 "malformed id string: ql0001"},
        PathCase{"NoInstancePart",
                 "USB\\VID_3A7E&PID_0636&MI_02",
                 false,
                 {0x3A7E, 0x0636, 2, kUntouchedText, kUntouchedText},
                 "malformed id string: "},
        PathCase{"NoMiField",
                 "USB\\VID_3A7E&PID_0636&XX_02\\6&A&0",
                 false,
                 {0x3A7E, 0x0636, kUntouched, kUntouchedText, kUntouchedText},
                 "malformed mi string: vid_3a7e&pid_0636&xx_02"},
        PathCase{"VidNotHex",
                 "USB\\VID_G000&PID_0636&MI_02\\6&A&0",
                 false,
                 {},
                 "malformed vid string: vid_g000&pid_0636&mi_02"}),
    caseName);

class HubIdFromPath : public testing::TestWithParam<PathCase> {};

TEST_P(HubIdFromPath, Reads) {
    const PathCase& c = GetParam();
    kxtest::LogCapture log;
    Outputs out;
    // The hub id goes to the text output; the numbers and the uid must stay as they were.
    EXPECT_EQ(getHubIdFromPath(c.input, out.text), c.parses);
    EXPECT_EQ(out, c.outputs);
    expectLog(log, c.error);
}

// The hub id is the third '#' piece, in lower case. The second piece is not parsed, so a root hub
// without vid and pid works too, and the " 3" after the class has no effect. With just two pieces
// the call fails and logs the lowered path.
INSTANTIATE_TEST_SUITE_P(
    Paths, HubIdFromPath,
    testing::Values(
        PathCase{"Hub",
                 "\\\\.\\usb#vid_05e3&pid_0610#5&2C6B1F0B&0&2#{f18a0e88-c30c-11d0-8815-00a0c906bed8} 3",
                 true,
                 {kUntouched, kUntouched, kUntouched, kUntouchedText, "5&2c6b1f0b&0&2"},
                 std::nullopt},
        PathCase{"RootHub",
                 "\\\\.\\USB#ROOT_HUB30#4&11AA22BB&0&0#{f18a0e88-c30c-11d0-8815-00a0c906bed8} 1",
                 true,
                 {kUntouched, kUntouched, kUntouched, kUntouchedText, "4&11aa22bb&0&0"},
                 std::nullopt},
        PathCase{
            "TooFewPieces", "\\\\.\\USB#ROOT_HUB30", false, {}, "malformed usb device path: \\\\.\\usb#root_hub30"}),
    caseName);

}  // namespace
}  // namespace libkxsensor::pal
