/* Lists every camera with its infos, its sensors with their stream profiles and a few of its
 * properties, on the flat C interface. */
#include <stdio.h>
#include <stdlib.h>

#include <kavrix/KavrixSDK.h>

#include "failed.h"

#define PROPERTIES_SHOWN 10

static void print_infos(kx_device* device) {
    kx_error* error = NULL;
    kx_device_info* info = kx_device_get_device_info(device, &error);
    if (failed(&error)) {
        return;
    }
    printf("  name %s, serial %s, firmware %s, USB %s\n", kx_device_info_name(info, &error),
           kx_device_info_serial_number(info, &error), kx_device_info_firmware_version(info, &error),
           kx_device_info_usb_type(info, &error));
    printf("  uid %s\n", kx_device_info_uid(info, &error));
    /* One check for the getters above; failed() also sets error back to NULL for the call below. */
    failed(&error);
    kx_delete_device_info(info, &error);
}

/* Prints the property's current value and range; false when the camera cannot read it. */
static bool print_property(kx_device* device, KXGlobalUnifiedPropertyItem item) {
    kx_error* error = NULL;
    char value[64];
    if (item.type == KX_BOOL_PROPERTY) {
        bool on = kx_device_get_bool_property(device, item.id, &error);
        snprintf(value, sizeof value, "%s", on ? "on" : "off");
    } else if (item.type == KX_INT_PROPERTY) {
        KXIntPropertyRange range = kx_device_get_int_property_range(device, item.id, &error);
        snprintf(value, sizeof value, "%d (%d to %d)", (int)range.cur, (int)range.min, (int)range.max);
    } else if (item.type == KX_FLOAT_PROPERTY) {
        KXFloatPropertyRange range = kx_device_get_float_property_range(device, item.id, &error);
        snprintf(value, sizeof value, "%g (%g to %g)", range.cur, range.min, range.max);
    } else {
        return false; /* structured data has no single value */
    }
    /* Checked once for all three branches; the text formatted from a failed call is dropped.
       Unlike failed(), this stays silent, since a property that cannot be read is just passed
       over. */
    if (error != NULL) {
        kx_delete_error(error);
        return false;
    }
    printf("    %-48s %s\n", item.name, value);
    return true;
}

/* Goes on until PROPERTIES_SHOWN lines are printed or the properties run out; one that cannot be
   read or has no single value does not count. With 40 properties of which only the first three are
   unreadable, those at index 3 to 12 appear. */
static void print_properties(kx_device* device) {
    kx_error* error = NULL;
    uint32_t count = kx_device_get_supported_property_count(device, &error);
    if (failed(&error)) {
        return;
    }
    printf("  %u properties, among them:\n", (unsigned)count);
    uint32_t shown = 0;
    for (uint32_t i = 0; i < count && shown < PROPERTIES_SHOWN; ++i) {
        KXGlobalUnifiedPropertyItem item = kx_device_get_supported_property(device, i, &error);
        /* failed() comes first, so that an item from a failed call is not used and error is NULL
           again for the next one. */
        if (!failed(&error) && print_property(device, item)) {
            ++shown;
        }
    }
}

/* A sensor type not listed here still gets a text, so the caller can print the result without a
   check. */
static const char* sensor_name(kx_sensor_type type) {
    switch (type) {
    case KX_SENSOR_IR: return "IR";
    case KX_SENSOR_COLOR: return "colour";
    case KX_SENSOR_DEPTH: return "depth";
    case KX_SENSOR_ACCEL: return "accelerometer";
    case KX_SENSOR_GYRO: return "gyroscope";
    default: return "unknown";
    }
}

/* The motion streams are described by range and sample rate, the others by image size and frame
   rate, so the stream type decides which getters are called. */
