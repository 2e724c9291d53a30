#pragma once

// The emulated cameras of a process, on every side the SDK looks at: the Windows device host
// (device tree, capture sources, device-interface notifications) and, when the process runs
// under the umockdev preload, the USB test bed that the real libusb sees. Without the preload
// it serves the Windows side alone.
//
// Make the emulator before anything starts libusb, and let every libusb context of the SDK end
// (the platform released, releaseUsbContext) before it goes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "kxemu/AttachedCamera.hpp"
#include "kxemu/CameraDescription.hpp"
#include "kxemu/ProtocolEngine.hpp"
#include "kxemu/UsbTestBed.hpp"
#include "kxemu/WindowsHost.hpp"

namespace kxemu {

class LibusbView;
struct BusAddress;

class Emulator {
public:
    // Installs its Windows host as the process's current device host.
    Emulator();
    // Unplugs the Windows side of the cameras still attached (without notifications), then the
    // test bed goes.
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // Whether the USB side is emulated (the process runs under the umockdev preload).
    bool usbActive() const;

    // Plugs the whole camera in on every side, its vendor interface and extension unit answered by
    // one protocol engine (`engine`, or a new one over camera.command) and its bulk pipe by a
    // receiver. Once every query can see the camera, one arrival is announced per device
    // interface. Raises std::invalid_argument when the camera clashes with an attached one, and
    // std::runtime_error when libusb does not list it in time (it is attached all the same).
    AttachedCamera& attach(const CameraDescription& camera, std::shared_ptr<ProtocolEngine> engine = nullptr);
    // Unplugs the camera; once libusb has let go of its USB devices its Windows side goes and one
    // removal is announced per device interface. Nothing happens for a camera not attached.
    void detach(AttachedCamera& camera);

    // One function (by interface number) of USB device `device` of an attached camera goes or
    // comes back on the Windows side, with its notifications, as when its driver goes or comes.
    // The USB side keeps the interface: a USB device's interfaces come and go only with it.
    // Raises std::invalid_argument when there is no such function or it is already so.
    void detachInterface(AttachedCamera& camera, uint8_t mi, size_t device = 0);
    void attachInterface(AttachedCamera& camera, uint8_t mi, size_t device = 0);

    // For changes that announce nothing and for faults of the device host.
    WindowsHost& windowsHost() { return windows_; }

private:
    void announce(const std::vector<winapi::DeviceInterface>& interfaces, bool arrival) const;
    // The camera's USB devices while the test bed holds them.
    static std::vector<BusAddress> usbDevicesOf(const AttachedCamera& camera);
    void waitForLibusb(const CameraDescription& camera, const std::vector<BusAddress>& devices, bool listed) const;

    // The bed comes first: it must exist before any libusb context of the process.
    const std::unique_ptr<UsbTestBed> bed_;
    const std::unique_ptr<LibusbView> libusb_;  // null without an active bed
    WindowsHost windows_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<AttachedCamera>> cameras_;
};

}  // namespace kxemu
