/* A plain C99 program over the flat interface alone, run under the emulator's preload library with
 * a Quilo and a Quilo2 camera: it makes a context, lists the cameras, opens each and reads its
 * infos and properties, checks one failure's error record, streams a sensor into a callback and
 * runs a pipeline with its sets, frames and filters. Exit status 0 when all held; a failed check
 * may leave its record unfreed. */
#define _POSIX_C_SOURCE 200112L

#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <kavrix/KavrixSDK.h>

/* Written by CHECK and succeeded() and read by main(), which turns it into the exit status. It has
   no lock, so only code on the main thread may change it. */
static int failures = 0;

/* Counts a failure and carries on, so code after a CHECK must cope by itself with the value that
   failed. The condition is evaluated once, which lets it hold library calls with side effects, and
   the do-while makes the macro one statement, so it can stand in an unbraced if. */
#define CHECK(condition)                                                            \
    do {                                                                            \
        if (!(condition)) {                                                         \
            fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                             \
        }                                                                           \
    } while (0)

/* Reports and frees a record the last call left; true when there was none. */
static bool succeeded(kx_error** error, const char* what) {
    if (*error == NULL) {
        return true;
    }
    /* The strings are read from the record, so they must be printed before it is freed. */
    fprintf(stderr, "%s failed: %s (%s, %s)\n", what, kx_error_message(*error), kx_error_function(*error),
            kx_error_args(*error));
    kx_delete_error(*error);
    *error = NULL;
    /* Counted here, so callers may ignore the result when they have nothing to skip. */
    ++failures;
    return false;
}

static void checkVersion(void) {
    CHECK(kx_get_major_version() == 1);
    CHECK(kx_get_minor_version() == 1);
    CHECK(kx_get_patch_version() == 4);
    /* The combined number packs the three parts two decimal digits apart: 1 * 10000 + 1 * 100 + 4
       = 10104. A version change has to touch all four checks. */
    CHECK(kx_get_version() == 10104);
}

/* Compares the product id the device list gave with the one the opened device reports, so the two
   routes to a camera's identity must agree. */
static void checkDeviceInfo(kx_device* device, int pid) {
    kx_error* error = NULL;
    kx_device_info* info = kx_device_get_device_info(device, &error);
    if (!succeeded(&error, "kx_device_get_device_info")) {
        return;
    }
    CHECK(kx_device_info_pid(info, &error) == pid);
    CHECK(kx_device_info_vid(info, &error) == 0x3A7E);
    CHECK(strlen(kx_device_info_name(info, &error)) > 0);
    CHECK(strcmp(kx_device_info_firmware_version(info, &error), "1.0.0") == 0);
    CHECK(strlen(kx_device_info_serial_number(info, &error)) > 0);
    CHECK(strlen(kx_device_info_uid(info, &error)) > 0);
    CHECK(strlen(kx_device_info_usb_type(info, &error)) > 0);
    /* The strings are used while the info handle is still held; it is deleted only after this. */
    printf("  %s, serial %s, firmware %s, USB %s\n", kx_device_info_name(info, &error),
           kx_device_info_serial_number(info, &error), kx_device_info_firmware_version(info, &error),
           kx_device_info_usb_type(info, &error));
    succeeded(&error, "device info accessors");
    kx_delete_device_info(info, &error);
}

