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

KX_API uint32_t kx_sensor_list_get_sensor_count(kx_sensor_list* sensors, kx_error** error);
/* 0 without an error record for an index at or past the end. */
KX_API kx_sensor_type kx_sensor_list_get_sensor_type(kx_sensor_list* sensors, uint32_t index, kx_error** error);
/* NULL without an error record for an index at or past the end. */
KX_API kx_sensor* kx_get_sensor(kx_sensor_list* sensors, uint32_t index, kx_error** error);
/* The first sensor of the type in list order; NULL without an error record when there is none. */
KX_API kx_sensor* kx_get_sensor_by_type(kx_sensor_list* sensors, kx_sensor_type type, kx_error** error);
KX_API void kx_delete_sensor_list(kx_sensor_list* sensors, kx_error** error);
KX_API void kx_delete_sensor(kx_sensor* sensor, kx_error** error);

KX_API kx_sensor_type kx_sensor_get_type(kx_sensor* sensor, kx_error** error);

/* Sensor properties. A failed int getter returns -1, which can be a real value: test the record. */
KX_API bool kx_sensor_get_bool_property(kx_sensor* sensor, KXGlobalUnifiedProperty property_id, kx_error** error);
KX_API int32_t kx_sensor_get_int_property(kx_sensor* sensor, KXGlobalUnifiedProperty property_id, kx_error** error);
KX_API float kx_sensor_get_float_property(kx_sensor* sensor, KXGlobalUnifiedProperty property_id, kx_error** error);
KX_API void kx_sensor_set_bool_property(kx_sensor* sensor, KXGlobalUnifiedProperty property_id, bool property,
                                        kx_error** error);
KX_API void kx_sensor_set_int_property(kx_sensor* sensor, KXGlobalUnifiedProperty property_id, int32_t property,
                                       kx_error** error);
KX_API void kx_sensor_set_float_property(kx_sensor* sensor, KXGlobalUnifiedProperty property_id, float property,
                                         kx_error** error);
KX_API KXIntPropertyRange kx_sensor_get_int_property_range(kx_sensor* sensor, KXGlobalUnifiedProperty property_id,
                                                           kx_error** error);
KX_API KXFloatPropertyRange kx_sensor_get_float_property_range(kx_sensor* sensor, KXGlobalUnifiedProperty property_id,
                                                               kx_error** error);
KX_API KXBoolPropertyRange kx_sensor_get_bool_property_range(kx_sensor* sensor, KXGlobalUnifiedProperty property_id,
                                                             kx_error** error);
/* True also when the query fails: the error record tells. */
KX_API bool kx_sensor_is_property_supported(kx_sensor* sensor, KXGlobalUnifiedProperty property_id, kx_error** error);
KX_API uint32_t kx_sensor_get_supported_property_count(kx_sensor* sensor, kx_error** error);
KX_API KXGlobalUnifiedPropertyItem kx_sensor_get_supported_property(kx_sensor* sensor, uint32_t index,
                                                                    kx_error** error);

/* Sensors hold no data of their own: these do nothing (the device functions transfer data). */
KX_API bool kx_sensor_get_raw_data(kx_sensor* sensor, KXGlobalUnifiedProperty property_id, kx_get_data_callback cb,
                                   bool async, void* user_data, kx_error** error);
KX_API bool kx_sensor_set_raw_data(kx_sensor* sensor, KXGlobalUnifiedProperty property_id, const void* data,
                                   uint32_t data_size, kx_set_data_callback cb, bool async, void* user_data,
                                   kx_error** error);
KX_API void kx_sensor_get_structured_data(kx_sensor* sensor, KXGlobalUnifiedProperty property_id, void* data,
                                          uint32_t* data_size, kx_error** error);
KX_API void kx_sensor_set_structured_data(kx_sensor* sensor, KXGlobalUnifiedProperty property_id, const void* data,
                                          uint32_t data_size, kx_error** error);

/* A new array of new profile handles; free it with kx_delete_stream_profiles and the count. */
KX_API kx_stream_profile** kx_sensor_get_stream_profiles(kx_sensor* sensor, uint32_t* count, kx_error** error);

/* Streams with the profile (NULL: the sensor's default profile, else its first). The callback runs
 * on a thread of the library with each frame, which it frees with kx_delete_frame. */
KX_API void kx_sensor_start(kx_sensor* sensor, kx_stream_profile* profile, kx_frame_callback callback, void* user_data,
                            kx_error** error);
KX_API void kx_sensor_stop(kx_sensor* sensor, kx_error** error);
/* A stop, then a start with the profile; the callback of the last start stays. */
KX_API void kx_sensor_switch_profile(kx_sensor* sensor, kx_stream_profile* profile, kx_error** error);

/* ---- Stream profiles -------------------------------------------------------------------- */

