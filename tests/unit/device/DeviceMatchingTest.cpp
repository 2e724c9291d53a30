/*
 * Checks how each camera family groups raw UVC, vendor and HID interfaces into cameras and which
 * identity a camera takes from them. Most tests are tables: a MatchCase holds the input group, the
 * expected cameras and the expected log lines, and expectMatch runs one family's match function on
 * it. Matched records are reduced to the names their interfaces were given, such as "A.d", so
 * expectations stay short and failures readable. Separate tests cover product names, USB version
 * texts, serial numbers and the equality of records.
 */
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "InterfaceRecords.hpp"
#include "core/device/BellwickDeviceInfo.hpp"
#include "core/device/BootDeviceInfo.hpp"
#include "core/device/Quilo2DeviceInfo.hpp"
#include "core/device/QuiloDeviceInfo.hpp"
#include "core/device/TofDeviceInfo.hpp"
#include "kxtest/LogCapture.hpp"

namespace libkxsensor {
namespace {

using kxtest::hid;
using kxtest::Interface;
using kxtest::uvc;
using kxtest::vendor;
using pal::KxPalDeviceInfoGroup;

// A matched camera as its identity and the names of the records it took.
struct Camera {
    int32_t pid = 0;
    std::string uid;
    std::string name;
    std::vector<std::string> uvc;
    std::vector<std::string> usb;
    std::vector<std::string> hid;
    // Compares the members in turn, including the order inside each list. A camera with the right
    // interfaces in another order is therefore a mismatch.
    bool operator==(const Camera&) const = default;
};

// GoogleTest finds this function by its name and argument type, so it has to stay in the namespace
// of Camera. Without it a failure would show raw bytes.
void PrintTo(const Camera& camera, std::ostream* out) {
    // Writes a blank before every name, so two names give "[ A.d A.i ]" and an empty list gives "[
    // ]".
    const auto names = [&](const std::vector<std::string>& list) {
        *out << "[";
        for (const std::string& name : list)
            *out << " " << name;
        *out << " ]";
    };
    *out << std::hex << "pid 0x" << camera.pid << std::dec << " uid " << camera.uid << " '" << camera.name << "' uvc";
    names(camera.uvc);
    *out << " usb";
    names(camera.usb);
    *out << " hid";
    names(camera.hid);
}

Camera summary(const DeviceInfo& info) {
    Camera camera{info.pid, info.uid, info.name, {}, {}, {}};
    // UVC records are identified by their path, vendor and HID records by their id. Those are the
    // fields in which the test names come back.
    for (const pal::UvcDeviceInfo& record : info.uvcInfos)
        camera.uvc.push_back(record.path);
    for (const pal::UsbDeviceInfo& record : info.usbInfos)
        camera.usb.push_back(record.id);
    for (const pal::HidDeviceInfo& record : info.hidInfos)
        camera.hid.push_back(record.id);
    return camera;
}

// The name becomes part of the GoogleTest name through caseName, so it must be unique within its
// table and consist of letters, digits and underscores.
struct MatchCase {
    std::string name;
    KxPalDeviceInfoGroup group;
    std::vector<Camera> cameras;
    // Left out, it means that no log line is expected, not that logs are ignored: expectMatch
    // compares the list in every case.
    std::vector<std::string> logs = {};  // "I " or "E " and the text, in order
};

void PrintTo(const MatchCase& matchCase, std::ostream* out) { *out << matchCase.name; }

using Matcher = std::function<DeviceInfoList(KxPalDeviceInfoGroup)>;

// Runs one matcher on a case and compares cameras and log lines. The capture starts before the
// match so that none of its lines are missed, and both checks are non-fatal, so a wrong camera
// does not hide a wrong log.
void expectMatch(const Matcher& match, const MatchCase& matchCase) {
    kxtest::LogCapture log;
    const DeviceInfoList infos = match(matchCase.group);
    std::vector<Camera> cameras;
    for (const auto& info : infos)
        cameras.push_back(summary(*info));
    EXPECT_EQ(cameras, matchCase.cameras);

    std::vector<std::string> lines;
    // Every severity except error is written as "I ", so a warning would look like an info line
    // here.
    for (const kxtest::LogLine& line : log.lines())
        lines.push_back((line.severity == google::GLOG_ERROR ? "E " : "I ") + line.message);
    EXPECT_EQ(lines, matchCase.logs);
}

std::string caseName(const testing::TestParamInfo<MatchCase>& info) { return info.param.name; }

// Quilo: a camera on hub `hub` made of a main part (UVC 0 and 2, vendor 4, uid <p>m) and a colour
// part (UVC 0, uid <p>c), all with the serial given.
KxPalDeviceInfoGroup quiloOnHub(const std::string& p, const std::string& hub, const std::string& serial,
                                uint16_t vendorMi = 4) {
    // The IR and control interfaces below are copies of this one with another interface number, so
    // they share its uid, hub and serial.
    const Interface main{.pid = 0x0636, .mi = 0, .uid = p + "m", .hubId = hub, .serial = serial};
    Interface ir = main;
    ir.mi = 2;
    // The colour part has its own product id and uid. The uid therefore cannot join it to the main
    // part; only the hub or the serial can.
    const Interface colour{.pid = 0x0536, .mi = 0, .uid = p + "c", .hubId = hub, .serial = serial};
    Interface control = main;
    control.mi = vendorMi;
    // For p = "A" this gives the UVC records A.d, A.i and A.c and the vendor record A.v. The uids
    // are Am for the main part and Ac for the colour part.
    return {{uvc(p + ".d", main), uvc(p + ".i", ir), uvc(p + ".c", colour)}, {vendor(p + ".v", control)}, {}};
}

// The expected camera takes product id and uid from the main part. The colour part shows up only
// as the third UVC name.
Camera quiloCamera(const std::string& p, std::vector<std::string> usb) {
    return {0x0636, p + "m", "Quilo+", {p + ".d", p + ".i", p + ".c"}, std::move(usb), {}};
}

// Interleaves the records of two groups: first of a, first of b, second of a, ...
KxPalDeviceInfoGroup interleaved(const KxPalDeviceInfoGroup& a, const KxPalDeviceInfoGroup& b) {
    // Only the UVC records are merged. Vendor records stay empty, and a caller that wants them
    // sets them itself.
    KxPalDeviceInfoGroup group;
    // Runs to the longer of the two lists, so the surplus records of one group follow at the end.
    for (size_t i = 0; i < std::max(a.uvcInfos.size(), b.uvcInfos.size()); ++i) {
        if (i < a.uvcInfos.size())
            group.uvcInfos.push_back(a.uvcInfos[i]);
        if (i < b.uvcInfos.size())
            group.uvcInfos.push_back(b.uvcInfos[i]);
    }
    return group;
}

// Three Quilo interfaces on different hubs with different serials, and vendor interfaces of no hub.
KxPalDeviceInfoGroup scatteredQuilo(size_t quiloPlusVendors) {
    // Neither hub nor serial connects these three interfaces, so only the rule for a single camera
    // can join them. The vendor interface with product id 0x0501 belongs to another family and
    // must not be picked.
    KxPalDeviceInfoGroup group{{uvc("d", {.pid = 0x0636, .mi = 0, .uid = "m", .hubId = "x1", .serial = "s1"}),
                                uvc("i", {.pid = 0x0636, .mi = 2, .uid = "m", .hubId = "x2", .serial = "s2"}),
                                uvc("c", {.pid = 0x0536, .mi = 0, .uid = "c", .hubId = "x3", .serial = "s3"})},
                               {vendor("other", {.pid = 0x0501, .mi = 0, .uid = "boot"})},
                               {}};
    for (size_t i = 0; i < quiloPlusVendors; ++i) {
        group.usbInfos.push_back(
            vendor("v" + std::to_string(i), {.pid = 0x0636, .mi = 0, .uid = "u" + std::to_string(i)}));
    }
    return group;
}

std::vector<MatchCase> quiloCases() {
    std::vector<MatchCase> cases;
    {
        KxPalDeviceInfoGroup a = quiloOnHub("A", "h1", "SA");
        KxPalDeviceInfoGroup b = quiloOnHub("B", "h2", "SB");
        KxPalDeviceInfoGroup group = interleaved(a, b);
        // The vendor records stand in the opposite order to the cameras, so pairing them by
        // position would swap A.v and B.v.
        group.usbInfos = {b.usbInfos[0], a.usbInfos[0]};
        cases.push_back(
            {"TwoHubsEachWithItsOwnVendorInterface", group, {quiloCamera("A", {"A.v"}), quiloCamera("B", {"B.v"})}});
    }
    // The only vendor interface has number 1 instead of 4 and is not taken. The camera is still
    // formed, without it, and an info line says so.
    cases.push_back({"HubWithoutVendorInterfaceNumber4",
                     quiloOnHub("A", "h1", "SA", 1),
                     {quiloCamera("A", {})},
                     {"I New quilo device matched by hub id, and no matched vendor device found."}});
    {
        KxPalDeviceInfoGroup a = quiloOnHub("A", "h1", "SA");
        KxPalDeviceInfoGroup b = quiloOnHub("B", "h1", "SB");
        // Both cameras report hub h1, so grouping by hub yields six UVC interfaces. The serials SA
        // and SB then divide them into three and three.
        KxPalDeviceInfoGroup both = interleaved(a, b);
        both.usbInfos = {b.usbInfos[0], a.usbInfos[0]};
        cases.push_back({"SixInterfacesBehindOneHubSplitBySerialNumber",
                         both,
                         {quiloCamera("A", {"A.v"}), quiloCamera("B", {"B.v"})}});

        KxPalDeviceInfoGroup oneVendor = both;
        // Only B.v is left. It must go to B by its serial although A is formed first, and A is
        // reported as having no vendor interface.
        oneVendor.usbInfos = {b.usbInfos[0]};
        cases.push_back({"SixInterfacesBehindOneHubWithOneVendorInterface",
                         oneVendor,
                         {quiloCamera("A", {}), quiloCamera("B", {"B.v"})},
                         {"I New quilo device matched by usb serial number, and no matched vendor device found."}});

        KxPalDeviceInfoGroup noVendor = both;
        // With no vendor interface at all, the six interfaces form no camera, and nothing is
        // logged. With a single one, as above, both cameras are formed.
        noVendor.usbInfos.clear();
        cases.push_back({"SixInterfacesBehindOneHubWithoutVendorInterface", noVendor, {}});
    }
    // One Quilo+ vendor interface is unambiguous, so it is taken although its uid u0 and its
    // number 0 match nothing on the camera.
    cases.push_back({"SingleCameraWithOneQuiloPlusVendorInterface",
                     scatteredQuilo(1),
                     {{0x0636, "m", "Quilo+", {"d", "i", "c"}, {"v0"}, {}}},
                     {"I New single quilo+ device matched."}});
    // With two candidates neither is chosen. The camera is still formed, but the line is logged as
    // an error this time.
    cases.push_back({"SingleCameraWithTwoQuiloPlusVendorInterfaces",
                     scatteredQuilo(2),
                     {{0x0636, "m", "Quilo+", {"d", "i", "c"}, {}, {}}},
                     {"E New single quilo+ device matched, and no matched vendor device found."}});
    {
        KxPalDeviceInfoGroup colourFirst = quiloOnHub("A", "h1", "SA");
        // Rotating by two turns d, i, c into c, d, i. The UVC list keeps that order, while uid and
        // product id still come from A.d, the first record that is not a colour part.
        std::rotate(colourFirst.uvcInfos.begin(), colourFirst.uvcInfos.begin() + 2, colourFirst.uvcInfos.end());
        cases.push_back({"IdentityFromTheFirstInterfaceThatIsNoColourPart",
                         colourFirst,
                         {{0x0636, "Am", "Quilo+", {"A.c", "A.d", "A.i"}, {"A.v"}, {}}}});
    }
    {
        KxPalDeviceInfoGroup colourOnly = quiloOnHub("A", "h1", "SA");
        // Every UVC record now carries the colour part's product id, so nothing is left that could
        // give the camera its identity.
        for (pal::UvcDeviceInfo& info : colourOnly.uvcInfos)
            info.pid = 0x0536;
        cases.push_back({"ColourPartsAloneFormNoCamera", colourOnly, {}});
    }
    cases.push_back({"OtherFamiliesAreIgnored", kxtest::tofInterfaces("T", "t"), {}});
    return cases;
}

class QuiloMatching : public testing::TestWithParam<MatchCase> {};
TEST_P(QuiloMatching, FormsTheCamerasWithTheirInterfacesAndLogs) { expectMatch(QuiloDeviceInfo::match, GetParam()); }
INSTANTIATE_TEST_SUITE_P(Groups, QuiloMatching, testing::ValuesIn(quiloCases()), caseName);

// The parameterized suite registers as Groups/QuiloMatching, so this plain test can share the
// name.
TEST(QuiloMatching, NamesByProductId) {
    // The last two ids are accepted as cameras but share one fallback name, so a missing name does
    // not keep a camera from being matched.
    const std::vector<std::pair<uint16_t, std::string>> names = {
        {0x0100, "Quilo-D Sorvane"}, {0x0636, "Quilo+"},        {0x0637, "Quilo+ s"},
        {0x0632, "unname device"},   {0x0633, "unname device"},
    };
    for (const auto& [pid, name] : names) {
        KxPalDeviceInfoGroup group = quiloOnHub("A", "h1", "SA");
        // Changes the main part's two UVC records and the vendor record together. The colour
        // record at index 2 keeps 0x0536, as it would otherwise no longer count as the colour
        // part.
        group.uvcInfos[0].pid = group.uvcInfos[1].pid = group.usbInfos[0].pid = pid;
        const DeviceInfoList infos = QuiloDeviceInfo::match(group);
        // Fatal on purpose of the next lines: they index element 0, which must exist.
        ASSERT_EQ(infos.size(), 1u) << std::hex << pid;
        EXPECT_EQ(infos[0]->pid, pid);
        EXPECT_EQ(infos[0]->name, name) << std::hex << pid;
    }
}

std::vector<MatchCase> quilo2Cases() {
    // All interfaces of one of these cameras share a uid, and no hub is set. Grouping has to work
    // by uid alone.
    const auto at = [](uint16_t mi, const std::string& uid) {
        return Interface{.pid = 0x0660, .mi = mi, .uid = uid, .serial = "S" + uid};
    };
    const KxPalDeviceInfoGroup one{
        {uvc("A.d", at(0, "a")), uvc("A.i", at(2, "a")), uvc("A.c", at(4, "a"))}, {vendor("A.v", at(6, "a"))}, {}};
    KxPalDeviceInfoGroup two = one;
    // Placed between A.d and A.i, so the records of camera a are not adjacent and must be
    // collected across the gap.
    two.uvcInfos.insert(two.uvcInfos.begin() + 1, uvc("B.d", at(0, "b")));
    // Interface number 1 here against 6 for A.v shows that the number plays no part in the
    // pairing. Camera b also gets by with a single UVC interface.
    two.usbInfos.insert(two.usbInfos.begin(), vendor("B.v", at(1, "b")));
    KxPalDeviceInfoGroup noVendor = two;
    // Removes B.v, which was inserted at the front. Camera b has no vendor interface then and
    // disappears, while a is unaffected.
    noVendor.usbInfos.erase(noVendor.usbInfos.begin());
    KxPalDeviceInfoGroup otherPid = one;
    // The uid still matches, but the product id belongs to Bellwick. The vendor interface is not
    // accepted, and without one no camera is formed.
    otherPid.usbInfos[0].pid = 0x0630;
    return {
        {"AnyVendorInterfaceNumberIsPaired", one, {{0x0660, "a", "QuiloII", {"A.d", "A.i", "A.c"}, {"A.v"}, {}}}},
        {"GroupsOfAnySizeByUid",
         two,
         {{0x0660, "a", "QuiloII", {"A.d", "A.i", "A.c"}, {"A.v"}, {}},
          {0x0660, "b", "QuiloII", {"B.d"}, {"B.v"}, {}}}},
        {"AGroupWithoutVendorInterfaceFormsNone",
         noVendor,
         {{0x0660, "a", "QuiloII", {"A.d", "A.i", "A.c"}, {"A.v"}, {}}}},
        {"AVendorInterfaceOfAnotherFamilyIsNotPaired", otherPid, {}},
    };
}

class Quilo2Matching : public testing::TestWithParam<MatchCase> {};
TEST_P(Quilo2Matching, FormsTheCamerasWithTheirInterfaces) { expectMatch(Quilo2DeviceInfo::match, GetParam()); }
INSTANTIATE_TEST_SUITE_P(Groups, Quilo2Matching, testing::ValuesIn(quilo2Cases()), caseName);

std::vector<MatchCase> tofCases() {
    const KxPalDeviceInfoGroup whole = kxtest::tofInterfaces("T", "t");
    const Camera camera{0x0668, "t", "Tof Device", {"T.u1", "T.u3", "T.u5"}, {"T.v0"}, {"T.h7"}};
    // The expectation for a camera whose vendor interface is not accepted: for this family the
    // vendor interface is optional, while the HID interface is required.
    Camera withoutVendor = camera;
    withoutVendor.usb.clear();

    KxPalDeviceInfoGroup vendorNumber1 = whole;
    vendorNumber1.usbInfos[0].mi = 1;
    KxPalDeviceInfoGroup noHid = whole;
    noHid.hidInfos.clear();
    KxPalDeviceInfoGroup hidOfAnotherUid = whole;
    // An HID interface is present but has uid x instead of t, so it counts as missing and no
    // camera is formed.
    hidOfAnotherUid.hidInfos[0].uid = "x";
    KxPalDeviceInfoGroup two = whole;
    // Exactly three UVC interfaces are needed. This group has two and the next one four, and both
    // form nothing.
    two.uvcInfos.pop_back();
    KxPalDeviceInfoGroup four = whole;
    four.uvcInfos.push_back(uvc("T.u7", {.pid = 0x0668, .mi = 7, .uid = "t"}));
    KxPalDeviceInfoGroup twoCameras = whole;
    // The second camera has another product id, 0x053E, and its own uid, so each takes only its
    // own vendor and HID interfaces.
    kxtest::append(twoCameras, kxtest::tofInterfaces("U", "u", 0x053E));
    return {
        {"ThreeInterfacesWithVendorAndHid", whole, {camera}},
        {"VendorInterfaceNumber1IsNotPaired", vendorNumber1, {withoutVendor}},
        {"ThreeInterfacesWithoutHidFormNone", noHid, {}},
        {"AHidInterfaceOfAnotherUidIsNotPaired", hidOfAnotherUid, {}},
        {"TwoInterfacesFormNone", two, {}},
        {"FourInterfacesFormNone", four, {}},
        {"TwoCameras", twoCameras, {camera, {0x053E, "u", "Tof Device", {"U.u1", "U.u3", "U.u5"}, {"U.v0"}, {"U.h7"}}}},
    };
}

class TofMatching : public testing::TestWithParam<MatchCase> {};
TEST_P(TofMatching, FormsTheCamerasWithTheirInterfaces) { expectMatch(TofDeviceInfo::match, GetParam()); }
INSTANTIATE_TEST_SUITE_P(Groups, TofMatching, testing::ValuesIn(tofCases()), caseName);

std::vector<MatchCase> bellwickCases() {
    KxPalDeviceInfoGroup whole = kxtest::tofInterfaces("B", "b", 0x0630);
    whole.usbInfos[0].serial = "";  // the identity comes from the vendor interface
    const Camera camera{0x0630, "b", "Bellwick Device", {"B.u1", "B.u3", "B.u5"}, {"B.v0"}, {"B.h7"}};
    // Unlike in the Tof cases, a missing HID interface leaves the camera in place with an empty
    // HID list.
    Camera withoutHid = camera;
    withoutHid.hid.clear();

    KxPalDeviceInfoGroup noHid = whole;
    noHid.hidInfos.clear();
    KxPalDeviceInfoGroup vendorNumber1 = whole;
    // Only number 0 is accepted as the vendor interface. As this family cannot do without one, the
    // camera is lost, where a Tof camera would merely lack it.
    vendorNumber1.usbInfos[0].mi = 1;
    KxPalDeviceInfoGroup oneInterface = whole;
    // Keeps B.u1 alone. The number of UVC interfaces does not matter for this family, so a camera
    // with one is still formed.
    oneInterface.uvcInfos.resize(1);
    Camera oneInterfaceCamera = camera;
    oneInterfaceCamera.uvc = {"B.u1"};
    return {
        {"WithHid", whole, {camera}},
        {"WithoutHid", noHid, {withoutHid}},
        {"VendorInterfaceNumber1FormsNone", vendorNumber1, {}},
        {"AnyGroupSize", oneInterface, {oneInterfaceCamera}},
    };
}

class BellwickMatching : public testing::TestWithParam<MatchCase> {};
TEST_P(BellwickMatching, FormsTheCamerasWithTheirInterfaces) { expectMatch(BellwickDeviceInfo::match, GetParam()); }
INSTANTIATE_TEST_SUITE_P(Groups, BellwickMatching, testing::ValuesIn(bellwickCases()), caseName);

std::vector<MatchCase> bootCases() {
    // Uses the name as uid too, so every interface counts as a camera of its own.
    const auto boot = [](const std::string& name, uint16_t pid) {
        return vendor(name, {.pid = pid, .mi = 0, .uid = name});
    };
    // The product id is a boot loader's, but the record is a UVC interface. Only vendor interfaces
    // are looked at, so nothing is formed.
    KxPalDeviceInfoGroup withUvc{{uvc("u", {.pid = 0x0501, .mi = 0, .uid = "u"})}, {}, {}};
    // Of the four ids, 0x0501 and 0x0401 are taken; 0x0400 and 0x0636 are passed over without a
    // log line.
    return {
        {"BootLoaderProductIds",
         {{}, {boot("a", 0x0501), boot("b", 0x0400), boot("c", 0x0401), boot("d", 0x0636)}, {}},
         {{0x0501, "a", "BootDevice", {}, {"a"}, {}}, {0x0401, "c", "BootDevice", {}, {"c"}, {}}}},
        {"UvcInterfacesAreIgnored", withUvc, {}},
    };
}

class BootMatching : public testing::TestWithParam<MatchCase> {};
TEST_P(BootMatching, FormsOneCameraPerVendorInterface) { expectMatch(BootDeviceInfo::match, GetParam()); }
INSTANTIATE_TEST_SUITE_P(Groups, BootMatching, testing::ValuesIn(bootCases()), caseName);

TEST(DeviceIdentity, SerialAndUsbVersionComeFromTheSourceInterface) {
    // The code is looked up among known values, not formatted: 0x0250 gives "Undefined" where
    // reading its digits would give 2.5.
    const std::vector<std::pair<uint32_t, std::string>> versions = {
        {0x0200, "2.0"}, {0x0210, "2.1"}, {0x0320, "3.2"}, {0, "Undefined"}, {0x0250, "Undefined"}};
    for (const auto& [code, text] : versions) {
        KxPalDeviceInfoGroup group = kxtest::tofInterfaces("T", "t");
        // Only the first UVC record is changed, so the expected text also shows which interface
        // the USB version is taken from.
        group.uvcInfos[0].usbSpec = code;
        const DeviceInfoList infos = TofDeviceInfo::match(group);
        ASSERT_EQ(infos.size(), 1u);
        EXPECT_EQ(infos[0]->usbType, text) << std::hex << code;
        EXPECT_EQ(infos[0]->serialNumber, "T");
        EXPECT_EQ(infos[0]->vid, 0x3A7E);
        // Matching works on interface records alone and leaves the firmware version empty.
        EXPECT_TRUE(infos[0]->firmwareVersion.empty());
    }
}

TEST(DeviceIdentity, RecordsAreTheSameCameraExactlyWhenTheirUidsAreEqual) {
    const DeviceInfoList tof = TofDeviceInfo::match(kxtest::tofInterfaces("T", "same"));
    // Another family, product id and name, but the same uid, so this record must equal the Tof
    // one.
    const DeviceInfoList bellwick = BellwickDeviceInfo::match(kxtest::tofInterfaces("B", "same", 0x0630));
    // Differs from the first uid only in the case of its last letter, which is enough to make it
    // another camera.
    const DeviceInfoList other = TofDeviceInfo::match(kxtest::tofInterfaces("T", "samE"));
    ASSERT_EQ(tof.size(), 1u);
    ASSERT_EQ(bellwick.size(), 1u);
    ASSERT_EQ(other.size(), 1u);
    // The pointers are dereferenced so that the records' own equality is used. Comparing the
    // shared pointers would compare addresses, which differ here in any case.
    EXPECT_TRUE(*tof[0] == *bellwick[0]);
    EXPECT_FALSE(*tof[0] == *other[0]);
}

}  // namespace
}  // namespace libkxsensor
