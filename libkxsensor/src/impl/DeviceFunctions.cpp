// The flat functions of a device: its record and sensors, its state, clock and camera parameters.
#include <memory>

#include <kavrix/KavrixSDK.h>

#include "common/Types.hpp"
#include "impl/ApiCall.hpp"
#include "impl/CallbackAdapters.hpp"
#include "impl/FlatHandles.hpp"

using libkxsensor::api::ApiCall;

extern "C" {

kx_device_info* kx_device_get_device_info(kx_device* device, kx_error** error) {
    return ApiCall(__func__, error, "device", device).run(nullptr, [&] {
        auto handle = std::make_unique<kx_device_info>();
        handle->info = device->device->getDeviceInfo();
        return handle.release();
    });
}

kx_sensor_list* kx_device_get_sensor_list(kx_device* device, kx_error** error) {
    return ApiCall(__func__, error, "device", device).run(nullptr, [&] {
        auto handle = std::make_unique<kx_sensor_list>();
        handle->sensors = device->device->getSensorList();
        return handle.release();
    });
}

kx_sensor* kx_device_get_sensor(kx_device* device, kx_sensor_type type, kx_error** error) {
    return ApiCall(__func__, error, "device, type", device, type).run(nullptr, [&]() -> kx_sensor* {
        auto handle = std::make_unique<kx_sensor>();
        handle->sensor = device->device->getSensor(type);
        return handle->sensor ? handle.release() : nullptr;
    });
}

void kx_delete_device(kx_device* device, kx_error** error) {
    ApiCall(__func__, error, "device", device).run([&] { delete device; });
}

void kx_device_state_changed(kx_device* device, kx_device_state_callback callback, void* user_data, kx_error** error) {
    ApiCall(__func__, error, "device", device).run([&] {
        // The callback runs on a thread of the device, where a NULL function cannot be reported.
        if (callback == nullptr) {
            throw libkxsensor::invalid_value_exception("callback is NULL!");
        }
        device->device->setDeviceStateChangedCallback(libkxsensor::api::deviceStateAdapter(callback, user_data));
    });
}

DEVICE_STATE kx_device_get_device_state(kx_device* device, kx_error** error) {
    return ApiCall(__func__, error, "device", device).run(DEVICE_STATE{}, [&] {
        return device->device->getDeviceState();
    });
}

uint64_t kx_device_sync_device_time(kx_device* device, kx_error** error) {
    return ApiCall(__func__, error, "device", device).run(0, [&] { return device->device->syncDeviceTime(); });
}

KXCameraIntrinsic kx_device_get_camera_intrinsic(kx_device* device, kx_sensor_type sensor_type, kx_error** error) {
    return ApiCall(__func__, error, "device, sensor_type", device, sensor_type).run(KXCameraIntrinsic{}, [&] {
        return device->device->getCameraIntrinsic(sensor_type);
    });
}

KXCameraDistortion kx_device_get_camera_distortion(kx_device* device, kx_sensor_type sensor_type, kx_error** error) {
    return ApiCall(__func__, error, "device, sensor_type", device, sensor_type).run(KXCameraDistortion{}, [&] {
        return device->device->getCameraDistortion(sensor_type);
    });
}

KXD2CTransform kx_device_get_d2c_transform(kx_device* device, kx_error** error) {
    return ApiCall(__func__, error, "device", device).run(KXD2CTransform{}, [&] {
        return device->device->getD2CTransform();
    });
}

}  // extern "C"
