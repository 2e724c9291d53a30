#pragma once

// A libusb context of the emulator's own, to learn when libusb sees a device.

#include <chrono>
#include <cstdint>
#include <vector>

struct libusb_context;

namespace kxemu {

// A device on a bus, by bus number and address.
struct BusAddress {
    uint8_t bus = 0;
    uint8_t address = 0;
    bool operator==(const BusAddress&) const = default;
};

// The emulator's own libusb context, only to learn when libusb lists a device plugged into the
// test bed or has let go of one that left it. libusb hands every hot-plug event to all its
// contexts at once, so what this one lists is what every context lists. Made after the test bed,
// ended before it.
class LibusbView {
public:
    // Raises std::runtime_error when libusb cannot start.
    LibusbView();
    ~LibusbView();
    LibusbView(const LibusbView&) = delete;
    LibusbView& operator=(const LibusbView&) = delete;

    // True when, within the time-out, libusb lists every one of the devices (present) or none
    // of them (!present).
    bool waitFor(const std::vector<BusAddress>& devices, bool present, std::chrono::milliseconds timeout);

private:
    std::vector<BusAddress> listed();

    libusb_context* context_ = nullptr;
};

}  // namespace kxemu
