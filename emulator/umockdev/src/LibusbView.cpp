// The emulator's own libusb context, polled until libusb lists or drops a device.
#include "LibusbView.hpp"

#include <libusb.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace kxemu {

namespace {
constexpr auto kPollInterval = std::chrono::milliseconds(2);
}  // namespace

// When the constructor throws, the destructor does not run, so libusb_exit is called only for a
// context that started.
LibusbView::LibusbView() {
    if (const int result = libusb_init(&context_); result != 0) {
        throw std::runtime_error(std::string("the emulator cannot start libusb: ") + libusb_error_name(result));
    }
}

LibusbView::~LibusbView() { libusb_exit(context_); }

std::vector<BusAddress> LibusbView::listed() {
    libusb_device** list = nullptr;
    // A negative count is a libusb error: the loop is skipped, nothing is freed and the result is
    // empty.
    const ssize_t count = libusb_get_device_list(context_, &list);
    std::vector<BusAddress> devices;
    for (ssize_t i = 0; i < count; ++i) {
        devices.push_back({libusb_get_bus_number(list[i]), libusb_get_device_address(list[i])});
    }
    if (count >= 0) {
        // The 1 also drops the reference on each device, which is why only the numbers are copied
        // out of the list.
        libusb_free_device_list(list, 1);
    }
    return devices;
}

// Lists at least once, even with a zero time-out, since the deadline is checked after the
// comparison. An empty devices list succeeds at the first pass.
bool LibusbView::waitFor(const std::vector<BusAddress>& devices, bool present, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const std::vector<BusAddress> now = listed();
        const bool done = std::all_of(devices.begin(), devices.end(), [&](const BusAddress& device) {
            return (std::find(now.begin(), now.end(), device) != now.end()) == present;
        });
        if (done) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

}  // namespace kxemu
