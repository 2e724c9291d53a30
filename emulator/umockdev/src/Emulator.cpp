/*
 * Plugs emulated cameras into a Windows-side device registry and, when the USB test bed is active,
 * into that bed as well. Attaching registers the Windows interfaces first, then the USB devices,
 * waits until libusb lists them and only then announces the arrival; detaching withdraws both
 * sides, waits again and announces the removal. One mutex serialises these operations, and it
 * stays held during the waits. An inactive bed leaves libusb_ null, which makes the USB steps drop
 * out.
 */
#include "kxemu/Emulator.hpp"

#include <stdexcept>

#include "LibusbView.hpp"
#include "kxemu/VendorControlPort.hpp"

namespace kxemu {

namespace {

constexpr auto kLibusbWait = std::chrono::seconds(10);

std::unique_ptr<LibusbView> libusbViewOf(const UsbTestBed& bed) {
    return bed.active() ? std::make_unique<LibusbView>() : nullptr;
}

}  // namespace

// Members initialise in declaration order, so bed_ has to stay declared ahead of libusb_, whose
// initialiser dereferences it.
Emulator::Emulator() : bed_(std::make_unique<UsbTestBed>()), libusb_(libusbViewOf(*bed_)) { windows_.install(); }

Emulator::~Emulator() {
    std::lock_guard lock(mutex_);
    for (const auto& camera : cameras_) {
        if (camera->attached_) {
            windows_.detach(camera->description_);
        }
    }
}

bool Emulator::usbActive() const { return libusb_ != nullptr; }

AttachedCamera& Emulator::attach(const CameraDescription& description, std::shared_ptr<ProtocolEngine> engine) {
    std::lock_guard lock(mutex_);
    if (!engine) {
        engine = std::make_shared<ProtocolEngine>(description.command);
    }
    auto camera = std::unique_ptr<AttachedCamera>(new AttachedCamera(description, engine, windows_));
    const std::vector<winapi::DeviceInterface> interfaces = windows_.attach(description, engine);
    if (usbActive()) {
        // The sink takes its own copy of receiver, so it does not depend on this function's
        // locals.
        const auto receiver = camera->bulkReceiver_;
        const auto connect = [&](EmulatedUsbDevice& device) {
            if (device.description().vendor) {
                device.setVendorEndpoint(std::make_shared<VendorControlPort>(engine));
                device.setBulkSink(
                    [receiver](const uint8_t* data, size_t length) { return receiver->receive(data, length); });
            }
        };
        // The Windows interfaces are registered by now, and the camera is not yet in cameras_, so
        // the destructor would not withdraw them. A failing USB attach has to undo them here.
        try {
            camera->usb_ = &bed_->attach(description, connect);
        } catch (...) {
            windows_.detach(description);
            throw;
        }
    }
    camera->attached_ = true;
    cameras_.push_back(std::move(camera));
    // The reference is to the heap object behind the unique_ptr, not to the container's element,
    // so later attaches do not invalidate it.
    AttachedCamera& attached = *cameras_.back();
    waitForLibusb(attached.description_, usbDevicesOf(attached), true);
    announce(interfaces, true);
    return attached;
}

void Emulator::detach(AttachedCamera& camera) {
    std::lock_guard lock(mutex_);
    // The exchange lets one call do the work; detaching the same camera again returns at once. The
    // object stays in cameras_, so the caller's reference remains valid.
    if (!camera.attached_.exchange(false)) {
        return;
    }
    // The addresses must be collected before the bed detaches the camera: once usb_ is null,
    // usbDevicesOf returns an empty list and there would be nothing to wait for.
    const std::vector<BusAddress> devices = usbDevicesOf(camera);
    if (camera.usb_ != nullptr) {
        bed_->detach(*camera.usb_);
        camera.usb_ = nullptr;
    }
    // The Windows side goes whatever libusb does, so that the camera is gone everywhere.
    const std::vector<winapi::DeviceInterface> removed = windows_.detach(camera.description_);
    waitForLibusb(camera.description_, devices, false);
    announce(removed, false);
}

// Takes one function away on the Windows side alone; the USB bed, libusb and attached_ are
// untouched.
void Emulator::detachInterface(AttachedCamera& camera, uint8_t mi, size_t device) {
    std::lock_guard lock(mutex_);
    announce(windows_.detachFunction(camera.description_, device, mi), false);
}

void Emulator::attachInterface(AttachedCamera& camera, uint8_t mi, size_t device) {
    std::lock_guard lock(mutex_);
    announce(windows_.attachFunction(camera.description_, device, mi, camera.engine_), true);
}

void Emulator::announce(const std::vector<winapi::DeviceInterface>& interfaces, bool arrival) const {
    for (const winapi::DeviceInterface& interface : interfaces) {
        if (arrival) {
            windows_.deviceHost().announceArrival(interface);
        } else {
            windows_.deviceHost().announceRemoval(interface);
        }
    }
}

std::vector<BusAddress> Emulator::usbDevicesOf(const AttachedCamera& camera) {
    std::vector<BusAddress> devices;
    for (size_t i = 0; camera.usb_ != nullptr && i < camera.usb_->deviceCount(); ++i) {
        const EmulatedUsbDevice& device = camera.usb_->device(i);
        devices.push_back({device.description().location.bus, device.address()});
    }
    return devices;
}

void Emulator::waitForLibusb(const CameraDescription& camera, const std::vector<BusAddress>& devices,
                             bool listed) const {
    // Besides saving a wait, this guards libusb_: without an active bed usb_ stays null, the list
    // is empty, and the null pointer is not dereferenced.
    if (devices.empty()) {
        return;
    }
    if (!libusb_->waitFor(devices, listed, kLibusbWait)) {
        throw std::runtime_error("libusb " + std::string(listed ? "does not list" : "still lists") +
                                 " the emulated camera " + camera.name);
    }
}

}  // namespace kxemu
