// The stand-in's Media Foundation start-up, attributes and device-source listings.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/base/StringApi.hpp"
#include "platform/winapi/com/ComApi.hpp"
#include "platform/winapi/com/ComPtr.hpp"
#include "platform/winapi/devices/DeviceClasses.hpp"
#include "platform/winapi/host/DeviceHost.hpp"
#include "platform/winapi/mf/DeviceSources.hpp"
#include "platform/winapi/mf/MfApi.hpp"
#include "platform/winapi/mf/MfErrors.hpp"
#include "platform/winapi/mf/MfGuids.hpp"

namespace winapi {
namespace {

// Exercises Media Foundation start-up counting, attribute stores and the listing of video sources.
// Tests that need the platform derive from a fixture holding one start-up for their whole run, and
// the listing fixture adds a device host with three sources on top. The counting test uses no
// fixture because it has to begin with no start-up in force. Stores come from one helper, and the
// listing cases fill theirs from a table.
constexpr GUID kKey = guid("00000001-0000-0000-0000-000000000001");
constexpr GUID kOtherKey = guid("00000001-0000-0000-0000-000000000002");

// Needs a start-up in force, or the factory refuses. The size 1 is no limit: a test below keeps
// two items in such a store.
ComPtr<IMFAttributes> newAttributes() {
    ComPtr<IMFAttributes> attributes;
    EXPECT_EQ(MFCreateAttributes(attributes.ReleaseAndGetAddressOf(), 1), S_OK);
    return attributes;
}

TEST(MediaFoundation, StartUpsAreCountedAndGuardTheFactories) {
    ComPtr<IMFAttributes> attributes;
    // Holds only while the process has no start-up left over, so every other test must balance its
    // own.
    EXPECT_EQ(MFCreateAttributes(attributes.ReleaseAndGetAddressOf(), 1), MF_E_PLATFORM_NOT_INITIALIZED);
    // A refused version does not count: the two good start-ups below are used up by exactly two
    // shutdowns, and the third fails.
    EXPECT_EQ(MFStartup(0x00010070), MF_E_BAD_STARTUP_VERSION);
    EXPECT_EQ(MFStartup(MF_VERSION, MFSTARTUP_LITE), S_OK);
    EXPECT_EQ(MFStartup(MF_VERSION), S_OK);
    EXPECT_EQ(MFShutdown(), S_OK);
    EXPECT_EQ(MFCreateAttributes(attributes.ReleaseAndGetAddressOf(), 1), S_OK);  // one start-up left
    EXPECT_EQ(MFShutdown(), S_OK);
    EXPECT_EQ(MFShutdown(), MF_E_PLATFORM_NOT_INITIALIZED);

    IMFActivate** sources = nullptr;
    UINT32 count = 0;
    // The store passed in is a good one, so the error comes from the missing start-up alone.
    EXPECT_EQ(MFEnumDeviceSources(attributes.Get(), &sources, &count), MF_E_PLATFORM_NOT_INITIALIZED);
    EXPECT_EQ(attributes->SetUINT32(kKey, 1), S_OK);  // made objects keep working
}

class Started : public testing::Test {
protected:
    // EXPECT rather than ASSERT, since a fatal assertion returns from the function and cannot be
    // used in a constructor.
    Started() { EXPECT_EQ(MFStartup(MF_VERSION, MFSTARTUP_LITE), S_OK); }
    ~Started() override { MFShutdown(); }
};

using Attributes = Started;

// A key has one value together with its type. A missing key and a value of another type give
// different errors, and nothing is converted.
TEST_F(Attributes, KeepValuesByKeyAndType) {
    auto attributes = newAttributes();
    UINT32 number = 0;
    GUID value{};
    EXPECT_EQ(attributes->GetUINT32(kKey, &number), MF_E_ATTRIBUTENOTFOUND);
    EXPECT_EQ(attributes->SetUINT32(kKey, 7), S_OK);
    EXPECT_EQ(attributes->GetUINT32(kKey, &number), S_OK);
    EXPECT_EQ(number, 7u);
    EXPECT_EQ(attributes->GetGUID(kKey, &value), MF_E_INVALIDTYPE);
    EXPECT_EQ(attributes->SetGUID(kKey, kOtherKey), S_OK);  // a new value replaces the old one
    EXPECT_EQ(attributes->GetGUID(kKey, &value), S_OK);
    EXPECT_EQ(value, kOtherKey);
    EXPECT_EQ(attributes->GetUINT32(kKey, &number), MF_E_INVALIDTYPE);
    UINT64 wide = 0;
    // Two 32-bit halves in one value, 640 high and 480 low: 0x00000280000001E0. The constant must
    // be 64 bits wide before the shift, or the high half would be lost.
    EXPECT_EQ(attributes->SetUINT64(kOtherKey, UINT64{640} << 32 | 480), S_OK);
    EXPECT_EQ(attributes->GetUINT64(kOtherKey, &wide), S_OK);
    EXPECT_EQ(wide, UINT64{640} << 32 | 480);
    UINT32 count = 0;
    EXPECT_EQ(attributes->GetCount(&count), S_OK);
    // kKey was set twice but counts once, beside kOtherKey.
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(attributes->DeleteItem(kKey), S_OK);
    EXPECT_EQ(attributes->GetGUID(kKey, &value), MF_E_ATTRIBUTENOTFOUND);
    // kKey was just deleted, so this also shows that the output pointer is checked before the key
    // is looked up.
    EXPECT_EQ(attributes->GetUINT32(kKey, nullptr), E_POINTER);
}

// Lengths leave out the terminator but buffer sizes include it: "camera" has length 6 and needs 7
// units.
TEST_F(Attributes, StringsFollowTheirSizeRules) {
    auto attributes = newAttributes();
    EXPECT_EQ(attributes->SetString(kKey, u"camera"), S_OK);
    UINT32 length = 0;
    EXPECT_EQ(attributes->GetStringLength(kKey, &length), S_OK);
    EXPECT_EQ(length, 6u);

    WCHAR buffer[8] = {};
    EXPECT_EQ(attributes->GetString(kKey, buffer, 6, &length), E_NOT_SUFFICIENT_BUFFER);  // no room for the zero
    EXPECT_EQ(attributes->GetString(kKey, buffer, 7, &length), S_OK);
    EXPECT_EQ(std::u16string(buffer), u"camera");

    // This variant allocates the copy, terminator included, and the caller frees it with
    // CoTaskMemFree.
    WCHAR* copy = nullptr;
    EXPECT_EQ(attributes->GetAllocatedString(kKey, &copy, &length), S_OK);
    EXPECT_EQ(std::u16string(copy, length), u"camera");
    EXPECT_EQ(copy[length], u'\0');
    CoTaskMemFree(copy);
    EXPECT_EQ(attributes->GetAllocatedString(kOtherKey, &copy, &length), MF_E_ATTRIBUTENOTFOUND);
    EXPECT_EQ(attributes->SetString(kKey, nullptr), E_INVALIDARG);
}

TEST_F(Attributes, HoldAReferenceToAnObjectTheyKeep) {
    auto attributes = newAttributes();
    auto held = newAttributes();
    EXPECT_EQ(attributes->SetUnknown(kKey, held.Get()), S_OK);
    // AddRef returns the new count, which makes it a probe; the Release that follows takes the
    // probe's own reference back.
    EXPECT_EQ(held->AddRef(), 3u);  // ours, the store's, this one
    held->Release();

    ComPtr<IMFAttributes> back;
    EXPECT_EQ(attributes->GetUnknown(kKey, IMFAttributes::iid, reinterpret_cast<void**>(back.ReleaseAndGetAddressOf())),
              S_OK);
    EXPECT_EQ(back.Get(), held.Get());
    // The kept object is asked for the wanted interface, and a plain store is no activation
    // object.
    ComPtr<IMFActivate> wrongInterface;
    EXPECT_EQ(attributes->GetUnknown(kKey, IMFActivate::iid,
                                     reinterpret_cast<void**>(wrongInterface.ReleaseAndGetAddressOf())),
              E_NOINTERFACE);
    // Must go before the count is read, or its reference would make the result 3 instead of 2.
    back.Reset();
    EXPECT_EQ(attributes->DeleteAllItems(), S_OK);
    EXPECT_EQ(held->AddRef(), 2u);
    held->Release();
}

// Sources in each combination of categories, and the listings that show them.
struct ListingCase {
    const char* name;
    // Set on a fresh store in this order before the listing is asked for.
    std::vector<std::pair<GUID, GUID>> attributes;
    HRESULT result;
    // Expected links in the order in which the sources were added.
    std::vector<std::string> links;
};

// Started is the first base, so the platform is up before the sources are added, and it shuts down
// only after the host has been withdrawn.
class DeviceSourceListing : public Started, public testing::WithParamInterface<ListingCase> {
protected:
    DeviceSourceListing() {
        host_->addVideoSource({"video", "V", {KSCATEGORY_VIDEO_CAMERA}});
        host_->addVideoSource({"sensor", "S", {KSCATEGORY_SENSOR_CAMERA}});
        // In two categories, so it has to turn up in both listings, once in each.
        host_->addVideoSource({"both", "B", {KSCATEGORY_SENSOR_CAMERA, KSCATEGORY_VIDEO_CAMERA}});
        setCurrentDeviceHost(host_);
    }
    ~DeviceSourceListing() override { setCurrentDeviceHost(nullptr); }

