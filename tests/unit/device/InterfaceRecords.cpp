// Hand-built interface records for matching tests.
#include "InterfaceRecords.hpp"

namespace kxtest {

using namespace libkxsensor::pal;

namespace {

template <typename Record>
Record record(const Interface& of) {
    Record info;
    info.vid = 0x3A7E;
    info.pid = of.pid;
    info.mi = of.mi;
    info.uid = of.uid;
    info.serial = of.serial;
    info.usbSpec = of.usbSpec;
    info.hubId = of.hubId;
    return info;
}

}  // namespace

UvcDeviceInfo uvc(const std::string& name, const Interface& of) {
    UvcDeviceInfo info = record<UvcDeviceInfo>(of);
    info.path = name;
    return info;
}

UsbDeviceInfo vendor(const std::string& name, const Interface& of) {
    UsbDeviceInfo info = record<UsbDeviceInfo>(of);
    info.id = info.path = name;
    return info;
}

HidDeviceInfo hid(const std::string& name, const Interface& of) {
    HidDeviceInfo info = record<HidDeviceInfo>(of);
    info.id = info.path = name;
    return info;
}

KxPalDeviceInfoGroup tofInterfaces(const std::string& prefix, const std::string& uid, uint16_t pid) {
    const auto at = [&](uint16_t mi) { return Interface{.pid = pid, .mi = mi, .uid = uid, .serial = prefix}; };
    return {
        {uvc(prefix + ".u1", at(1)), uvc(prefix + ".u3", at(3)), uvc(prefix + ".u5", at(5))},
        {vendor(prefix + ".v0", at(0))},
        {hid(prefix + ".h7", at(7))},
    };
}

void append(KxPalDeviceInfoGroup& group, const KxPalDeviceInfoGroup& more) {
    group.uvcInfos.insert(group.uvcInfos.end(), more.uvcInfos.begin(), more.uvcInfos.end());
    group.usbInfos.insert(group.usbInfos.end(), more.usbInfos.begin(), more.usbInfos.end());
    group.hidInfos.insert(group.hidInfos.end(), more.hidInfos.begin(), more.hidInfos.end());
}

}  // namespace kxtest
