/* The flat interface of the SDK: plain functions on opaque handles. C99 and C++.
 *
 * Every function that can fail takes the address of a kx_error pointer as its last argument. On
 * failure, and only when that address is not NULL, it stores a new record there (free it with
 * kx_delete_error) and returns its failure value; on success the pointer is left as it was.
 * Every handle returned is new and belongs to the caller, who frees it with the matching delete
 * function, which accepts NULL. */
#ifndef KAVRIX_KAVRIX_SDK_H
#define KAVRIX_KAVRIX_SDK_H

#include <stdbool.h>
#include <stdint.h>

#include <kavrix/KXExport.h>
#include <kavrix/KXTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Handles ---------------------------------------------------------------------------- */

typedef struct kx_context kx_context;
typedef struct kx_device_list kx_device_list;
typedef struct kx_device_info kx_device_info;
typedef struct kx_device kx_device;
typedef struct kx_sensor_list kx_sensor_list;
typedef struct kx_sensor kx_sensor;
typedef struct kx_stream_profile kx_stream_profile;
typedef struct kx_config kx_config;
typedef struct kx_pipeline kx_pipeline;
typedef struct kx_filter kx_filter;
/* A frame or a frame set, with one reference on it. */
typedef struct kx_frame kx_frame;

/* ---- Error record ----------------------------------------------------------------------- */

#define KX_ERROR_TEXT_SIZE 256

/* Each text holds at most 255 characters and its terminating zero. */
typedef struct kx_error {
    uint32_t status; /* always KX_STATUS_ERROR */
    char message[KX_ERROR_TEXT_SIZE];
    char function[KX_ERROR_TEXT_SIZE]; /* the failed function's name, as exported */
    char args[KX_ERROR_TEXT_SIZE];     /* "name:value, name:value" */
    uint32_t exception_type;           /* kx_exception_type */
} kx_error;

/* ---- Callbacks -------------------------------------------------------------------------- */

/* Both lists are lent for the call: read them there, never delete them. */
typedef void (*kx_device_changed_callback)(kx_device_list* removed, kx_device_list* added, void* user_data);
typedef void (*kx_device_state_callback)(DEVICE_STATE state, void* user_data);
typedef void (*kx_set_data_callback)(KXDataTranState state, uint8_t percent, void* user_data);
typedef void (*kx_get_data_callback)(KXDataTranState state, KXDataChunk* chunk, void* user_data);
typedef void (*kx_device_upgrade_callback)(KXUpgradeState state, const char* message, uint8_t percent, void* user_data);
typedef void (*kx_file_send_callback)(KXFileTranState state, const char* message, uint8_t percent, void* user_data);
/* The frame carries one reference that passes to the callback: free it with kx_delete_frame. */
typedef void (*kx_frame_callback)(kx_frame* frame, void* user_data);
typedef void (*kx_frameset_callback)(kx_frame* frame_set, void* user_data);
typedef void (*kx_filter_callback)(kx_frame* frame, void* user_data);

/* ---- Context ---------------------------------------------------------------------------- */

KX_API kx_context* kx_create_context(kx_error** error);
/* The path takes effect only when this call creates the process's context; NULL: none. */
KX_API kx_context* kx_create_context_with_config(const char* config_path, kx_error** error);
/* Also with NULL, asks the process's context to go when nothing else holds it. */
KX_API void kx_delete_context(kx_context* context, kx_error** error);
KX_API kx_device_list* kx_query_device_list(kx_context* context, kx_error** error);
/* Replaces the previous callback; it runs on a thread of the library, removed cameras first. */
KX_API void kx_set_device_changed_callback(kx_context* context, kx_device_changed_callback callback, void* user_data,
                                           kx_error** error);
/* Synchronises the open cameras' clocks now and, for an interval other than 0, every interval. */
KX_API void kx_enable_multi_device_sync(kx_context* context, uint64_t repeat_interval, kx_error** error);

/* ---- Logging (process-wide settings) ---------------------------------------------------- */

KX_API void kx_set_logger_serverity(kx_context* context, kx_log_severity log, kx_error** error);
KX_API void kx_set_logger_to_console(kx_context* context, kx_log_severity log, kx_error** error);
KX_API void kx_set_logger_to_file(kx_context* context, kx_log_severity log, const char* directory, kx_error** error);

