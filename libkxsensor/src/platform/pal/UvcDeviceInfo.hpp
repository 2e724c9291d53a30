#pragma once

// The platform's record of one UVC interface.

#include <cstdint>
#include <string>

namespace libkxsensor::pal {

// One UVC interface as the platform lists it. The enumeration fills the identity (vid, pid,
// mi, uid, path); the platform's query adds serial, usbSpec and hubId from the USB topology.
struct UvcDeviceInfo {
    std::string id;  // backend id; empty on this backend
    uint16_t vid = 0;
    uint16_t pid = 0;
    uint16_t mi = 0;
    std::string uid;   // shared by every interface of one physical camera
    std::string path;  // the source's symbolic link
    std::string serial;
    uint32_t usbSpec = 0;  // bcdUSB
    uint32_t reservedValue = 0;
    bool reservedFlag = false;
    std::string reservedText;
    std::string hubId;

    // Identity only: vid, pid, mi, uid, id and path. A record completed by the platform equals
    // the bare record of the same source.
    friend bool operator==(const UvcDeviceInfo& a, const UvcDeviceInfo& b) {
        return a.vid == b.vid && a.pid == b.pid && a.mi == b.mi && a.uid == b.uid && a.id == b.id && a.path == b.path;
    }
};

}  // namespace libkxsensor::pal
