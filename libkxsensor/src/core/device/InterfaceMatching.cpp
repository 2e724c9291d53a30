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

std::string usbTypeName(uint32_t usbSpec) {
    const auto name = usbSpecNames.find(usbSpec);
    return name != usbSpecNames.end() ? name->second : usbSpecNames.at(usb_undefined);
}

}  // namespace libkxsensor
