// An attached camera's parts: its UVC functions and its USB devices.
#include "kxemu/AttachedCamera.hpp"

#include "kxemu/UsbTestBed.hpp"
#include "kxemu/WindowsHost.hpp"

namespace kxemu {

// Ties one camera's engine, bulk receiver and Windows host together; lookups by device index go to
// the Windows host for UVC functions and to the test bed's camera for USB devices.
AttachedCamera::AttachedCamera(CameraDescription description, std::shared_ptr<ProtocolEngine> engine,
                               const WindowsHost& windows)
    : description_(std::move(description)),
      engine_(std::move(engine)),
      bulkReceiver_(std::make_shared<BulkFileReceiver>(engine_)),
      windows_(windows) {}

std::shared_ptr<UvcFunctionDevice> AttachedCamera::uvcFunction(uint8_t mi, size_t device) const {
    return windows_.uvcFunction(uvcSourceLink(description_.devices.at(device), mi));
}

// An index past the camera's devices raises std::out_of_range, but only while usb_ is set.
EmulatedUsbDevice* AttachedCamera::usbDevice(size_t device) const {
    return usb_ == nullptr ? nullptr : &usb_->device(device);
}

}  // namespace kxemu
