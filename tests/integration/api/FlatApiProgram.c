/* A plain C99 program over the flat interface alone, run under the emulator's preload library with
 * a Quilo and a Quilo2 camera: it makes a context, lists the cameras, opens each and reads its
 * infos and properties, and checks one failure's error record. Exit status 0 when all held; a
 * failed check may leave its record unfreed. */
#include <stdio.h>
#include <string.h>

#include <kavrix/KavrixSDK.h>

static int failures = 0;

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
    fprintf(stderr, "%s failed: %s (%s, %s)\n", what, kx_error_message(*error), kx_error_function(*error),
            kx_error_args(*error));
    kx_delete_error(*error);
    *error = NULL;
    ++failures;
    return false;
}

static void checkVersion(void) {
    CHECK(kx_get_major_version() == 1);
    CHECK(kx_get_minor_version() == 1);
    CHECK(kx_get_patch_version() == 4);
    CHECK(kx_get_version() == 10104);
}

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
    printf("  %s, serial %s, firmware %s, USB %s\n", kx_device_info_name(info, &error),
           kx_device_info_serial_number(info, &error), kx_device_info_firmware_version(info, &error),
           kx_device_info_usb_type(info, &error));
    succeeded(&error, "device info accessors");
    kx_delete_device_info(info, &error);
}

static void checkProperties(kx_device* device, int pid) {
    kx_error* error = NULL;
    CHECK(kx_device_is_property_supported(device, KX_DEVICE_PROPERTY_EMITTER_BOOL, &error));
    CHECK(kx_device_get_bool_property(device, KX_DEVICE_PROPERTY_EMITTER_BOOL, &error));
    kx_device_set_bool_property(device, KX_DEVICE_PROPERTY_EMITTER_BOOL, false, &error);
    CHECK(!kx_device_get_bool_property(device, KX_DEVICE_PROPERTY_EMITTER_BOOL, &error));
    if (pid == 0x0636) {
        CHECK(kx_device_get_int_property(device, KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT, &error) == 5);
        kx_device_set_int_property(device, KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT, 8, &error);
        CHECK(kx_device_get_int_property(device, KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT, &error) == 8);
        KXIntPropertyRange range = kx_device_get_int_property_range(device, KX_DEVICE_PROPERTY_FLOOD_LEVEL_INT, &error);
        CHECK(range.cur == 8 && range.min == 0 && range.max == 10 && range.def == 3);
    }
    uint32_t count = kx_device_get_supported_property_count(device, &error);
    CHECK(count > 0 && count != 0xFFFFFFFF);
    KXGlobalUnifiedPropertyItem first = kx_device_get_supported_property(device, 0, &error);
    CHECK(first.name != NULL && strncmp(first.name, "KX_", 3) == 0);
    uint8_t versions[164];
    uint32_t size = sizeof versions;
    kx_device_get_structured_data(device, KX_DATA_TYPE_VERSIONS, versions, &size, &error);
    CHECK(size == sizeof versions);
    succeeded(&error, "property calls");

    /* The time-of-flight exposure is no property of these families. */
    CHECK(kx_device_get_int_property(device, KX_DEVICE_PROPERTY_TOF_EXPOSURE_TIME_INT, &error) == -1);
    CHECK(error != NULL);
    if (error != NULL) {
        CHECK(kx_error_status(error) == KX_STATUS_ERROR);
        CHECK(kx_error_exception_type(error) == KX_EXCEPTION_TYPE_UNSUPPORTED_OPERATION);
        CHECK(strcmp(kx_error_function(error), "kx_device_get_int_property") == 0);
        CHECK(strncmp(kx_error_args(error), "device:", 7) == 0);
        CHECK(strstr(kx_error_args(error), ", property_id:47") != NULL);
        kx_delete_error(error);
    }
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
            continue;
        }
        checkDeviceInfo(device, pid);
        checkProperties(device, pid);
        kx_delete_device(device, &error);
    }
    succeeded(&error, "device list");
    CHECK(kx_get_device(list, count, &error) == NULL);
    CHECK(error == NULL);

    kx_delete_device_list(list, &error);
    kx_delete_context(context, &error);
    succeeded(&error, "clean-up");
    printf("%d check(s) failed\n", failures);
    return failures == 0 ? 0 : 1;
}
