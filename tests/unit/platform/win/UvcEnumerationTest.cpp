// The UVC enumeration: listing order, records, callbacks and cameras of every family.
#include <atomic>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "EmulatedNames.hpp"
#include "common/Types.hpp"
#include "kxemu/WindowsHost.hpp"
#include "platform/win/UsbTopology.hpp"
#include "platform/win/WinText.hpp"
#include "platform/win/mf/UvcEnumeration.hpp"
#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/com/ComApi.hpp"
#include "platform/winapi/devices/DeviceClasses.hpp"
#include "platform/winapi/mf/MfApi.hpp"
#include "platform/winapi/mf/MfGuids.hpp"

namespace libkxsensor::pal {
namespace {

using namespace expectedNames;

// Walks the video capture sources with foreachUvcDevice and checks the records handed to the
// callback. The helper here copies each record into a vector in the order of the walk and ignores
// the activation object. A listing works only while Media Foundation is started, so nearly
// everything builds on a fixture that starts it before a device host is set and shuts it down
// after the derived fixture is gone. Sources placed by hand pin down order, links and callback
// behaviour; whole emulated cameras then check that the records agree with the computed names and
// with getUsbDescriptors.
std::vector<UvcDeviceInfo> listUvcDevices() {
    std::vector<UvcDeviceInfo> records;
    foreachUvcDevice([&](const UvcDeviceInfo& info, IMFActivate*) { records.push_back(info); });
    return records;
}

// Keeps order and duplicates, so a comparison also notices a source reported twice or in the wrong
// place.
std::vector<std::string> pathsOf(const std::vector<UvcDeviceInfo>& records) {
    std::vector<std::string> paths;
    for (const UvcDeviceInfo& record : records)
        paths.push_back(record.path);
    return paths;
}

// As a base class it is constructed before and destroyed after the derived fixture, so the
// platform runs for as long as the test's host is in use.
class MediaFoundationStarted : public testing::Test {
protected:
    // A failed start is recorded with EXPECT, because the ASSERT macros return from the function
    // and cannot be used in a constructor.
    MediaFoundationStarted() { EXPECT_EQ(MFStartup(MF_VERSION, MFSTARTUP_LITE), S_OK); }
    ~MediaFoundationStarted() override { MFShutdown(); }
};

// Uses no fixture, so nothing has started the platform when the listing is asked for.
TEST(UvcEnumeration, FailsWhileMediaFoundationIsNotStarted) {
    try {
        listUvcDevices();
        // Reached only if the listing returns normally. FAIL records the failure and returns; it
        // does not throw into the handler below.
        FAIL() << "nothing raised";
    } catch (const windows_pal_exception& e) {
        // The text holds the failing call as written in the source, then the result code and its
        // message, so rewording that call changes this expectation.
        EXPECT_STREQ(e.what(),
                     "MFCreateAttributes( &pAttributes, 1 ) returned: HResult 0xc00d36b0: "
                     "\"Platform not initialized. Please call MFStartup().\"");
    }
}

using UvcEnumerationWithoutHost = MediaFoundationStarted;

// No host is set here. That counts as an empty listing, not as an error.
TEST_F(UvcEnumerationWithoutHost, ListsNothing) { EXPECT_TRUE(listUvcDevices().empty()); }

const std::string kVideoClass = "{e5323777-f976-4f5b-9b55-b94699c46e44}\\global";

std::string usbLink(uint16_t pid, uint8_t mi, const std::string& uid) {
    char text[64];
    // An eight-character uid makes 50 characters plus the terminator. Longer text is cut at 63
    // characters instead of overrunning the buffer, so with a two-digit interface number a uid may
    // have up to 21.
    std::snprintf(text, sizeof text, "\\\\?\\usb#vid_3a7e&pid_%04x&mi_%02u#6&%s&0&%04u#", pid, mi, uid.c_str(), mi);
    return text + kVideoClass;
}

// Sources placed by hand: the listing's order, categories and links.
class UvcEnumerationSources : public MediaFoundationStarted {
protected:
    // The order of adding differs on purpose from the order expected in the listing: sensor_ comes
    // fourth here but must be listed first.
    UvcEnumerationSources() {
        host_->addVideoSource({plainA_, "A", {KSCATEGORY_VIDEO_CAMERA}});
        // This link does not name a USB device, so the walk must pass over it without a record.
        host_->addVideoSource({"\\\\?\\root#image#0000#" + kVideoClass, "software", {KSCATEGORY_VIDEO_CAMERA}});
        host_->addVideoSource({plainB_, "B", {KSCATEGORY_VIDEO_CAMERA}});
        host_->addVideoSource({sensor_, "S", {KSCATEGORY_SENSOR_CAMERA}});
        // Belongs to both categories, so one source yields two records.
        host_->addVideoSource({both_, "AB", {KSCATEGORY_VIDEO_CAMERA, KSCATEGORY_SENSOR_CAMERA}});
        winapi::setCurrentDeviceHost(host_);
    }
    // Runs before the base class shuts Media Foundation down, and keeps this host from staying
    // current for the next test.
    ~UvcEnumerationSources() override { winapi::setCurrentDeviceHost(nullptr); }

