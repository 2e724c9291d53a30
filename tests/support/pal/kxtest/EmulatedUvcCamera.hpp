#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "kxemu/ProtocolEngine.hpp"
#include "kxemu/WindowsHost.hpp"
#include "platform/pal/UvcDeviceInfo.hpp"
#include "platform/win/mf/WmfUvcDevice.hpp"

namespace kxtest {

// An emulated camera attached to a device host of its own, installed as the process's host,
// with Media Foundation started; it opens the real UVC devices of the camera's functions.
class EmulatedUvcCamera {
public:
    explicit EmulatedUvcCamera(kxemu::CameraDescription camera = kxemu::quilo2Camera({1, {3}}),
                               std::shared_ptr<kxemu::ProtocolEngine> engine = nullptr);
    // Waits until every device it opened is gone (the last reference may be dropped on a reader
    // thread), as Media Foundation must outlive them, then stops it.
    ~EmulatedUvcCamera();
    EmulatedUvcCamera(const EmulatedUvcCamera&) = delete;
    EmulatedUvcCamera& operator=(const EmulatedUvcCamera&) = delete;

    // The interface record of a UVC function (by interface number, of the camera's USB device
    // at `device`), as the enumeration lists it.
    libkxsensor::pal::UvcDeviceInfo info(uint8_t mi, size_t device = 0) const;
    // A new UVC device of that function, with short waits for the reader.
    std::shared_ptr<libkxsensor::pal::WmfUvcDevice> open(uint8_t mi, size_t device = 0) const;
    std::shared_ptr<kxemu::UvcFunctionDevice> function(uint8_t mi, size_t device = 0) const;
    void detach();

    const kxemu::CameraDescription& description() const { return camera_; }
    const std::shared_ptr<kxemu::ProtocolEngine>& engine() const { return engine_; }

private:
    kxemu::CameraDescription camera_;
    std::shared_ptr<kxemu::ProtocolEngine> engine_;
    kxemu::WindowsHost host_;
    bool attached_ = false;
    mutable std::mutex mutex_;
    mutable std::vector<std::weak_ptr<libkxsensor::pal::WmfUvcDevice>> opened_;
};

}  // namespace kxtest