KX_API kx_stream_type kx_stream_profile_type(kx_stream_profile* profile, kx_error** error);
KX_API kx_format kx_stream_profile_format(kx_stream_profile* profile, kx_error** error);
/* Video profiles only; each has two names. */
KX_API uint32_t kx_stream_profile_width(kx_stream_profile* profile, kx_error** error);
KX_API uint32_t kx_stream_profile_height(kx_stream_profile* profile, kx_error** error);
KX_API uint32_t kx_stream_profile_fps(kx_stream_profile* profile, kx_error** error);
KX_API uint32_t kx_video_stream_profile_width(kx_stream_profile* profile, kx_error** error);
KX_API uint32_t kx_video_stream_profile_height(kx_stream_profile* profile, kx_error** error);
KX_API uint32_t kx_video_stream_profile_fps(kx_stream_profile* profile, kx_error** error);
/* Motion profiles: the device's codes, as it offers them. */
KX_API KX_ACCEL_FS_EM kx_accel_stream_profile_full_scale_range(kx_stream_profile* profile, kx_error** error);
KX_API KX_SAMPLE_RATE_EM kx_accel_stream_profile_sample_rate(kx_stream_profile* profile, kx_error** error);
KX_API KX_GYRO_FS_EM kx_gyro_stream_profile_full_scale_range(kx_stream_profile* profile, kx_error** error);
KX_API KX_SAMPLE_RATE_EM kx_gyro_stream_profile_sample_rate(kx_stream_profile* profile, kx_error** error);
KX_API void kx_delete_stream_profile(kx_stream_profile* profile, kx_error** error);
/* Frees each element that is not NULL, then the array. */
KX_API void kx_delete_stream_profiles(kx_stream_profile** profiles, uint32_t count, kx_error** error);

/* ---- Frames (data and metadata stay valid while the handle lives) ----------------------- */

KX_API kx_frame_type kx_frame_get_type(kx_frame* frame, kx_error** error);
KX_API kx_format kx_frame_format(kx_frame* frame, kx_error** error);
KX_API uint64_t kx_frame_index(kx_frame* frame, kx_error** error);
KX_API void* kx_frame_data(kx_frame* frame, kx_error** error);
KX_API uint32_t kx_frame_data_size(kx_frame* frame, kx_error** error);
/* Milliseconds: of the device's clock, and of the host's. */
KX_API uint64_t kx_frame_time_stamp(kx_frame* frame, kx_error** error);
KX_API uint64_t kx_frame_system_time_stamp(kx_frame* frame, kx_error** error);
KX_API void* kx_frame_metadata(kx_frame* frame, kx_error** error);
KX_API uint32_t kx_frame_metadata_size(kx_frame* frame, kx_error** error);
KX_API uint64_t kx_imu_frame_time_stamp(kx_frame* frame, kx_error** error);
/* Video frames (IR, colour, depth) only; each has two names. */
KX_API uint32_t kx_frame_width(kx_frame* frame, kx_error** error);
KX_API uint32_t kx_frame_height(kx_frame* frame, kx_error** error);
KX_API uint32_t kx_video_frame_width(kx_frame* frame, kx_error** error);
KX_API uint32_t kx_video_frame_height(kx_frame* frame, kx_error** error);
/* Motion frames: x, y, z and the temperature. */
KX_API KXAccelValue kx_accel_frame_value(kx_frame* frame, kx_error** error);
KX_API float kx_accel_frame_temperature(kx_frame* frame, kx_error** error);
KX_API KXAccelValue kx_gyro_frame_value(kx_frame* frame, kx_error** error);
KX_API float kx_gyro_frame_temperature(kx_frame* frame, kx_error** error);
/* Depth frames: the unit of their values. */
KX_API float kx_depth_frame_get_value_scale(kx_frame* frame, kx_error** error);
KX_API void kx_delete_frame(kx_frame* frame, kx_error** error);

/* ---- Frame sets ------------------------------------------------------------------------- */

/* The number of slots, held or not. */
KX_API uint32_t kx_frame_set_frame_count(kx_frame* frame_set, kx_error** error);
/* A new handle on the member, which outlives the set's handle; NULL without an error record when
 * the set holds none of the type. */
KX_API kx_frame* kx_frame_set_color_frame(kx_frame* frame_set, kx_error** error);
KX_API kx_frame* kx_frame_set_depth_frame(kx_frame* frame_set, kx_error** error);
KX_API kx_frame* kx_frame_set_ir_frame(kx_frame* frame_set, kx_error** error);
KX_API kx_frame* kx_frame_set_points_frame(kx_frame* frame_set, kx_error** error);
KX_API void kx_delete_frame_set(kx_frame* frame_set, kx_error** error);

/* ---- Pipeline --------------------------------------------------------------------------- */

/* Over the first camera; "No device found, fail to create pipeline!" without one. */
KX_API kx_pipeline* kx_create_pipeline(kx_error** error);
KX_API kx_pipeline* kx_create_pipeline_with_device(kx_device* device, kx_error** error);
KX_API void kx_delete_pipeline(kx_pipeline* pipeline, kx_error** error);