    const std::shared_ptr<DeviceHost> host_ = std::make_shared<DeviceHost>();
};

TEST_P(DeviceSourceListing, FiltersBySourceTypeAndCategory) {
    const ListingCase& c = GetParam();
    auto attributes = newAttributes();
    for (const auto& [key, value] : c.attributes)
        attributes->SetGUID(key, value);
    IMFActivate** sources = nullptr;
    // A value that no case expects, so a zero afterwards must have been written by the call, also
    // when it failed. The loop below relies on that.
    UINT32 count = 99;
    ASSERT_EQ(MFEnumDeviceSources(attributes.Get(), &sources, &count), c.result);
    std::vector<std::string> links;
    for (UINT32 i = 0; i < count; ++i) {
        WCHAR* link = nullptr;
        UINT32 length = 0;
        EXPECT_EQ(
            sources[i]->GetAllocatedString(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK, &link, &length),
            S_OK);
        links.push_back(toUtf8(link));
        CoTaskMemFree(link);
        // Zero shows that the array held the sole reference. Each entry is released first, then
        // the array itself is freed.
        EXPECT_EQ(sources[i]->Release(), 0u);
    }
    CoTaskMemFree(sources);
    EXPECT_EQ(links, c.links);
    if (c.links.empty()) {
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(sources, nullptr);
    }
}

const std::pair<GUID, GUID> kVideoCapture{MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE,
                                          MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID};

// Without a category the listing shows video cameras, so "sensor" stays out. A category that no
// source has, or audio capture, succeeds with an empty list, while a missing or unknown source
// type is an error. The lambda turns each case's name into the test's suffix, so names must be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Listings, DeviceSourceListing,
    testing::Values(
        ListingCase{"Plain", {kVideoCapture}, S_OK, {"video", "both"}},
        ListingCase{"SensorCameras",
                    {kVideoCapture, {MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_CATEGORY, KSCATEGORY_SENSOR_CAMERA}},
                    S_OK,
                    {"sensor", "both"}},
        ListingCase{"OtherCategory",
                    {kVideoCapture, {MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_CATEGORY, KSCATEGORY_CAPTURE}},
                    S_OK,
                    {}},
        ListingCase{"AudioCapture",
                    {{MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE, MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_AUDCAP_GUID}},
                    S_OK,
                    {}},
        ListingCase{"NoSourceType", {}, MF_E_ATTRIBUTENOTFOUND, {}},
        ListingCase{"UnknownSourceType", {{MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE, KSCATEGORY_CAPTURE}}, E_INVALIDARG, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace winapi
