// The flat accessors of one camera's record; texts point into it and live as long as the handle.
#include <kavrix/KavrixSDK.h>

#include "impl/ApiCall.hpp"
#include "impl/FlatHandles.hpp"

using libkxsensor::api::ApiCall;

extern "C" {

const char* kx_device_info_name(kx_device_info* info, kx_error** error) {
    return ApiCall(__func__, error, "info", info).run("", [&] { return info->info->name.c_str(); });
}

int kx_device_info_pid(kx_device_info* info, kx_error** error) {
    return ApiCall(__func__, error, "info", info).run(-1, [&] { return static_cast<int>(info->info->pid); });
}

int kx_device_info_vid(kx_device_info* info, kx_error** error) {
    return ApiCall(__func__, error, "info", info).run(-1, [&] { return static_cast<int>(info->info->vid); });
}

const char* kx_device_info_uid(kx_device_info* info, kx_error** error) {
    return ApiCall(__func__, error, "info", info).run("", [&] { return info->info->uid.c_str(); });
}

const char* kx_device_info_serial_number(kx_device_info* info, kx_error** error) {
    return ApiCall(__func__, error, "info", info).run("", [&] { return info->info->serialNumber.c_str(); });
}

const char* kx_device_info_firmware_version(kx_device_info* info, kx_error** error) {
    return ApiCall(__func__, error, "info", info).run("", [&] { return info->info->firmwareVersion.c_str(); });
}

const char* kx_device_info_usb_type(kx_device_info* info, kx_error** error) {
    return ApiCall(__func__, error, "info", info).run("", [&] { return info->info->usbType.c_str(); });
}

void kx_delete_device_info(kx_device_info* info, kx_error** error) {
    ApiCall(__func__, error, "info", info).run([&] { delete info; });
}

}  // extern "C"
