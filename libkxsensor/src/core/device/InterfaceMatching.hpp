// What the family matchers share: filtering interface records by product id, grouping UVC
// interfaces, picking records by uid and the identity a camera takes from one of its interfaces.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/device/DeviceInfo.hpp"
#include "platform/pal/KxPalDeviceInfoGroup.hpp"

namespace libkxsensor {

using DeviceInfoList = std::vector<std::shared_ptr<DeviceInfo>>;
using UvcGroup = std::vector<pal::UvcDeviceInfo>;

// Whether `candidate` belongs to the group whose first member is `first`.
using UvcGroupPredicate = std::function<bool(const pal::UvcDeviceInfo& candidate, const pal::UvcDeviceInfo& first)>;

inline bool hasPid(const std::vector<uint16_t>& pids, int32_t pid) {
    return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

// Copies of the records whose product id is listed, in input order.
template <typename Record>
std::vector<Record> filterByPid(const std::vector<Record>& records, const std::vector<uint16_t>& pids) {
    std::vector<Record> kept;
    std::copy_if(records.begin(), records.end(), std::back_inserter(kept),
                 [&](const Record& record) { return hasPid(pids, record.pid); });
    return kept;
}

// Each record joins the first group (in the order they were opened) whose first member the
// predicate accepts it with, or opens a new group at the end.
std::vector<UvcGroup> groupUvcInterfaces(const std::vector<pal::UvcDeviceInfo>& records,
                                         const UvcGroupPredicate& belongs);

bool isSameUid(const pal::UvcDeviceInfo& candidate, const pal::UvcDeviceInfo& first);
bool isSameHubId(const pal::UvcDeviceInfo& candidate, const pal::UvcDeviceInfo& first);
bool isSameSerialNumber(const pal::UvcDeviceInfo& candidate, const pal::UvcDeviceInfo& first);

// Copies of the records of the uid, in input order.
template <typename Record>
std::vector<Record> recordsOfUid(const std::vector<Record>& records, const std::string& uid) {
    std::vector<Record> kept;
    std::copy_if(records.begin(), records.end(), std::back_inserter(kept),
                 [&](const Record& record) { return record.uid == uid; });
    return kept;
}

// Copies of the records of the uid with the interface number, in input order.
template <typename Record>
std::vector<Record> recordsOfUid(const std::vector<Record>& records, const std::string& uid, uint16_t mi) {
    std::vector<Record> kept;
    std::copy_if(records.begin(), records.end(), std::back_inserter(kept),
                 [&](const Record& record) { return record.uid == uid && record.mi == mi; });
    return kept;
}

// The interfaces of one uid in the families that group by uid: the UVC group, the vendor
// interfaces number 0 and the HID interfaces of the group's uid.
struct UidInterfaces {
    UvcGroup uvc;
    std::vector<pal::UsbDeviceInfo> usb;
    std::vector<pal::HidDeviceInfo> hid;
};

// One entry per uid of the UVC interfaces of the product ids, in the order the groups opened.
std::vector<UidInterfaces> interfacesByUid(const pal::KxPalDeviceInfoGroup& group, const std::vector<uint16_t>& pids);

// The USB version text of a bcdUSB code; "Undefined" for a code the table lacks.
std::string usbTypeName(uint32_t usbSpec);

// Product id, vendor id, uid, serial number and USB version from the interface record.
template <typename Record>
void takeIdentity(DeviceInfo& info, const Record& source) {
    info.pid = source.pid;
    info.vid = source.vid;
    info.uid = source.uid;
    info.serialNumber = source.serial;
    info.usbType = usbTypeName(source.usbSpec);
}

}  // namespace libkxsensor