static void checkProperties(kx_device* device, int pid) {
    kx_error* error = NULL;
    CHECK(kx_device_is_property_supported(device, KX_DEVICE_PROPERTY_EMITTER_BOOL, &error));
    /* The emitter is expected to be on at first. Switching it off and reading it back shows that
       the write took effect, and it stays off for the sensor check that follows on the same
       device. */
    CHECK(kx_device_get_bool_property(device, KX_DEVICE_PROPERTY_EMITTER_BOOL, &error));
    kx_device_set_bool_property(device, KX_DEVICE_PROPERTY_EMITTER_BOOL, false, &error);
    CHECK(!kx_device_get_bool_property(device, KX_DEVICE_PROPERTY_EMITTER_BOOL, &error));
    /* Only the camera with this product id is asked for the flood level. It must start at 5 and
       read back as 8 once written; the range then reports 8 as current while its default stays 3,
       so neither the starting value nor the written one is mistaken for the default. */
    if (pid == 0x0636) {
        CHECK(kx_device_get_int_property(device, KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT, &error) == 5);
        kx_device_set_int_property(device, KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT, 8, &error);
        CHECK(kx_device_get_int_property(device, KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT, &error) == 8);
        KXIntPropertyRange range = kx_device_get_int_property_range(device, KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT, &error);
        CHECK(range.cur == 8 && range.min == 0 && range.max == 10 && range.def == 3);
    }
    uint32_t count = kx_device_get_supported_property_count(device, &error);
    /* The count is unsigned, so an all-ones failure value would pass a bare "greater than zero"
       test; it is ruled out by name. */
    CHECK(count > 0 && count != 0xFFFFFFFF);
    KXGlobalUnifiedPropertyItem first = kx_device_get_supported_property(device, 0, &error);
    CHECK(first.name != NULL && strncmp(first.name, "KX_", 3) == 0);
    uint8_t versions[164];
    /* Passed by address: it holds the buffer's 164 bytes going in and must still say 164 coming
       out, so a shorter answer is noticed. */
    uint32_t size = sizeof versions;
    kx_device_get_structured_data(device, KX_DATA_TYPE_VERSIONS, versions, &size, &error);
    CHECK(size == sizeof versions);
    /* Empties error before the call below that is meant to fail, so that the record examined there
       can only come from that call. */
    succeeded(&error, "property calls");

    /* The time-of-flight exposure is no property of these families. */
    CHECK(kx_device_get_int_property(device, KX_DEVICE_PROPERTY_TOF_EXPOSURE_TIME_INT, &error) == -1);
    CHECK(error != NULL);
    if (error != NULL) {
        CHECK(kx_error_status(error) == KX_STATUS_ERROR);
        CHECK(kx_error_exception_type(error) == KX_EXCEPTION_TYPE_UNSUPPORTED_OPERATION);
        CHECK(strcmp(kx_error_function(error), "kx_device_get_int_property") == 0);
        /* The device's address stands between the two parts and differs from run to run, so the
           text is matched by its start and by a later piece instead of as a whole. */
        CHECK(strncmp(kx_error_args(error), "device:", 7) == 0);
        CHECK(strstr(kx_error_args(error), ", property_id:47") != NULL);
        /* Freed directly, because succeeded() would count this expected failure. */
        kx_delete_error(error);
    }
}

/* Frames the sensor callback was given; it frees each. */
static pthread_mutex_t framesMutex = PTHREAD_MUTEX_INITIALIZER;
/* Shared by the callback and the waiting main thread, so it is touched only under framesMutex. Its
   address also serves as the user data, by which the callback can tell that the pointer came
   through unchanged. */
static unsigned framesSeen = 0;

/* Works with an error record of its own and avoids CHECK, since failures is not guarded against
   another thread. A frame that fails a test is simply not counted, and the waiting side sees too
   low a count. */
static void countFrame(kx_frame* frame, void* user_data) {
    kx_error* error = NULL;
    bool colour = kx_frame_get_type(frame, &error) == KX_FRAME_COLOR && kx_frame_width(frame, &error) > 0;
    /* The type and width have been read by now; the frame must not be touched after this. Deleting
       it before taking the mutex keeps the lock short. */
    kx_delete_frame(frame, &error);
    pthread_mutex_lock(&framesMutex);
    if (colour && error == NULL && user_data == &framesSeen) {
        ++framesSeen;
    }
    pthread_mutex_unlock(&framesMutex);
    kx_delete_error(error);
}

/* Waits up to five seconds for the count. */
static bool waitForFrames(unsigned count) {
    /* Ten million nanoseconds are 10 ms, and 500 rounds of that make the five seconds. */
    const struct timespec pause = {0, 10 * 1000 * 1000};
    for (int i = 0; i < 500; ++i) {
        pthread_mutex_lock(&framesMutex);
        /* Copied under the lock and compared outside it, so the callback can take the mutex while
           this thread sleeps. */
        unsigned seen = framesSeen;
        pthread_mutex_unlock(&framesMutex);
        if (seen >= count) {
            return true;
        }
        nanosleep(&pause, NULL);
    }
    return false;
}

