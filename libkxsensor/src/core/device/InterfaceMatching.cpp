// Grouping of UVC interfaces and the USB version text of matched cameras.
#include "core/device/InterfaceMatching.hpp"

#include "common/Constants.hpp"

namespace libkxsensor {

std::vector<UvcGroup> groupUvcInterfaces(const std::vector<pal::UvcDeviceInfo>& records,
                                         const UvcGroupPredicate& belongs) {
    std::vector<UvcGroup> groups;
    for (const pal::UvcDeviceInfo& record : records) {
        const auto group = std::find_if(groups.begin(), groups.end(),
                                        [&](const UvcGroup& candidate) { return belongs(record, candidate.front()); });
        if (group != groups.end()) {
            group->push_back(record);
        } else {
            groups.push_back({record});
        }
    }
    return groups;
}

bool isSameUid(const pal::UvcDeviceInfo& candidate, const pal::UvcDeviceInfo& first) {
    return candidate.uid == first.uid;
}

bool isSameHubId(const pal::UvcDeviceInfo& candidate, const pal::UvcDeviceInfo& first) {
    return candidate.hubId == first.hubId;
}

bool isSameSerialNumber(const pal::UvcDeviceInfo& candidate, const pal::UvcDeviceInfo& first) {
    return candidate.serial == first.serial;
}

std::vector<UidInterfaces> interfacesByUid(const pal::KxPalDeviceInfoGroup& group, const std::vector<uint16_t>& pids) {
    const std::vector<pal::UsbDeviceInfo> vendors = filterByPid(group.usbInfos, pids);
    const std::vector<pal::HidDeviceInfo> hids = filterByPid(group.hidInfos, pids);
    std::vector<UidInterfaces> cameras;
    for (UvcGroup& uvc : groupUvcInterfaces(filterByPid(group.uvcInfos, pids), isSameUid)) {
        const std::string uid = uvc.front().uid;
        cameras.push_back({std::move(uvc), recordsOfUid(vendors, uid, 0), recordsOfUid(hids, uid)});
    }
    return cameras;
}

std::string usbTypeName(uint32_t usbSpec) {
    const auto name = usbSpecNames.find(usbSpec);
    return name != usbSpecNames.end() ? name->second : usbSpecNames.at(usb_undefined);
}

}  // namespace libkxsensor
