// The flat functions of the context: creating and releasing it, the device list, hot-plug
// notification and multi-device time synchronisation.
#include <memory>
#include <string>

#include <kavrix/KavrixSDK.h>

#include "impl/ApiCall.hpp"
#include "impl/CallbackAdapters.hpp"
#include "impl/FlatHandles.hpp"

using libkxsensor::Context;
using libkxsensor::api::ApiCall;

namespace {

// The handle is made before the context is taken, so no failure can strand the reference.
kx_context* newContextHandle(const char* configPath) {
    auto handle = std::make_unique<kx_context>();
    handle->context = Context::getInstance(configPath == nullptr ? std::string() : std::string(configPath));
    return handle.release();
}

}  // namespace

extern "C" {

kx_context* kx_create_context(kx_error** error) {
    return ApiCall(__func__, error, "").run(nullptr, [] { return newContextHandle(nullptr); });
}

kx_context* kx_create_context_with_config(const char* config_path, kx_error** error) {
    return ApiCall(__func__, error, "").run(nullptr, [&] { return newContextHandle(config_path); });
}

void kx_delete_context(kx_context* context, kx_error** error) {
    ApiCall(__func__, error, "").run([&] {
        delete context;
        Context::releaseInstance();
    });
}

kx_device_list* kx_query_device_list(kx_context* context, kx_error** error) {
    return ApiCall(__func__, error, "context", context).run(nullptr, [&] {
        auto list = std::make_unique<kx_device_list>();
        list->manager = context->context->getDeviceManager();
        list->infos = list->manager->getDeviceInfoList();
        return list.release();
    });
}

void kx_set_device_changed_callback(kx_context* context, kx_device_changed_callback callback, void* user_data,
                                    kx_error** error) {
    ApiCall(__func__, error, "context, callback, cookie", context, callback, user_data).run([&] {
        const std::shared_ptr<libkxsensor::DeviceManager> manager = context->context->getDeviceManager();
        // NULL removes the callback.
        manager->setDeviceChangedCallback(callback == nullptr
                                              ? libkxsensor::DeviceChangedCallback()
                                              : libkxsensor::api::deviceChangedAdapter(manager, callback, user_data));
    });
}

void kx_enable_multi_device_sync(kx_context* context, uint64_t repeat_interval, kx_error** error) {
    ApiCall(__func__, error, "context, repeatInterval", context, repeat_interval).run([&] {
        context->context->getDeviceManager()->enableMultiDeviceSync(repeat_interval);
    });
}

}  // extern "C"
