#pragma once

// The flat interface through libKavrixSDK.so over cameras attached through the emulator, under
// the umockdev preload. Handles are held in owners that free them, so a failed assertion leaks
// nothing; every handle is freed before the emulator goes.

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <kavrix/KavrixSDK.h>

#include "kxemu/Emulator.hpp"

namespace kxtest {

template <typename Handle, void (*Delete)(Handle*, kx_error**)>
struct HandleDeleter {
    void operator()(Handle* handle) const { Delete(handle, nullptr); }
};

using ContextHandle = std::unique_ptr<kx_context, HandleDeleter<kx_context, kx_delete_context>>;
using DeviceListHandle = std::unique_ptr<kx_device_list, HandleDeleter<kx_device_list, kx_delete_device_list>>;
using DeviceInfoHandle = std::unique_ptr<kx_device_info, HandleDeleter<kx_device_info, kx_delete_device_info>>;
using DeviceHandle = std::unique_ptr<kx_device, HandleDeleter<kx_device, kx_delete_device>>;
using SensorHandle = std::unique_ptr<kx_sensor, HandleDeleter<kx_sensor, kx_delete_sensor>>;
using SensorListHandle = std::unique_ptr<kx_sensor_list, HandleDeleter<kx_sensor_list, kx_delete_sensor_list>>;

// The error address of one call at a time: out() frees the record of the last call.
class ErrorSlot {
public:
    ErrorSlot() = default;
    ~ErrorSlot() { kx_delete_error(error_); }
    ErrorSlot(const ErrorSlot&) = delete;
    ErrorSlot& operator=(const ErrorSlot&) = delete;

    kx_error** out() {
        kx_delete_error(error_);
        error_ = nullptr;
        return &error_;
    }
    const kx_error* get() const { return error_; }
    bool failed() const { return error_ != nullptr; }
    std::string message() const { return error_ ? kx_error_message(error_) : ""; }
    std::string function() const { return error_ ? kx_error_function(error_) : ""; }
    std::string args() const { return error_ ? kx_error_args(error_) : ""; }
    uint32_t type() const { return error_ ? error_->exception_type : 0; }

private:
    kx_error* error_ = nullptr;
};

// "0x..." as the standard stream writes a pointer.
std::string addressText(const void* pointer);

class FlatApiBed : public ::testing::Test {
protected:
    // Skips without the umockdev preload.
    void SetUp() override;
    void TearDown() override;

    kxemu::AttachedCamera& attach(const kxemu::CameraDescription& camera) { return emulator_->attach(camera); }
    void detach(kxemu::AttachedCamera& camera) { emulator_->detach(camera); }

    ContextHandle createContext();
    DeviceListHandle queryDevices(kx_context* context);
    // Opens the camera of the list whose product id is `pid`; fails the test when there is none.
    DeviceHandle openDevice(kx_device_list* list, int pid);

    std::unique_ptr<kxemu::Emulator> emulator_;
};

}  // namespace kxtest
