/*
 * Checks the device list calls of the flat interface against emulated cameras, chiefly that a list
 * entry, its info handle and the opened device agree. The fixture attaches two cameras, and each
 * test then creates a context, queries a list from it and reads or opens entries by index.
 * Failures land in an error slot as message, type, function and argument text, which the tests
 * compare word for word. Where cameras come and go, fresh lists are polled until the change shows,
 * while lists taken earlier are kept for comparison.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FlatApiBed.hpp"
#include "kxtest/Eventually.hpp"

namespace kxtest {
namespace {

class DeviceListApi : public FlatApiBed {
protected:
    void SetUp() override {
        FlatApiBed::SetUp();
        // The base can skip the test, but a skip returns only from the base's own SetUp, so it has
        // to be asked for here before cameras are attached.
        if (!IsSkipped()) {
            attach(kxemu::quiloCamera({1, {1}}, "QL0001"));
            attach(kxemu::quilo2Camera({1, {2}}, "QII0001"));
        }
    }
};

TEST_F(DeviceListApi, EachEntryAgreesWithItsDeviceInfoHandle) {
    ContextHandle context = createContext();
    DeviceListHandle list = queryDevices(context.get());
    ErrorSlot error;
    // Fatal on a mismatch, because the loop below reads exactly the indices 0 and 1.
    ASSERT_EQ(kx_device_list_device_count(list.get(), error.out()), 2u);
    std::vector<int> pids;
    for (uint32_t i = 0; i < 2; ++i) {
        DeviceInfoHandle info(kx_device_list_get_device_info(list.get(), i, error.out()));
        ASSERT_NE(info, nullptr);
        pids.push_back(kx_device_list_get_device_pid(list.get(), i, error.out()));
        EXPECT_EQ(kx_device_info_pid(info.get(), error.out()), pids.back());
        EXPECT_EQ(kx_device_list_get_device_vid(list.get(), i, error.out()), 0x3A7E);
        EXPECT_EQ(kx_device_info_vid(info.get(), error.out()), 0x3A7E);
        // Copied into a string because uid is still compared after the list has been released
        // further down.
        const std::string uid = kx_device_list_get_device_uid(list.get(), i, error.out());
        EXPECT_FALSE(uid.empty());
        EXPECT_EQ(kx_device_info_uid(info.get(), error.out()), uid);
        const std::string name = kx_device_list_get_device_name(list.get(), i, error.out());
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(kx_device_info_name(info.get(), error.out()), name);
        EXPECT_STREQ(kx_device_info_usb_type(info.get(), error.out()), "3.0");
        // A device info handle outlives the list it came from.
        if (i == 1) {
            // Done on the last pass, when no later index has to be read from the list.
            list.reset();
            EXPECT_EQ(kx_device_info_uid(info.get(), error.out()), uid);
        }
    }
    // Compared as a vector, so order counts: the camera attached first in SetUp has to be entry 0.
    EXPECT_EQ(pids, (std::vector<int>{0x0636, 0x0660}));
    EXPECT_FALSE(error.failed()) << error.message();
}

TEST_F(DeviceListApi, AnIndexPastTheEndGivesNullHandlesQuietlyAndFailsTheAccessors) {
    ContextHandle context = createContext();
    DeviceListHandle list = queryDevices(context.get());
    ErrorSlot error;
    // With two cameras the valid indices are 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(kx_device_list_get_device_info(list.get(), 2, error.out()), nullptr);
    EXPECT_FALSE(error.failed());
    EXPECT_EQ(kx_get_device(list.get(), 2, error.out()), nullptr);
    EXPECT_FALSE(error.failed());

    // The argument text names the handle by its address, so the expected string has to be built at
    // run time.
    const std::string listArgs = "list:" + addressText(list.get()) + ", index:2";
    EXPECT_STREQ(kx_device_list_get_device_name(list.get(), 2, error.out()), "");
    EXPECT_EQ(error.message(), "index out of range!");
    EXPECT_EQ(error.function(), "kx_device_list_get_device_name");
    EXPECT_EQ(error.args(), listArgs);
    EXPECT_EQ(error.type(), KX_EXCEPTION_TYPE_STD_EXCEPTION);
    EXPECT_STREQ(kx_device_list_get_device_uid(list.get(), 2, error.out()), "");
    EXPECT_EQ(error.function(), "kx_device_list_get_device_uid");
    EXPECT_EQ(kx_device_list_get_device_pid(list.get(), 2, error.out()), -1);
    EXPECT_EQ(error.function(), "kx_device_list_get_device_pid");
    // The largest uint32_t has to appear in the argument text as 4294967295, which shows that the
    // index is written unsigned and not as -1.
    EXPECT_EQ(kx_device_list_get_device_vid(list.get(), 0xFFFFFFFF, error.out()), -1);
    EXPECT_EQ(error.args(), "list:" + addressText(list.get()) + ", index:4294967295");
}

TEST_F(DeviceListApi, AnOpenCameraCannotBeOpenedAgainUntilItsDeviceGoes) {
    ContextHandle context = createContext();
    DeviceListHandle list = queryDevices(context.get());
    ErrorSlot error;
    DeviceHandle first(kx_get_device(list.get(), 0, error.out()));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(kx_get_device(list.get(), 0, error.out()), nullptr);
    EXPECT_EQ(error.type(), KX_EXCEPTION_TYPE_INVALID_VALUE);
    EXPECT_EQ(error.message(), "Trying to create a device that you've already created!");
    EXPECT_EQ(error.function(), "kx_get_device");
    EXPECT_EQ(error.args(), "list:" + addressText(list.get()) + ", index:0");
    // The refused second open must leave the first handle working. The slot is reused, so the
    // check after this call also needs the refusal's record to be gone.
    EXPECT_TRUE(kx_device_get_bool_property(first.get(), KX_DEVICE_PROPERTY_EMITTER_BOOL, error.out()));
    EXPECT_FALSE(error.failed());

    // Releasing the device is what makes the entry free again; the same list then opens it without
    // a new query.
    first.reset();
    DeviceHandle again(kx_get_device(list.get(), 0, error.out()));
    EXPECT_NE(again, nullptr) << error.message();
}

using NoCameras = FlatApiBed;

// Runs on the plain bed, which attaches nothing, so even index 0 is past the end of the list.
TEST_F(NoCameras, AListIsEmptyAndOpensNothing) {
    ContextHandle context = createContext();
    DeviceListHandle list = queryDevices(context.get());
    ErrorSlot error;
    EXPECT_EQ(kx_device_list_device_count(list.get(), error.out()), 0u);
    // A bare pointer that starts as null shows directly whether the call writes an error record.
    kx_error* untouched = nullptr;
    EXPECT_EQ(kx_get_device(list.get(), 0, &untouched), nullptr);
    EXPECT_EQ(untouched, nullptr);
}

// A list is a snapshot: it keeps the cameras it was taken with, and a camera that left since
// cannot be opened from it.
TEST_F(DeviceListApi, AListKeepsItsSnapshotWhileCamerasComeAndGo) {
    ContextHandle context = createContext();
    DeviceListHandle before = queryDevices(context.get());
    // The reference is kept because detach needs it later to remove this same camera.
    kxemu::AttachedCamera& third = attach(kxemu::quiloCamera({1, {3}}, "QL0003"));
    ErrorSlot error;
    // The next query need not show the new camera yet, so fresh lists are taken until one counts
    // three.
    ASSERT_TRUE(eventually([&] {
        DeviceListHandle now = queryDevices(context.get());
        return kx_device_list_device_count(now.get(), error.out()) == 3;
    }));
    EXPECT_EQ(kx_device_list_device_count(before.get(), error.out()), 2u);

    // Taken while three cameras are attached, so it still names the third one after the detach.
    DeviceListHandle withThird = queryDevices(context.get());
    detach(third);
    ASSERT_TRUE(eventually([&] {
        DeviceListHandle now = queryDevices(context.get());
        return kx_device_list_device_count(now.get(), error.out()) == 2;
    }));
    const std::set<std::string> firstTwo = {kx_device_list_get_device_uid(before.get(), 0, error.out()),
                                            kx_device_list_get_device_uid(before.get(), 1, error.out())};
    // Finds the third camera by elimination: if the uids at 0 and 1 are both in firstTwo, the loop
    // stops at 2. It cannot run on without end, because an index past the end gives an empty uid,
    // which is not in the set.
    uint32_t thirdIndex = 0;
    while (firstTwo.contains(kx_device_list_get_device_uid(withThird.get(), thirdIndex, error.out()))) {
        ++thirdIndex;
    }
    EXPECT_EQ(kx_get_device(withThird.get(), thirdIndex, error.out()), nullptr);
    EXPECT_EQ(error.type(), KX_EXCEPTION_TYPE_INVALID_VALUE);
    // The apostrophe in "doesn't" is the typographic one, U+2019; a plain ASCII apostrophe would
    // not compare equal.
    EXPECT_EQ(error.message(), "Trying to create a device that doesn\u2019t exist or removed!");
}

}  // namespace
}  // namespace kxtest