static void checkSensor(kx_device* device) {
    kx_error* error = NULL;
    kx_sensor_list* sensors = kx_device_get_sensor_list(device, &error);
    if (!succeeded(&error, "kx_device_get_sensor_list")) {
        return;
    }
    CHECK(kx_sensor_list_get_sensor_count(sensors, &error) == 3);
    /* A sensor the camera lacks must give NULL without an error; a record would be counted by the
       succeeded() below. */
    CHECK(kx_get_sensor_by_type(sensors, KX_SENSOR_ACCEL, &error) == NULL);
    kx_sensor* color = kx_get_sensor_by_type(sensors, KX_SENSOR_COLOR, &error);
    /* The colour sensor is used to the end of this function, so its handle has to stay valid
       without the list it came from. */
    kx_delete_sensor_list(sensors, &error);
    if (!succeeded(&error, "sensor list") || color == NULL) {
        ++failures;
        return;
    }
    CHECK(kx_sensor_get_type(color, &error) == KX_SENSOR_COLOR);
    uint32_t count = 0;
    kx_stream_profile** profiles = kx_sensor_get_stream_profiles(color, &count, &error);
    CHECK(count > 0);
    for (uint32_t i = 0; i < count; ++i) {
        CHECK(kx_stream_profile_type(profiles[i], &error) == KX_STREAM_COLOR);
        /* The general and the video-only getter must agree on every colour profile. */
        CHECK(kx_stream_profile_width(profiles[i], &error) == kx_video_stream_profile_width(profiles[i], &error));
        CHECK(kx_stream_profile_fps(profiles[i], &error) > 0);
    }
    /* Reports and clears what the loop left, so that the next call, which is meant to fail, starts
       with an empty record. */
    succeeded(&error, "profile fields");
    /* A colour profile has no sample rate: the answer is 0, and only the error record tells that
       from a real value. */
    CHECK(kx_accel_stream_profile_sample_rate(profiles[0], &error) == 0);
    CHECK(error != NULL && strcmp(kx_error_message(error), "It's not a accel stream profile!") == 0);
    kx_delete_error(error);
    error = NULL;

    kx_sensor_start(color, profiles[0], countFrame, &framesSeen, &error);
    if (succeeded(&error, "kx_sensor_start")) {
        CHECK(waitForFrames(2));
        /* Stopped only if it was started, and before the profiles and the sensor are freed below. */
        kx_sensor_stop(color, &error);
        succeeded(&error, "kx_sensor_stop");
    }
    kx_delete_stream_profiles(profiles, count, &error);
    kx_delete_sensor(color, &error);
    succeeded(&error, "sensor clean-up");
}

/* The pipeline's profile of the type with the fewest pixels, enabled in the config. */
static void enableSmallestProfile(kx_pipeline* pipeline, kx_config* config, kx_sensor_type type) {
    kx_error* error = NULL;
    uint32_t count = 0;
    kx_stream_profile** profiles = kx_pipeline_get_stream_profiles(pipeline, type, &count, &error);
    /* The first profile is the one to beat. With 64 x 40 (2560 pixels) followed by 32 x 20 (640),
       the index moves to 1; between equal sizes the earlier profile stays, because the comparison
       is strict. */
    uint32_t smallest = 0;
    for (uint32_t i = 1; i < count; ++i) {
        if (kx_stream_profile_width(profiles[i], &error) * kx_stream_profile_height(profiles[i], &error) <
            kx_stream_profile_width(profiles[smallest], &error) *
                kx_stream_profile_height(profiles[smallest], &error)) {
            smallest = i;
        }
    }
    CHECK(count > 0);
    /* CHECK does not return, so an empty list needs this guard to keep profiles[0] from being
       read. */
    if (count > 0) {
        kx_config_enable_stream(config, profiles[smallest], &error);
    }
    kx_delete_stream_profiles(profiles, count, &error);
    succeeded(&error, "pipeline profiles");
}

