#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "kxemu/BulkFileReceiver.hpp"
#include "kxemu/CameraDescription.hpp"
#include "kxemu/EmulatedUsbDevice.hpp"
#include "kxemu/ProtocolEngine.hpp"
#include "kxemu/UvcFunctionDevice.hpp"

namespace kxemu {

class EmulatedCamera;
class WindowsHost;

// One camera attached through the Emulator, with what a test or example reaches of it: the
// protocol engine that answers its extension unit and its vendor interface alike, the receiver
// on its bulk pipe, its UVC functions and the USB side of its USB devices. Valid until the
// emulator goes, attached or not.
class AttachedCamera {
public:
    AttachedCamera(const AttachedCamera&) = delete;
    AttachedCamera& operator=(const AttachedCamera&) = delete;

    const CameraDescription& description() const { return description_; }
    const std::shared_ptr<ProtocolEngine>& engine() const { return engine_; }
    // Files sent to the camera's bulk pipe; it keeps its transfer status records in the engine.
    const std::shared_ptr<BulkFileReceiver>& bulkReceiver() const { return bulkReceiver_; }
    // The UVC function `mi` of USB device `device` (indexing description().devices); null while
    // it is not attached.
    std::shared_ptr<UvcFunctionDevice> uvcFunction(uint8_t mi, size_t device = 0) const;
    // The USB side of USB device `device`; null when the USB test bed is not active or the
    // camera is not attached.
    EmulatedUsbDevice* usbDevice(size_t device = 0) const;
    bool attached() const { return attached_; }

private:
    friend class Emulator;
    AttachedCamera(CameraDescription description, std::shared_ptr<ProtocolEngine> engine, const WindowsHost& windows);

    const CameraDescription description_;
    const std::shared_ptr<ProtocolEngine> engine_;
    const std::shared_ptr<BulkFileReceiver> bulkReceiver_;
    const WindowsHost& windows_;
    EmulatedCamera* usb_ = nullptr;  // owned by the test bed while attached
    std::atomic<bool> attached_{false};
};

}  // namespace kxemu