    const std::string plainA_ = usbLink(0x0660, 0, "11111111");
    const std::string plainB_ = usbLink(0x0660, 2, "11111111");
    const std::string sensor_ = usbLink(0x0668, 3, "22222222");
    const std::string both_ = usbLink(0x0630, 5, "33333333");
    const std::shared_ptr<winapi::DeviceHost> host_ = std::make_shared<winapi::DeviceHost>();
};

TEST_F(UvcEnumerationSources, ListsSensorCamerasFirstSkipsNonUsbLinksAndReportsSharedSourcesTwice) {
    // The sensor category comes first with sensor_ and both_, then the video category with
    // plainA_, plainB_ and both_ again. Within a category the order of adding holds. Five sources
    // make five records, because one is skipped and one is counted twice.
    EXPECT_EQ(pathsOf(listUvcDevices()), (std::vector<std::string>{sensor_, both_, plainA_, plainB_, both_}));
}

TEST_F(UvcEnumerationSources, RecordsCarryTheIdentityOnly) {
    std::vector<std::string> activationLinks;
    // Collects the link of every activation object, so that the object and the record passed
    // together can be shown to belong to the same source.
    foreachUvcDevice([&](const UvcDeviceInfo& info, IMFActivate* activate) {
        WCHAR* link = nullptr;
        UINT32 length = 0;
        ASSERT_EQ(activate->GetAllocatedString(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK, &link, &length),
                  S_OK);
        activationLinks.push_back(wcharToUtf8(link));
        // The attribute call allocates the string for the caller, who frees it once the text has
        // been copied.
        CoTaskMemFree(link);
        if (info.path != sensor_) {
            // Leaves the callback for this source only; the walk goes on to the next.
            return;
        }
        EXPECT_EQ(info.vid, 0x3A7E);
        EXPECT_EQ(info.pid, 0x0668);
        EXPECT_EQ(info.mi, 3);
        EXPECT_EQ(info.uid, "22222222");
        // The enumeration fills in what the link itself tells. Serial, hub id and USB version stay
        // empty until getUsbDescriptors is asked for them.
        EXPECT_EQ(info.id, "");
        EXPECT_EQ(info.serial, "");
        EXPECT_EQ(info.hubId, "");
        EXPECT_EQ(info.reservedText, "");
        EXPECT_EQ(info.usbSpec, 0u);
        EXPECT_EQ(info.reservedValue, 0u);
        EXPECT_FALSE(info.reservedFlag);
    });
    // A second listing must give the same paths in the same order as the links gathered during the
    // first.
    EXPECT_EQ(activationLinks, pathsOf(listUvcDevices()));
}

// An exception from the callback is contained for that one source. The second throw is an int, so
// a handler for std::exception alone would not be enough.
TEST_F(UvcEnumerationSources, AThrowingCallbackDoesNotStopTheWalk) {
    std::vector<std::string> seen;
    foreachUvcDevice([&](const UvcDeviceInfo& info, IMFActivate*) {
        seen.push_back(info.path);
        if (seen.size() == 1) {
            throw std::runtime_error("callback failed");
        }
        if (seen.size() == 2) {
            throw 42;  // not even a standard exception
        }
    });
    // Both_ counts twice, so all five reports arrive although the first two calls threw.
    EXPECT_EQ(seen.size(), 5u);
    // A callback without a function in it must not raise out of the walk either.
    EXPECT_NO_THROW(foreachUvcDevice(UvcDeviceCallback()));
}

TEST_F(UvcEnumerationSources, ACallbackKeepsTheActivationObjectWithItsOwnReference) {
    IMFActivate* kept = nullptr;
    foreachUvcDevice([&](const UvcDeviceInfo& info, IMFActivate* activate) {
        if (info.path == plainB_) {
            // The pointer is only lent for the duration of the call. To use it after the walk the
            // callback has to take a reference of its own.
            activate->AddRef();
            kept = activate;
        }
    });
    // Stops the test before a null pointer is used, in case plainB_ was never reported.
    ASSERT_NE(kept, nullptr);
    WCHAR* link = nullptr;
    UINT32 length = 0;
    EXPECT_EQ(kept->GetAllocatedString(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK, &link, &length), S_OK);
    EXPECT_EQ(wcharToUtf8(link), plainB_);
    CoTaskMemFree(link);
    // Release returns the number of references left. Zero shows that the one taken in the callback
    // was the last.
    EXPECT_EQ(kept->Release(), 0u);  // the walk released its own references
}

// Removing the shared source takes it out of both categories, so the next listing shrinks from
// five records to three. A cached result would still show it.
TEST_F(UvcEnumerationSources, EveryCallListsAfresh) {
    ASSERT_TRUE(host_->removeVideoSource(both_));
    EXPECT_EQ(pathsOf(listUvcDevices()), (std::vector<std::string>{sensor_, plainA_, plainB_}));
}

// One edit to a record and whether the result still counts as the same device.
struct EqualityCase {
    const char* field;
    std::function<void(UvcDeviceInfo&)> change;
    bool stillEqual;
};

class UvcDeviceInfoEquality : public testing::TestWithParam<EqualityCase> {};

TEST_P(UvcDeviceInfoEquality, ComparesTheIdentityOnly) {
    const UvcDeviceInfo original{
        .vid = 0x3A7E, .pid = 0x0636, .mi = 2, .uid = "1a2b3c4d", .path = usbLink(0x0636, 2, "1a2b3c4d")};
    UvcDeviceInfo changed = original;
    // The edit is applied to a copy, so a single field differs. Both directions are compared
    // because equality has to be symmetric.
    GetParam().change(changed);
    EXPECT_EQ(changed == original, GetParam().stillEqual);
    EXPECT_EQ(original == changed, GetParam().stillEqual);
}

// Fields that a later topology lookup fills in, such as serial, hubId and usbSpec, do not take
// part, so a completed record still equals the listed one. The path is compared exactly: character
// 4 is the u of "usb" after the four-character prefix, and a capital U there already makes a
// difference.
INSTANTIATE_TEST_SUITE_P(
    Fields, UvcDeviceInfoEquality,
    testing::Values(EqualityCase{"serial", [](UvcDeviceInfo& r) { r.serial = "ql0001"; }, true},
                    EqualityCase{"usbSpec", [](UvcDeviceInfo& r) { r.usbSpec = 0x0300; }, true},
                    EqualityCase{"hubId", [](UvcDeviceInfo& r) { r.hubId = "5&1&0&2"; }, true},
                    EqualityCase{"reservedValue", [](UvcDeviceInfo& r) { r.reservedValue = 7; }, true},
                    EqualityCase{"reservedFlag", [](UvcDeviceInfo& r) { r.reservedFlag = true; }, true},
                    EqualityCase{"reservedText", [](UvcDeviceInfo& r) { r.reservedText = "x"; }, true},
                    EqualityCase{"vid", [](UvcDeviceInfo& r) { r.vid = 0x3A7F; }, false},
                    EqualityCase{"pid", [](UvcDeviceInfo& r) { r.pid = 0x0637; }, false},
                    EqualityCase{"mi", [](UvcDeviceInfo& r) { r.mi = 0; }, false},
                    EqualityCase{"uid", [](UvcDeviceInfo& r) { r.uid = "1a2b3c4e"; }, false},
                    EqualityCase{"id", [](UvcDeviceInfo& r) { r.id = "1-2-3"; }, false},
                    EqualityCase{"path", [](UvcDeviceInfo& r) { r.path += "x"; }, false},
                    EqualityCase{"pathCase", [](UvcDeviceInfo& r) { r.path[4] = 'U'; }, false}),
    [](const auto& info) { return std::string(info.param.field); });

// Emulated cameras of every family: the records and their topology carry the names that
// DeviceNames gives for each camera's USB location, as the USB side computes them too.
struct FamilyCase {
    const char* name;
    // A function rather than a finished camera, so the description is built inside the test and
    // not while the cases are registered.
    std::function<kxemu::CameraDescription()> make;
};

// The base starts Media Foundation first, then the host is created and installed; cameras are
// attached by each test.
class UvcEnumerationFamilies : public MediaFoundationStarted, public testing::WithParamInterface<FamilyCase> {
protected:
    UvcEnumerationFamilies() { host_.install(); }
    kxemu::WindowsHost host_;
};

TEST_P(UvcEnumerationFamilies, RecordsCarryTheNamesOfTheCamerasUsbLocation) {
    const kxemu::CameraDescription camera = GetParam().make();
    host_.attach(camera);
    host_.attach(kxemu::bootCamera({2, {7}}));  // no UVC interface, never listed

    // A multiset, because a path listed twice or missing once must show. The hub ids go into a
    // plain set, where equal ones collapse and the size tells how many hubs there are.
    std::multiset<std::string> expected;
    std::set<std::string> hubIds;
    for (const kxemu::UsbDeviceDescription& device : camera.devices) {
        for (const kxemu::UvcFunction& function : device.uvc) {
            expected.insert(devicenames::interfacePath(device.vid, device.pid, function.mi, uidOf(device),
                                                       devicenames::InterfacePathKind::VideoCapture));
        }
        hubIds.insert(hubIdOf(device));
    }
    std::multiset<std::string> listed;
    for (const UvcDeviceInfo& record : listUvcDevices()) {
        listed.insert(record.path);
        const kxemu::UsbDeviceDescription* device = nullptr;
        for (const auto& candidate : camera.devices) {
            // Finds the part by product id alone, which relies on the parts of one camera having
            // different product ids.
            if (candidate.pid == record.pid)
                device = &candidate;
        }
        // Ends the test before the null pointer is dereferenced below when a record belongs to no
        // part of the camera.
        ASSERT_NE(device, nullptr) << record.path;
        EXPECT_EQ(record.uid, uidOf(*device));

        // Completes a copy, so the listed record is still there to be compared with it afterwards.
        UvcDeviceInfo completed = record;
        // Uses the identity from the listing as the key for the topology lookup, which shows that
        // the uid read from the link is the one the device tree knows. The serial it returns is
        // not compared here.
        EXPECT_TRUE(getUsbDescriptors(record.vid, record.pid, record.uid, completed.hubId, completed.usbSpec,
                                      completed.serial));
        EXPECT_EQ(completed.hubId, hubIdOf(*device));
        EXPECT_EQ(completed.usbSpec, device->bcdUsb);
        // The filled-in hub id, version and serial must not turn the record into a different
        // device.
        EXPECT_EQ(completed, record);
    }
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(hubIds.size(), 1u) << "every part of a camera hangs on one hub";
}

// The cases vary family, bus and root port. One has no serial, so the names must agree without it
// too.
INSTANTIATE_TEST_SUITE_P(Families, UvcEnumerationFamilies,
                         testing::Values(FamilyCase{"Quilo",
                                                    [] {
                                                        return kxemu::quiloCamera({1, {2}});
                                                    }},
                                         FamilyCase{"QuiloOnAnotherBus",
                                                    [] {
                                                        return kxemu::quiloCamera({3, {1}}, "QL0002", 0x0632, 0x0501);
                                                    }},
                                         FamilyCase{"Quilo2",
                                                    [] {
                                                        return kxemu::quilo2Camera({1, {4}});
                                                    }},
                                         FamilyCase{"Tof",
                                                    [] {
                                                        return kxemu::tofCamera({1, {1}});
                                                    }},
                                         FamilyCase{"TofWithoutSerial",
                                                    [] {
                                                        return kxemu::tofCamera({2, {3}}, "", 0x053E, false);
                                                    }},
                                         FamilyCase{"Bellwick",
                                                    [] {
                                                        return kxemu::bellwickCamera({1, {6}}, "BW0001", true);
                                                    }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Shares the fixture but is no parameterized test, so GetParam must not be called in it.
TEST_F(UvcEnumerationFamilies, ListsWhileCamerasComeAndGo) {
    const kxemu::CameraDescription tof = kxemu::tofCamera({1, {1}});
    const kxemu::CameraDescription quilo = kxemu::quiloCamera({1, {2}});
    // Filled for both cameras before any thread starts and only read afterwards, so the threads
    // can share it without a lock.
    std::set<std::string> known;
    for (const auto* camera : {&tof, &quilo}) {
        for (const auto& device : camera->devices) {
            for (const auto& function : device.uvc) {
                known.insert(devicenames::interfacePath(device.vid, device.pid, function.mi, uidOf(device),
                                                        devicenames::InterfacePathKind::VideoCapture));
            }
        }
    }
    host_.attach(tof);
    std::atomic<bool> done{false};
    std::vector<std::thread> listers;
    // The threads count unexpected paths instead of checking them on the spot; the verdict is
    // given once, after they have joined.
    std::atomic<int> unknown{0};
    for (int i = 0; i < 3; ++i) {
        listers.emplace_back([&] {
            while (!done) {
                for (const UvcDeviceInfo& record : listUvcDevices()) {
                    // The second camera may or may not be in a given listing, and both are right.
                    // Only a path belonging to neither camera is an error.
                    if (!known.contains(record.path))
                        ++unknown;
                }
            }
        });
    }
    // Each round ends with a detach, so the second camera is gone when the loop finishes.
    for (int round = 0; round < 50; ++round) {
        host_.attach(quilo);
        host_.detach(quilo);
    }
    // Must come before the joins, as the threads list until they see it.
    done = true;
    for (std::thread& lister : listers)
        lister.join();
    EXPECT_EQ(unknown, 0);
    // Only the camera that stayed attached is left, with one record for each of its video
    // functions.
    EXPECT_EQ(listUvcDevices().size(), tof.devices[0].uvc.size());
}

}  // namespace
}  // namespace libkxsensor::pal