/* ---- Version ---------------------------------------------------------------------------- */

/* major * 10000 + minor * 100 + patch */
KX_API int kx_get_version(void);
KX_API int kx_get_major_version(void);
KX_API int kx_get_minor_version(void);
KX_API int kx_get_patch_version(void);

/* ---- Error record accessors (a NULL record gives 0 or NULL) ------------------------------ */

KX_API kx_status kx_error_status(const kx_error* error);
KX_API const char* kx_error_message(const kx_error* error);
KX_API const char* kx_error_function(const kx_error* error);
KX_API const char* kx_error_args(const kx_error* error);
KX_API kx_exception_type kx_error_exception_type(const kx_error* error);
KX_API void kx_delete_error(kx_error* error);

/* ---- Device list: a snapshot taken by kx_query_device_list ------------------------------ */

KX_API uint32_t kx_device_list_device_count(kx_device_list* list, kx_error** error);
/* NULL without an error record for an index at or past the end. */
KX_API kx_device_info* kx_device_list_get_device_info(kx_device_list* list, uint32_t index, kx_error** error);
/* Texts stay valid while the list lives. */
KX_API const char* kx_device_list_get_device_name(kx_device_list* list, uint32_t index, kx_error** error);
KX_API const char* kx_device_list_get_device_uid(kx_device_list* list, uint32_t index, kx_error** error);
KX_API int kx_device_list_get_device_pid(kx_device_list* list, uint32_t index, kx_error** error);
KX_API int kx_device_list_get_device_vid(kx_device_list* list, uint32_t index, kx_error** error);
/* Opens the camera; NULL without an error record for an index at or past the end. */
KX_API kx_device* kx_get_device(kx_device_list* list, uint32_t index, kx_error** error);
KX_API void kx_delete_device_list(kx_device_list* list, kx_error** error);

/* ---- Device info (texts stay valid while the handle lives) ------------------------------ */

KX_API const char* kx_device_info_name(kx_device_info* info, kx_error** error);
KX_API int kx_device_info_pid(kx_device_info* info, kx_error** error);
KX_API int kx_device_info_vid(kx_device_info* info, kx_error** error);
KX_API const char* kx_device_info_uid(kx_device_info* info, kx_error** error);
KX_API const char* kx_device_info_serial_number(kx_device_info* info, kx_error** error);
KX_API const char* kx_device_info_firmware_version(kx_device_info* info, kx_error** error);
KX_API const char* kx_device_info_usb_type(kx_device_info* info, kx_error** error);
KX_API void kx_delete_device_info(kx_device_info* info, kx_error** error);

/* ---- Device ----------------------------------------------------------------------------- */

KX_API kx_device_info* kx_device_get_device_info(kx_device* device, kx_error** error);
KX_API kx_sensor_list* kx_device_get_sensor_list(kx_device* device, kx_error** error);
/* NULL without an error record when the device has no sensor of the type. */
KX_API kx_sensor* kx_device_get_sensor(kx_device* device, kx_sensor_type type, kx_error** error);
/* The camera closes when its last holder lets go. */
KX_API void kx_delete_device(kx_device* device, kx_error** error);

/* Properties. A failed int getter returns -1, which can be a real value: test the record. */
KX_API bool kx_device_get_bool_property(kx_device* device, KXGlobalUnifiedProperty property_id, kx_error** error);
KX_API int32_t kx_device_get_int_property(kx_device* device, KXGlobalUnifiedProperty property_id, kx_error** error);
KX_API float kx_device_get_float_property(kx_device* device, KXGlobalUnifiedProperty property_id, kx_error** error);
KX_API void kx_device_set_bool_property(kx_device* device, KXGlobalUnifiedProperty property_id, bool property,
                                        kx_error** error);
KX_API void kx_device_set_int_property(kx_device* device, KXGlobalUnifiedProperty property_id, int32_t property,
                                       kx_error** error);
KX_API void kx_device_set_float_property(kx_device* device, KXGlobalUnifiedProperty property_id, float property,
                                         kx_error** error);
KX_API KXIntPropertyRange kx_device_get_int_property_range(kx_device* device, KXGlobalUnifiedProperty property_id,
                                                           kx_error** error);