static void checkPipeline(void) {
    kx_error* error = NULL;
    /* No device is passed, so which of the attached cameras gets streamed is left to the library;
       the checks below must hold for either. */
    kx_pipeline* pipeline = kx_create_pipeline(&error);
    if (!succeeded(&error, "kx_create_pipeline")) {
        return;
    }
    kx_config* config = kx_create_config(&error);
    enableSmallestProfile(pipeline, config, KX_SENSOR_DEPTH);
    enableSmallestProfile(pipeline, config, KX_SENSOR_COLOR);
    kx_pipeline_start_with_config(pipeline, config, &error);
    /* Freed before the result of the start is looked at, so both outcomes share one clean-up and
       the pipeline runs on without its config. */
    kx_delete_config(config, &error);
    if (!succeeded(&error, "kx_pipeline_start_with_config")) {
        kx_delete_pipeline(pipeline, &error);
        return;
    }
    kx_filter* points = kx_pipeline_create_pointcloud_filter(pipeline, &error);
    kx_filter* convert = kx_pipeline_create_format_convert_filter(pipeline, &error);
    kx_format_convert_filter_set_format(convert, KX_CONVERT_YUYV_TO_RGB888, &error);
    int full = 0;
    /* A set may arrive with only one of the two streams. Up to 30 sets are tried, and the first
       that holds both colour and depth is examined and ends the loop. */
    for (int i = 0; i < 30 && full == 0; ++i) {
        kx_frame* set = kx_pipeline_wait_for_frames(pipeline, 5000, &error);
        /* Nothing came in time. Leaving the loop with full still 0 makes the check after it fail. */
        if (set == NULL) {
            break;
        }
        CHECK(kx_frame_get_type(set, &error) == KX_FRAME_SET);
        /* Counts the slots of a set, not the frames in it: it is 5 though two streams are enabled. */
        CHECK(kx_frame_set_frame_count(set, &error) == 5);
        kx_frame* color = kx_frame_set_color_frame(set, &error);
        kx_frame* depth = kx_frame_set_depth_frame(set, &error);
        if (color != NULL && depth != NULL) {
            full = 1;
            CHECK(kx_frame_data(depth, &error) != NULL);
            /* Depth takes two bytes per pixel, so a 64 x 40 frame would have to hold 5120 bytes. */
            CHECK(kx_frame_data_size(depth, &error) ==
                  kx_frame_width(depth, &error) * kx_frame_height(depth, &error) * 2);
            CHECK(kx_depth_frame_get_value_scale(depth, &error) > 0.0f);
            kx_frame* rgb = kx_filter_process(convert, color, &error);
            CHECK(rgb != NULL && kx_frame_format(rgb, &error) == KX_FORMAT_RGB888);
            kx_delete_frame(rgb, &error);
            /* The point cloud filter is given the whole set and returns another set, from which
               the points are then fetched. Both results are handles to be freed, apart from the
               input set. */
            kx_frame* withPoints = kx_filter_process(points, set, &error);
            kx_frame* cloud = withPoints != NULL ? kx_frame_set_points_frame(withPoints, &error) : NULL;
            CHECK(cloud != NULL && kx_frame_format(cloud, &error) == KX_FORMAT_POINT);
            kx_delete_frame(cloud, &error);
            kx_delete_frame_set(withPoints, &error);
        }
        /* Either may be NULL here when the set lacked that stream; deleting a null frame does
           nothing. */
        kx_delete_frame(color, &error);
        kx_delete_frame(depth, &error);
        kx_delete_frame_set(set, &error);
        succeeded(&error, "frame set");
    }
    CHECK(full == 1);
    kx_pipeline_delete_pointcloud_filter(pipeline, points, &error);
    kx_pipeline_delete_format_convert_filter(pipeline, convert, &error);
    kx_pipeline_stop(pipeline, &error);
    /* A stopped pipeline must answer a wait with NULL instead of handing out another set. */
    CHECK(kx_pipeline_wait_for_frames(pipeline, 100, &error) == NULL);
    kx_delete_pipeline(pipeline, &error);
    succeeded(&error, "pipeline");
}

int main(void) {
    kx_error* error = NULL;
    checkVersion();

    kx_context* context = kx_create_context(&error);
    if (!succeeded(&error, "kx_create_context")) {
        return 1;
    }
    kx_device_list* list = kx_query_device_list(context, &error);
    if (!succeeded(&error, "kx_query_device_list")) {
        return 1;
    }
    uint32_t count = kx_device_list_device_count(list, &error);
    CHECK(count == 2);
    for (uint32_t i = 0; i < count; ++i) {
        int pid = kx_device_list_get_device_pid(list, i, &error);
        CHECK(pid == 0x0636 || pid == 0x0660);
        CHECK(kx_device_list_get_device_vid(list, i, &error) == 0x3A7E);
        printf("camera %u: %s (%04x), uid %s\n", i, kx_device_list_get_device_name(list, i, &error), (unsigned)pid,
               kx_device_list_get_device_uid(list, i, &error));
        kx_device* device = kx_get_device(list, i, &error);
        if (!succeeded(&error, "kx_get_device")) {
            /* The failure is already counted, and the other camera is still checked. */
            continue;
        }
        checkDeviceInfo(device, pid);
        checkProperties(device, pid);
        checkSensor(device);
        kx_delete_device(device, &error);
    }
    succeeded(&error, "device list");
    /* With two cameras the valid indexes are 0 and 1, so index 2 is the first one out of range. It
       must give NULL and leave no error, which is why error was cleared just before. */
    CHECK(kx_get_device(list, count, &error) == NULL);
    CHECK(error == NULL);

    kx_delete_device_list(list, &error);
    /* By now every device handle and the list are gone, while the context is still held. */
    checkPipeline();
    kx_delete_context(context, &error);
    succeeded(&error, "clean-up");
    printf("%d check(s) failed\n", failures);
    return failures == 0 ? 0 : 1;
}