/* Starts the device's default streams. */
KX_API void kx_pipeline_start(kx_pipeline* pipeline, kx_error** error);
/* NULL: the default streams. */
KX_API void kx_pipeline_start_with_config(kx_pipeline* pipeline, kx_config* config, kx_error** error);
/* The sets go to the callback (on the pipeline's thread, which it holds up while it runs). */
KX_API void kx_pipeline_start_with_callback(kx_pipeline* pipeline, kx_config* config, kx_frameset_callback callback,
                                            void* user_data, kx_error** error);
KX_API void kx_pipeline_stop(kx_pipeline* pipeline, kx_error** error);
/* NULL without an error record when no set came within the time-out. */
KX_API kx_frame* kx_pipeline_wait_for_frames(kx_pipeline* pipeline, uint32_t timeout_ms, kx_error** error);
KX_API void kx_pipeline_enable_frame_sync(kx_pipeline* pipeline, kx_error** error);
KX_API void kx_pipeline_disable_frame_sync(kx_pipeline* pipeline, kx_error** error);

KX_API kx_stream_profile** kx_pipeline_get_stream_profiles(kx_pipeline* pipeline, kx_sensor_type sensor_type,
                                                           uint32_t* count, kx_error** error);
KX_API kx_stream_profile** kx_pipeline_get_all_stream_profiles(kx_pipeline* pipeline, uint32_t* count,
                                                               kx_error** error);
/* The configuration of the last start. */
KX_API kx_config* kx_pipeline_get_config(kx_pipeline* pipeline, kx_error** error);
KX_API kx_device* kx_pipeline_get_device(kx_pipeline* pipeline, kx_error** error);

/* ---- Config ----------------------------------------------------------------------------- */

KX_API kx_config* kx_create_config(kx_error** error);
/* Stores the profile under its stream type, replacing the one stored there. */
KX_API void kx_config_enable_stream(kx_config* config, kx_stream_profile* profile, kx_error** error);
KX_API void kx_config_disable_stream(kx_config* config, kx_stream_type type, kx_error** error);
/* These two change nothing: enable and disable single streams. */
KX_API void kx_config_enable_all_stream(kx_config* config, kx_error** error);
KX_API void kx_config_disable_all_stream(kx_config* config, kx_error** error);
KX_API void kx_delete_config(kx_config* config, kx_error** error);

/* ---- Filters ---------------------------------------------------------------------------- */

KX_API kx_filter* kx_pipeline_create_d2c_filter(kx_pipeline* pipeline, kx_error** error);
KX_API kx_filter* kx_pipeline_create_format_convert_filter(kx_pipeline* pipeline, kx_error** error);
/* With the camera parameters of the pipeline's device. */
KX_API kx_filter* kx_pipeline_create_pointcloud_filter(kx_pipeline* pipeline, kx_error** error);
KX_API void kx_pipeline_delete_d2c_filter(kx_pipeline* pipeline, kx_filter* filter, kx_error** error);
KX_API void kx_pipeline_delete_format_convert_filter(kx_pipeline* pipeline, kx_filter* filter, kx_error** error);
KX_API void kx_pipeline_delete_pointcloud_filter(kx_pipeline* pipeline, kx_filter* filter, kx_error** error);

/* The result is a new handle; NULL without an error record when the filter gives none. */
KX_API kx_frame* kx_filter_process(kx_filter* filter, kx_frame* frame, kx_error** error);
/* Queues the frame for the filter's thread; the handle stays the caller's. */
KX_API void kx_filter_push_frame(kx_filter* filter, kx_frame* frame, kx_error** error);
/* Each result of the filter's thread, freed by the callback with kx_delete_frame; NULL: none. */
KX_API void kx_filter_set_callback(kx_filter* filter, kx_filter_callback callback, void* user_data, kx_error** error);
KX_API bool kx_filter_start(kx_filter* filter, kx_error** error);
KX_API void kx_filter_stop(kx_filter* filter, kx_error** error);
KX_API void kx_filter_reset(kx_filter* filter, kx_error** error);

/* Each needs a filter of its kind. */
KX_API void kx_format_convert_filter_set_format(kx_filter* filter, KXConvertFormat type, kx_error** error);
/* KX_FORMAT_POINT or KX_FORMAT_RGB_POINT. */
KX_API void kx_pointcloud_filter_set_point_format(kx_filter* filter, kx_format type, kx_error** error);
KX_API void kx_pointcloud_filter_enable_aligned_mode(kx_filter* filter, bool status, kx_error** error);
KX_API void kx_pointcloud_filter_set_camera_parameter(kx_filter* filter, CAMERA_PARA param, kx_error** error);
/* Accepted and not used: the filter hands frames on as they are. */
KX_API void kx_d2c_filter_set_camera_parameter(kx_filter* filter, CAMERA_PARA param, kx_error** error);

#ifdef __cplusplus
}
#endif

#endif
