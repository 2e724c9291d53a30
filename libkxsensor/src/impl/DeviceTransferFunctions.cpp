// The flat functions that move data to and from a device: structured and raw data, flash,
// registers, firmware upgrade and file transfer.
#include <kavrix/KavrixSDK.h>

#include "impl/ApiCall.hpp"
#include "impl/CallbackAdapters.hpp"
#include "impl/FlatHandles.hpp"
#include "impl/RequiredText.hpp"

using libkxsensor::api::ApiCall;
using libkxsensor::api::requiredText;

extern "C" {

void kx_device_get_structured_data(kx_device* device, KXGlobalUnifiedProperty property_id, void* data,
                                   uint32_t* data_size, kx_error** error) {
    ApiCall(__func__, error, "device, property_id, data, data_size", device, property_id, data, data_size).run([&] {
        device->device->getStructuredData(property_id, data, data_size);
    });
}

void kx_device_set_structured_data(kx_device* device, KXGlobalUnifiedProperty property_id, const void* data,
                                   uint32_t data_size, kx_error** error) {
    ApiCall(__func__, error, "device, property_id, data, data_size", device, property_id, data, data_size).run([&] {
        device->device->setStructuredData(property_id, data, data_size);
    });
}

bool kx_device_get_raw_data(kx_device* device, KXGlobalUnifiedProperty property_id, kx_get_data_callback cb, bool async,
                            void* user_data, kx_error** error) {
    return ApiCall(__func__, error, "device, property_id, cb, async, user_data", device, property_id, cb, async,
                   user_data)
        .run(false, [&] {
            return device->device->getRawData(property_id, libkxsensor::api::getDataAdapter(cb, user_data), async);
        });
}

bool kx_device_set_raw_data(kx_device* device, KXGlobalUnifiedProperty property_id, const void* data,
                            uint32_t data_size, kx_set_data_callback cb, bool async, void* user_data,
                            kx_error** error) {
    return ApiCall(__func__, error, "device, property_id, data, data_size, cb, async, user_data", device, property_id,
                   data, data_size, cb, async, user_data)
        .run(false, [&] {
            return device->device->setRawData(property_id, data, data_size,
                                              libkxsensor::api::setDataAdapter(cb, user_data), async);
        });
}

bool kx_device_read_flash(kx_device* device, uint32_t offset, uint32_t data_size, kx_get_data_callback cb, bool async,
                          void* user_data, kx_error** error) {
    return ApiCall(__func__, error, "device, offset, data_size, cb, async, user_data", device, offset, data_size, cb,
                   async, user_data)
        .run(false, [&] {
            return device->device->readFlash(offset, data_size, libkxsensor::api::getDataAdapter(cb, user_data), async);
        });
}

bool kx_device_write_flash(kx_device* device, uint32_t offset, const void* data, uint32_t data_size,
                           kx_set_data_callback cb, bool async, void* user_data, kx_error** error) {
    return ApiCall(__func__, error, "device, offset, data, data_size, cb, async, user_data", device, offset, data,
                   data_size, cb, async, user_data)
        .run(false, [&] {
            return device->device->writeFlash(offset, data, data_size, libkxsensor::api::setDataAdapter(cb, user_data),
                                              async);
        });
}

void kx_device_write_ahb(kx_device* device, uint32_t reg, uint32_t mask, uint32_t value, kx_error** error) {
    ApiCall(__func__, error, "reg, value, mask", reg, value, mask).run([&] {
        device->device->writeAHB(reg, mask, value);
    });
}

void kx_device_read_ahb(kx_device* device, uint32_t reg, uint32_t mask, uint32_t* value, kx_error** error) {
    ApiCall(__func__, error, "reg, value, mask", reg, value, mask).run([&] {
        device->device->readAHB(reg, mask, value);
    });
}

void kx_device_write_i2c(kx_device* device, uint32_t module_id, uint32_t reg, uint32_t mask, uint32_t value,
                         kx_error** error) {
    ApiCall(__func__, error, "module_id, reg, value, mask", module_id, reg, value, mask).run([&] {
        device->device->writeI2C(module_id, reg, mask, value);
    });
}

void kx_device_read_i2c(kx_device* device, uint32_t module_id, uint32_t reg, uint32_t mask, uint32_t* value,
                        kx_error** error) {
    ApiCall(__func__, error, "module_id, reg, value, mask", module_id, reg, value, mask).run([&] {
        device->device->readI2C(module_id, reg, mask, value);
    });
}

bool kx_device_upgrade(kx_device* device, const char* path, kx_device_upgrade_callback callback, bool async,
                       void* user_data, kx_error** error) {
    return ApiCall(__func__, error, "path, async", path, async).run(false, [&] {
        return device->device->deviceUpgrade(requiredText(path, "path"),
                                             libkxsensor::api::upgradeAdapter(callback, user_data), async);
    });
}

bool kx_device_send_file_to_destination(kx_device* device, const char* file_path, const char* dst_path,
                                        kx_file_send_callback callback, bool async, void* user_data, kx_error** error) {
    return ApiCall(__func__, error, "file_path, dst_path, async", file_path, dst_path, async).run(false, [&] {
        return device->device->sendFile(requiredText(file_path, "file_path"), requiredText(dst_path, "dst_path"),
                                        libkxsensor::api::fileSendAdapter(callback, user_data), async);
    });
}

}  // extern "C"
