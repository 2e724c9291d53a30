// Matching of the Quilo family's interfaces into cameras.
#include "core/device/QuiloDeviceInfo.hpp"

#include <glog/logging.h>

#include <algorithm>
#include <map>
#include <string>

#include "common/Constants.hpp"

namespace libkxsensor {

namespace {

const std::map<int32_t, std::string> deviceNameByPid = {
    {0x0100, "Quilo-D Sorvane"},
    {0x0636, "Quilo+"},
    {0x0637, "Quilo+ s"},
};

// Vendor interfaces that make a single camera of three UVC interfaces.
const std::vector<uint16_t> singleCameraVendorPids = {0x0632, 0x0633, 0x0636, 0x0637};

constexpr uint16_t kVendorInterfaceNumber = 4;

bool isColorPart(const pal::UvcDeviceInfo& info) { return hasPid(quiloUvc05xxPids, info.pid); }

// A camera made only of colour parts would have no identity: it is not formed.
bool hasIdentitySource(const UvcGroup& uvc) { return !std::all_of(uvc.begin(), uvc.end(), isColorPart); }

void appendCamera(DeviceInfoList& cameras, const UvcGroup& uvc, std::vector<pal::UsbDeviceInfo> usb) {
    cameras.push_back(std::make_shared<QuiloDeviceInfo>(uvc, std::move(usb)));
}

// Pairs the group with the first vendor interface number 4 the predicate accepts, which then
// leaves the vendor list; `unmatched` is logged when there is none.
template <typename Predicate>
void appendWithVendor(DeviceInfoList& cameras, const UvcGroup& uvc, std::vector<pal::UsbDeviceInfo>& vendors,
                      Predicate fits, const char* unmatched) {
    const auto vendor = std::find_if(vendors.begin(), vendors.end(), [&](const pal::UsbDeviceInfo& info) {
        return fits(info) && info.mi == kVendorInterfaceNumber;
    });
    if (vendor == vendors.end()) {
        LOG(INFO) << unmatched;
        appendCamera(cameras, uvc, {});
        return;
    }
    appendCamera(cameras, uvc, {*vendor});
    vendors.erase(vendor);
}

void matchByHub(DeviceInfoList& cameras, std::vector<UvcGroup>& groups, std::vector<pal::UsbDeviceInfo>& vendors) {
    for (auto group = groups.begin(); group != groups.end();) {
        if (group->size() != 3) {
            ++group;
            continue;
        }
        if (hasIdentitySource(*group)) {
            const std::string& hubId = group->front().hubId;
            appendWithVendor(
                cameras, *group, vendors, [&](const pal::UsbDeviceInfo& info) { return info.hubId == hubId; },
                "New quilo device matched by hub id, and no matched vendor device found.");
        }
        group = groups.erase(group);
    }
}

void matchBySerialNumber(DeviceInfoList& cameras, const std::vector<pal::UvcDeviceInfo>& uvc,
                         std::vector<pal::UsbDeviceInfo>& vendors) {
    for (const UvcGroup& group : groupUvcInterfaces(uvc, isSameSerialNumber)) {
        if (group.size() != 3 || !hasIdentitySource(group)) {
            continue;
        }
        const std::string& serial = group.front().serial;
        appendWithVendor(
            cameras, group, vendors,
            [&](const pal::UsbDeviceInfo& info) { return !info.serial.empty() && info.serial == serial; },
            "New quilo device matched by usb serial number, and no matched vendor device found.");
    }
}

void matchSingleCamera(DeviceInfoList& cameras, const std::vector<pal::UvcDeviceInfo>& uvc,
                       const std::vector<pal::UsbDeviceInfo>& allVendors) {
    const std::vector<pal::UsbDeviceInfo> vendors = filterByPid(allVendors, singleCameraVendorPids);
    if (vendors.size() == 1) {
        appendCamera(cameras, uvc, vendors);
        LOG(INFO) << "New single quilo+ device matched.";
    } else {
        appendCamera(cameras, uvc, {});
        LOG(ERROR) << "New single quilo+ device matched, and no matched vendor device found.";
    }
}

}  // namespace

QuiloDeviceInfo::QuiloDeviceInfo(std::vector<pal::UvcDeviceInfo> uvc, std::vector<pal::UsbDeviceInfo> usb)
    : DeviceInfo(std::move(uvc), std::move(usb)) {
    const auto source = std::find_if_not(uvcInfos.begin(), uvcInfos.end(), isColorPart);
    if (source == uvcInfos.end()) {
        return;
    }
    takeIdentity(*this, *source);
    const auto knownName = deviceNameByPid.find(pid);
    name = knownName != deviceNameByPid.end() ? knownName->second : "unname device";
}

DeviceInfoList QuiloDeviceInfo::match(pal::KxPalDeviceInfoGroup group) {
    std::vector<pal::UvcDeviceInfo> uvc = filterByPid(group.uvcInfos, quiloUvcPids);
    std::vector<pal::UsbDeviceInfo> vendors = filterByPid(group.usbInfos, quiloUvcPids);
    std::vector<UvcGroup> groups = groupUvcInterfaces(uvc, isSameHubId);

    DeviceInfoList cameras;
    matchByHub(cameras, groups, vendors);
    if (!groups.empty() && !vendors.empty()) {
        uvc.clear();
        for (const UvcGroup& remaining : groups) {
            uvc.insert(uvc.end(), remaining.begin(), remaining.end());
        }
        matchBySerialNumber(cameras, uvc, vendors);
    }
    if (cameras.empty() && uvc.size() == 3 && hasIdentitySource(uvc)) {
        matchSingleCamera(cameras, uvc, group.usbInfos);
    }
    return cameras;
}

}  // namespace libkxsensor
