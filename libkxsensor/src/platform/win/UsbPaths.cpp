// Parsing ids, interface numbers, uids and hub ids out of Windows device paths and ids.
#include "platform/win/UsbPaths.hpp"

#include <cctype>
#include <optional>
#include <vector>

#include <glog/logging.h>

#include "common/StringConversion.hpp"
#include "platform/win/WinText.hpp"

namespace libkxsensor::pal {

namespace {

// The leading digits of the field in the base; none when it starts with no digit.
std::optional<uint16_t> readNumber(const std::string& digits, int base) {
    // The callers allow at most four digits, so the value stays within 0xffff and the final cast
    // loses nothing.
    uint32_t value = 0;
    size_t count = 0;
    for (char c : digits) {
        // Only lower-case hex letters count, so the text must be lower-cased before it gets here;
        // in base 10 a letter ends the number.
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : (base == 16 && c >= 'a' && c <= 'f')      ? c - 'a' + 10
                                                                      : -1;
        // Reading stops at the first foreign character instead of failing: 3a7g gives 0x3a7.
        if (digit < 0 || digit >= base) {
            break;
        }
        value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
        ++count;
    }
    if (count == 0) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

// A field "<prefix><width - prefix digits>", e.g. "vid_3a7e".
std::optional<uint16_t> readField(const std::string& field, const std::string& prefix, size_t width, int base) {
    // The width is that of the whole field: vid_3a7e has 8 characters, 4 of them prefix, and gives
    // 0x3a7e. Interface numbers are read in base 10, so mi_10 is 10 and not 16.
    if (field.size() != width || !field.starts_with(prefix)) {
        return std::nullopt;
    }
    return readNumber(field.substr(prefix.size()), base);
}

// The vid_, pid_ and optional mi_ fields of an id piece, logged against the piece when malformed.
bool readIds(const std::string& piece, uint16_t& vid, uint16_t& pid, uint16_t* mi, bool miRequired) {
    const std::vector<std::string> fields = splitString(piece, '&');
    const auto vidValue = readField(fields[0], "vid_", 8, 16);
    if (!vidValue) {
        LOG(ERROR) << "malformed vid string: " << piece;
        return false;
    }
    vid = *vidValue;
    const auto pidValue = fields.size() > 1 ? readField(fields[1], "pid_", 8, 16) : std::nullopt;
    if (!pidValue) {
        LOG(ERROR) << "malformed pid string: " << piece;
        return false;
    }
    pid = *pidValue;
    // A null mi skips the interface field altogether. Otherwise a missing one passes unless it is
    // required, while one that is present but malformed fails in either case.
    if (mi == nullptr || (fields.size() < 3 && !miRequired)) {
        return true;
    }
    const auto miValue = fields.size() > 2 ? readField(fields[2], "mi_", 5, 10) : std::nullopt;
    if (!miValue) {
        LOG(ERROR) << "malformed mi string: " << piece;
        return false;
    }
    *mi = *miValue;
    return true;
}

bool isUsbOrHidPrefix(const std::string& piece) { return piece == "\\\\?\\usb" || piece == "\\\\?\\hid"; }

// The '#'-pieces of a lower-cased device path, or none (logged) when it is not one.
std::optional<std::vector<std::string>> devicePathPieces(const std::string& path) {
    const std::string lowered = toLowerAscii(path);
    std::vector<std::string> pieces = splitString(lowered, '#');
    // The prefix is tested before the piece count, so a path of another kind is turned down
    // without a log line.
    if (!isUsbOrHidPrefix(pieces[0])) {
        return std::nullopt;
    }
    if (pieces.size() < 3) {
        LOG(ERROR) << "malformed usb device path: " << lowered;
        return std::nullopt;
    }
    return pieces;
}

}  // namespace

bool parseUsbPathMultipleInterface(uint16_t& vid, uint16_t& pid, uint16_t& mi, std::string& uid,
                                   const std::string& path, std::string& deviceGuid) {
    const auto pieces = devicePathPieces(path);
    if (!pieces || !readIds((*pieces)[1], vid, pid, &mi, false)) {
        return false;
    }
    const std::vector<std::string> instance = splitString((*pieces)[2], '&');
    // An instance part 6&1a2b3c&0&2 gives the uid 1a2b3c; a plain serial has no separators and
    // gives an empty uid. The parse still succeeds then, and searchDevice takes the empty uid as
    // the sign to read a serial instead.
    uid = instance.size() >= 3 ? instance[1] : std::string();
    if (pieces->size() > 3) {
        deviceGuid = (*pieces)[3];
    }
    return true;
}

bool parseUsbPathSingleInterface(uint16_t& vid, uint16_t& pid, std::string& serial, const std::string& path) {
    const auto pieces = devicePathPieces(path);
    if (!pieces || !readIds((*pieces)[1], vid, pid, nullptr, false)) {
        return false;
    }
    serial = (*pieces)[2];
    return true;
}

bool parseDeviceId(uint16_t& vid, uint16_t& pid, uint16_t& mi, std::string& uid, const std::string& id) {
    const std::vector<std::string> pieces = splitString(toLowerAscii(id), '\\');
    if (pieces[0] != "usb") {
        return false;
    }
    // The fields are counted here first, so an id without an interface field is reported as
    // incomplete and does not reach readIds.
    if (pieces.size() < 2 || splitString(pieces[1], '&').size() < 3) {
        LOG(ERROR) << "incomplete device id";
        return false;
    }
    if (!readIds(pieces[1], vid, pid, &mi, true)) {
        return false;
    }
    const std::string instancePart = pieces.size() > 2 ? pieces[2] : std::string();
    const std::vector<std::string> instance = splitString(instancePart, '&');
    // Two fields are enough here, where the device path needs three: 6&1a2b3c gives the uid
    // 1a2b3c.
    if (pieces.size() < 3 || instance.size() < 2) {
        LOG(ERROR) << "malformed id string: " << instancePart;
        return false;
    }
    uid = instance[1];
    return true;
}

bool getHubIdFromPath(const std::string& path, std::string& hubId) {
    const std::string lowered = toLowerAscii(path);
    const std::vector<std::string> pieces = splitString(lowered, '#');
    if (pieces.size() < 3) {
        LOG(ERROR) << "malformed usb device path: " << lowered;
        return false;
    }
    hubId = pieces[2];
    return true;
}

}  // namespace libkxsensor::pal
