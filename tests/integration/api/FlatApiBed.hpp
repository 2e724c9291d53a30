#pragma once

// The flat interface through libKavrixSDK.so over cameras attached through the emulator, under
// the umockdev preload. Handles are held in owners that free them, so a failed assertion leaks
// nothing; every handle is freed before the emulator goes.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
using ProfileHandle = std::unique_ptr<kx_stream_profile, HandleDeleter<kx_stream_profile, kx_delete_stream_profile>>;
using FrameHandle = std::unique_ptr<kx_frame, HandleDeleter<kx_frame, kx_delete_frame>>;
using FrameSetHandle = std::unique_ptr<kx_frame, HandleDeleter<kx_frame, kx_delete_frame_set>>;
using PipelineHandle = std::unique_ptr<kx_pipeline, HandleDeleter<kx_pipeline, kx_delete_pipeline>>;
using ConfigHandle = std::unique_ptr<kx_config, HandleDeleter<kx_config, kx_delete_config>>;

inline void deleteFilter(kx_filter* filter, kx_error** error) {
    // The pipeline is not used: any of the three delete functions frees any filter handle.
    kx_pipeline_delete_format_convert_filter(nullptr, filter, error);
}
using FilterHandle = std::unique_ptr<kx_filter, HandleDeleter<kx_filter, deleteFilter>>;

// An array of profile handles with its count, freed together.
class ProfileList {
public:
    ProfileList() = default;
    ProfileList(kx_stream_profile** profiles, uint32_t count) : profiles_(profiles), count_(count) {}
    ~ProfileList() { kx_delete_stream_profiles(profiles_, count_, nullptr); }
    ProfileList(ProfileList&& other) noexcept
        : profiles_(std::exchange(other.profiles_, nullptr)), count_(std::exchange(other.count_, 0)) {}
    ProfileList& operator=(ProfileList&&) = delete;

    uint32_t size() const { return count_; }
    kx_stream_profile* operator[](uint32_t index) const { return profiles_[index]; }
    kx_stream_profile** array() const { return profiles_; }

private:
    kx_stream_profile** profiles_ = nullptr;
    uint32_t count_ = 0;
};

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

// A camera of the family whose UVC functions stream small frames, so that sanitizer runs keep up:
// 64 x 40 and 32 x 20 at 30 fps (colour YUY2, depth and IR Y16), the depth function also
// run-length-coded depth (its MJPG code) of 32 x 20.
kxemu::CameraDescription withSmallFrames(kxemu::CameraDescription camera);

// A camera family a test runs over: the emulated camera to attach and the product id to open.
// Tests that need more of a family derive their record from this one.
struct EmulatedFamily {
    const char* name;
    kxemu::CameraDescription camera;
    int pid;
};

// Prints the family's name, for derived records too (a PrintTo would not be chosen for them),
// so that testing::PrintToStringParamName() names the test after the family.
std::ostream& operator<<(std::ostream& out, const EmulatedFamily& family);

// What a frame said of itself when it arrived.
struct FrameFacts {
    kx_frame_type type;
    kx_format format;
    uint32_t width;  // 0 for frames that are not video frames
    uint32_t height;
    uint32_t dataSize;
    void* userData;
    std::thread::id thread;
};

// Takes the frames or frame sets a callback of the library hands over (take() is a frame, frame-set
// and filter callback, with the inbox as user data): it notes their facts and keeps the latest
// few handles, deleting older ones, so the pools never run dry. It deletes what it holds when it
// goes; the callbacks must have stopped by then.
class FrameInbox {
public:
    explicit FrameInbox(size_t kept = 8) : kept_(kept) {}
    ~FrameInbox();
    FrameInbox(const FrameInbox&) = delete;
    FrameInbox& operator=(const FrameInbox&) = delete;

    static void take(kx_frame* frame, void* inbox);

    // Runs on the library's thread for each frame before it is kept; it may delete the frame
    // (and return true so that the inbox does not keep it).
    std::function<bool(kx_frame*)> onFrame;

    // Waits until `count` frames have arrived in all.
    bool waitFor(size_t count) const;
    size_t size() const;
    std::vector<FrameFacts> facts() const;
    // Takes over the latest frame kept; null when none is kept.
    kx_frame* takeLatest();

private:
    const size_t kept_;
    mutable std::mutex mutex_;
    std::vector<FrameFacts> facts_;
    std::vector<kx_frame*> frames_;
};

// A context, its device list and a camera opened from it; they go in reverse.
struct OpenedCamera {
    ContextHandle context;
    DeviceListHandle list;
    DeviceHandle device;
};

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
    // A new context and list, and the camera of product id `pid` opened from it.
    OpenedCamera openCamera(int pid);
    PipelineHandle pipelineOver(kx_device* device);
    SensorHandle sensorOf(kx_device* device, kx_sensor_type type);
    ProfileList profilesOf(kx_sensor* sensor);
    ProfileList profilesOf(kx_pipeline* pipeline, kx_sensor_type type);
    // The first profile of the sensor with that format and size.
    kx_stream_profile* findProfile(const ProfileList& profiles, kx_format format, uint32_t width);

    std::unique_ptr<kxemu::Emulator> emulator_;
};

// A Quilo2 camera with small frames, opened, and a pipeline over it.
class OpenedQuilo2Bed : public FlatApiBed {
protected:
    void SetUp() override;
    void TearDown() override;
    // Changes the camera before it is attached.
    virtual void describe(kxemu::CameraDescription& /*camera*/) {}

    kx_device* device() const { return camera_->device.get(); }
    kx_pipeline* pipeline() const { return pipeline_.get(); }

    kxemu::AttachedCamera* attached_ = nullptr;
    std::optional<OpenedCamera> camera_;
    PipelineHandle pipeline_;
};

}  // namespace kxtest