KX_API KXFloatPropertyRange kx_device_get_float_property_range(kx_device* device, KXGlobalUnifiedProperty property_id,
                                                               kx_error** error);
KX_API KXBoolPropertyRange kx_device_get_bool_property_range(kx_device* device, KXGlobalUnifiedProperty property_id,
                                                             kx_error** error);
KX_API bool kx_device_is_property_supported(kx_device* device, KXGlobalUnifiedProperty property_id, kx_error** error);
KX_API uint32_t kx_device_get_supported_property_count(kx_device* device, kx_error** error);
KX_API KXGlobalUnifiedPropertyItem kx_device_get_supported_property(kx_device* device, uint32_t index,
                                                                    kx_error** error);

/* Structured data: *data_size is the buffer's capacity in and the size of the answer out; an
 * answer that does not fit fails. */
KX_API void kx_device_get_structured_data(kx_device* device, KXGlobalUnifiedProperty property_id, void* data,
                                          uint32_t* data_size, kx_error** error);
KX_API void kx_device_set_structured_data(kx_device* device, KXGlobalUnifiedProperty property_id, const void* data,
                                          uint32_t data_size, kx_error** error);

/* Chunked transfers; with async true they run in the background and report through the callback. */
KX_API bool kx_device_get_raw_data(kx_device* device, KXGlobalUnifiedProperty property_id, kx_get_data_callback cb,
                                   bool async, void* user_data, kx_error** error);
KX_API bool kx_device_set_raw_data(kx_device* device, KXGlobalUnifiedProperty property_id, const void* data,
                                   uint32_t data_size, kx_set_data_callback cb, bool async, void* user_data,
                                   kx_error** error);
KX_API bool kx_device_read_flash(kx_device* device, uint32_t offset, uint32_t data_size, kx_get_data_callback cb,
                                 bool async, void* user_data, kx_error** error);
KX_API bool kx_device_write_flash(kx_device* device, uint32_t offset, const void* data, uint32_t data_size,
                                  kx_set_data_callback cb, bool async, void* user_data, kx_error** error);

/* Registers. */
KX_API void kx_device_write_ahb(kx_device* device, uint32_t reg, uint32_t mask, uint32_t value, kx_error** error);
KX_API void kx_device_read_ahb(kx_device* device, uint32_t reg, uint32_t mask, uint32_t* value, kx_error** error);
KX_API void kx_device_write_i2c(kx_device* device, uint32_t module_id, uint32_t reg, uint32_t mask, uint32_t value,
                                kx_error** error);
KX_API void kx_device_read_i2c(kx_device* device, uint32_t module_id, uint32_t reg, uint32_t mask, uint32_t* value,
                               kx_error** error);

/* Firmware, files, state, time and camera parameters. */
KX_API bool kx_device_upgrade(kx_device* device, const char* path, kx_device_upgrade_callback callback, bool async,
                              void* user_data, kx_error** error);
KX_API bool kx_device_send_file_to_destination(kx_device* device, const char* file_path, const char* dst_path,
                                               kx_file_send_callback callback, bool async, void* user_data,
                                               kx_error** error);
/* Adds one more callback; it stays until the device goes. */
KX_API void kx_device_state_changed(kx_device* device, kx_device_state_callback callback, void* user_data,
                                    kx_error** error);
KX_API DEVICE_STATE kx_device_get_device_state(kx_device* device, kx_error** error);
/* The round trip of the synchronisation in milliseconds. */
KX_API uint64_t kx_device_sync_device_time(kx_device* device, kx_error** error);
KX_API KXCameraIntrinsic kx_device_get_camera_intrinsic(kx_device* device, kx_sensor_type sensor_type,
                                                        kx_error** error);
KX_API KXCameraDistortion kx_device_get_camera_distortion(kx_device* device, kx_sensor_type sensor_type,
                                                          kx_error** error);
KX_API KXD2CTransform kx_device_get_d2c_transform(kx_device* device, kx_error** error);

/* ---- Sensor list and sensor ------------------------------------------------------------- */

KX_API void kx_delete_sensor_list(kx_sensor_list* sensors, kx_error** error);
KX_API void kx_delete_sensor(kx_sensor* sensor, kx_error** error);

#ifdef __cplusplus
}
#endif

#endif