static void print_profile(kx_stream_profile* profile) {
    kx_error* error = NULL;
    kx_stream_type type = kx_stream_profile_type(profile, &error);
    if (type == KX_STREAM_ACCEL) {
        printf("      full-scale range %u, sample rate %u\n",
               (unsigned)kx_accel_stream_profile_full_scale_range(profile, &error),
               (unsigned)kx_accel_stream_profile_sample_rate(profile, &error));
    } else if (type == KX_STREAM_GYRO) {
        printf("      full-scale range %u, sample rate %u\n",
               (unsigned)kx_gyro_stream_profile_full_scale_range(profile, &error),
               (unsigned)kx_gyro_stream_profile_sample_rate(profile, &error));
    } else {
        printf("      %ux%u at %u fps, format %d\n", (unsigned)kx_stream_profile_width(profile, &error),
               (unsigned)kx_stream_profile_height(profile, &error), (unsigned)kx_stream_profile_fps(profile, &error),
               (int)kx_stream_profile_format(profile, &error));
    }
    failed(&error);
}

/* Each sensor is fetched, printed and deleted before the next, and the list goes last. A failure
   with one sensor does not keep the others from being printed. */
static void print_sensors(kx_device* device) {
    kx_error* error = NULL;
    kx_sensor_list* sensors = kx_device_get_sensor_list(device, &error);
    if (failed(&error)) {
        return;
    }
    uint32_t count = kx_sensor_list_get_sensor_count(sensors, &error);
    printf("  %u sensor(s)\n", (unsigned)count);
    for (uint32_t i = 0; i < count; ++i) {
        kx_sensor* sensor = kx_get_sensor(sensors, i, &error);
        /* A NULL sensor without an error is skipped too; there is nothing to delete then. */
        if (failed(&error) || sensor == NULL) {
            continue;
        }
        uint32_t profile_count = 0;
        kx_stream_profile** profiles = kx_sensor_get_stream_profiles(sensor, &profile_count, &error);
        if (!failed(&error)) {
            printf("    %s: %u profile(s)\n", sensor_name(kx_sensor_get_type(sensor, &error)), (unsigned)profile_count);
            for (uint32_t p = 0; p < profile_count; ++p) {
                print_profile(profiles[p]);
            }
            kx_delete_stream_profiles(profiles, profile_count, NULL);
        }
        /* Reports a failed kx_sensor_get_type(); after a failed profile call error is already NULL
           and nothing more is printed. */
        failed(&error);
        kx_delete_sensor(sensor, NULL);
    }
    kx_delete_sensor_list(sensors, NULL);
}

/* Only a missing context or device list makes the program fail; with no camera, or one whose
   details cannot be read, it still ends with success. */
int main(void) {
    kx_error* error = NULL;
    printf("Kavrix SDK %d.%d.%d\n", kx_get_major_version(), kx_get_minor_version(), kx_get_patch_version());
    kx_context* context = kx_create_context(&error);
    if (failed(&error)) {
        return EXIT_FAILURE;
    }
    /* The SDK keeps its log in Log/; the console shows what this program prints. */
    kx_set_logger_to_console(context, KX_LOG_SEVERITY_NONE, NULL);
    kx_device_list* list = kx_query_device_list(context, &error);
    if (failed(&error)) {
        /* The context exists by now and has to be deleted before leaving. */
        kx_delete_context(context, NULL);
        return EXIT_FAILURE;
    }
    uint32_t count = kx_device_list_device_count(list, &error);
    printf("%u camera(s)\n", (unsigned)count);
    for (uint32_t i = 0; i < count; ++i) {
        printf("camera %u: %s (%04x:%04x)\n", (unsigned)i, kx_device_list_get_device_name(list, i, &error),
               (unsigned)kx_device_list_get_device_vid(list, i, &error),
               (unsigned)kx_device_list_get_device_pid(list, i, &error));
        kx_device* device = kx_get_device(list, i, &error);
        /* A camera that cannot be opened is passed over, and failed() has cleared error for the
           next round. */
        if (failed(&error)) {
            continue;
        }
        print_infos(device);
        print_sensors(device);
        print_properties(device);
        kx_delete_device(device, NULL);
    }
    /* Deleted in reverse order of creation: the list came from the context. */
    kx_delete_device_list(list, NULL);
    kx_delete_context(context, NULL);
    return EXIT_SUCCESS;
}
