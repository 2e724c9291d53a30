#pragma once

// Readers of Windows device paths and device-instance ids. Each lower-cases the text first,
// never raises, and sets only the outputs it reaches; a malformed text gives false with one
// ERROR line naming the offending piece (a foreign first piece gives false silently).

#include <cstdint>
#include <string>

namespace libkxsensor::pal {

// \\?\usb#vid_xxxx&pid_xxxx[&mi_nn]#<instance>#<class>... (or \\?\hid#...): the unique id is
// the instance part's second '&'-field (empty with fewer than three fields); without an mi_
// field the interface number is left as it was; the class is the fourth piece when present.
bool parseUsbPathMultipleInterface(uint16_t& vid, uint16_t& pid, uint16_t& mi, std::string& uid,
                                   const std::string& path, std::string& deviceGuid);

// \\?\usb#vid_xxxx&pid_xxxx#<serial>#<class>: the serial is the third piece.
bool parseUsbPathSingleInterface(uint16_t& vid, uint16_t& pid, std::string& serial, const std::string& path);

// usb\vid_xxxx&pid_xxxx&mi_nn\<instance>: the unique id is the instance part's second field.
bool parseDeviceId(uint16_t& vid, uint16_t& pid, uint16_t& mi, std::string& uid, const std::string& id);

// A hub port path "\\.\<hub name> <port>": the hub id is its third '#'-piece.
bool getHubIdFromPath(const std::string& path, std::string& hubId);

}  // namespace libkxsensor::pal
