// Which cameras the emulator preload plugs in: the KX_EMULATED_CAMERAS list parsed into descriptions.
#include "kxemu/CameraSelection.hpp"

#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "SelectionText.hpp"

namespace kxemu {

namespace {

// Parses a camera list by cutting it at commas and each entry at colons, then looking the family
// up in a table that holds its serial prefix and the function that builds its description. The
// position in the list gives the port and the count within the family gives the default serial, so
// the order of entries matters. The product id goes through hexProductId, where an empty result
// means the text was refused. The first bad entry throws, so a caller gets the whole list or
// nothing.
std::optional<uint16_t> hexProductId(std::string_view text) {
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
    }
    // At most four digits keep the shifts below within 16 bits: "0x0638" gives 0x0638, while
    // "00638" is refused for its length although its value would fit.
    if (text.empty() || text.size() > 4) {
        return std::nullopt;
    }
    uint16_t value = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) {
            return std::nullopt;
        }
        value = static_cast<uint16_t>(value << 4 | digit);
    }
    return value;
}

struct Family {
    const char* serialPrefix;  // null: the family's cameras have no serial
    CameraDescription (*make)(const UsbLocation& location, const std::string& serial);
};

const std::map<std::string_view, Family>& families() {
    // Built on first use and not at namespace scope, because the preload reaches this from a
    // library constructor that runs before later initialisers.
    static const std::map<std::string_view, Family> table{
        {"quilo", {"QL", [](const UsbLocation& at, const std::string& serial) { return quiloCamera(at, serial); }}},
        {"quilo2", {"QII", [](const UsbLocation& at, const std::string& serial) { return quilo2Camera(at, serial); }}},
        {"tof", {"TOF", [](const UsbLocation& at, const std::string& serial) { return tofCamera(at, serial); }}},
        {"bellwick",
         {"BW", [](const UsbLocation& at, const std::string& serial) { return bellwickCamera(at, serial); }}},
        {"boot", {nullptr, [](const UsbLocation& at, const std::string&) { return bootCamera(at); }}},
    };
    return table;
}

std::string defaultSerial(const char* prefix, unsigned number) {
    char serial[16];
    std::snprintf(serial, sizeof serial, "%s%04u", prefix, number);
    return serial;
}

}  // namespace

std::vector<CameraDescription> parseCameraSelection(std::string_view text) {
    std::vector<CameraDescription> cameras;
    // A blank text means no cameras. splitAt would return one empty part for it, which the loop
    // refuses as an entry without a family.
    if (trimmed(text).empty()) {
        return cameras;
    }
    std::map<std::string_view, unsigned> perFamily;
    for (const std::string_view entry : splitAt(text, ',')) {
        const std::string_view item = trimmed(entry);
        const std::vector<std::string_view> fields = splitAt(item, ':');
        // Throws on each call, so the code after a refused check may rely on what was checked.
        const auto refuse = [&](const std::string& why) {
            throw std::invalid_argument(std::string(kCameraSelectionVariable) + ": " + why + " in \"" +
                                        std::string(item) + "\"");
        };
        if (cameras.size() == kMaxSelectedCameras) {
            refuse("more than " + std::to_string(kMaxSelectedCameras) + " cameras");
        }
        if (fields.size() > 3) {
            refuse("more than family:pid:serial");
        }
        const auto family = families().find(fields[0]);
        if (family == families().end()) {
            refuse(fields[0].empty() ? "no family" : "unknown family");
        }
        std::optional<uint16_t> pid;
        if (fields.size() > 1 && !fields[1].empty()) {
            pid = hexProductId(fields[1]);
            if (!pid) {
                refuse("a product id that is not 16-bit hexadecimal");
            }
        }
        // Entries with a serial of their own count too: in "quilo::A1,quilo" the second camera
        // becomes QL0002.
        const unsigned number = ++perFamily[family->first];
        std::string serial;
        if (fields.size() > 2 && !fields[2].empty()) {
            if (family->second.serialPrefix == nullptr) {
                refuse("a serial for a camera that has none");
            }
            serial = fields[2];
        } else if (family->second.serialPrefix != nullptr) {
            serial = defaultSerial(family->second.serialPrefix, number);
        }
        // The limit of 32 cameras keeps the port number within its byte.
        const UsbLocation location{1, {static_cast<uint8_t>(cameras.size() + 1)}};
        CameraDescription camera = family->second.make(location, serial);
        // The first USB device carries the camera's product id (a Quilo's colour part keeps its own).
        if (pid) {
            camera.devices.front().pid = *pid;
        }
        cameras.push_back(std::move(camera));
    }
    return cameras;
}

}  // namespace kxemu
