// The flat functions of a device list: its snapshot's entries and opening a camera from it.
#include <memory>

#include <kavrix/KavrixSDK.h>

#include "common/Types.hpp"
#include "impl/ApiCall.hpp"
#include "impl/FlatHandles.hpp"
#include "impl/ListEntry.hpp"
#include "impl/OpenDevice.hpp"

using libkxsensor::DeviceInfo;
using libkxsensor::api::ApiCall;
using libkxsensor::api::entryAt;

extern "C" {

uint32_t kx_device_list_device_count(kx_device_list* list, kx_error** error) {
    return ApiCall(__func__, error, "list", list).run(0xFFFFFFFF, [&] {
        return static_cast<uint32_t>(list->infos.size());
    });
}

kx_device_info* kx_device_list_get_device_info(kx_device_list* list, uint32_t index, kx_error** error) {
    return ApiCall(__func__, error, "index", index).run(nullptr, [&]() -> kx_device_info* {
        if (index >= list->infos.size()) {
            return nullptr;
        }
        return new kx_device_info{list->infos[index]};
    });
}

const char* kx_device_list_get_device_name(kx_device_list* list, uint32_t index, kx_error** error) {
    return ApiCall(__func__, error, "list, index", list, index).run("", [&] {
        return entryAt(list->infos, index)->name.c_str();
    });
}

const char* kx_device_list_get_device_uid(kx_device_list* list, uint32_t index, kx_error** error) {
    return ApiCall(__func__, error, "list, index", list, index).run("", [&] {
        return entryAt(list->infos, index)->uid.c_str();
    });
}

int kx_device_list_get_device_pid(kx_device_list* list, uint32_t index, kx_error** error) {
    return ApiCall(__func__, error, "list, index", list, index).run(-1, [&] {
        return static_cast<int>(entryAt(list->infos, index)->pid);
    });
}

int kx_device_list_get_device_vid(kx_device_list* list, uint32_t index, kx_error** error) {
    return ApiCall(__func__, error, "list, index", list, index).run(-1, [&] {
        return static_cast<int>(entryAt(list->infos, index)->vid);
    });
}

kx_device* kx_get_device(kx_device_list* list, uint32_t index, kx_error** error) {
    return ApiCall(__func__, error, "list, index", list, index).run(nullptr, [&]() -> kx_device* {
        const std::vector<std::shared_ptr<DeviceInfo>> infos = list->infos;
        if (index >= infos.size()) {
            return nullptr;
        }
        auto handle = std::make_unique<kx_device>();
        handle->device = libkxsensor::api::openDevice(*list->manager, infos[index]);
        return handle.release();
    });
}

void kx_delete_device_list(kx_device_list* list, kx_error** error) {
    ApiCall(__func__, error, "list", list).run([&] { delete list; });
}

}  // extern "C"
