/* Upgrades the first camera's firmware, or sends a file to it, with a progress bar. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <kavrix/KavrixSDK.h>

#include "failed.h"

#define BAR_WIDTH 40

/* The transfer as its last report gave it. */
typedef struct {
    int state;
    uint8_t percent;
    char message[128];
} transfer_result;

/* Redraws the bar when the report changed it, and keeps the report. */
static void report(transfer_result* result, int state, const char* message, uint8_t percent) {
    if (message == NULL) {
        message = "";
    }
    bool same = result->state == state && result->percent == percent && strcmp(result->message, message) == 0;
    result->state = state;
    result->percent = percent;
    snprintf(result->message, sizeof result->message, "%s", message);
    if (same) {
        return;
    }
    char bar[BAR_WIDTH + 1];
    int filled = percent > 100 ? BAR_WIDTH : percent * BAR_WIDTH / 100;
    memset(bar, '#', (size_t)filled);
    memset(bar + filled, '.', (size_t)(BAR_WIDTH - filled));
    bar[BAR_WIDTH] = '\0';
    printf("\r[%s] %3u%% %-32.32s", bar, (unsigned)percent, message);
    fflush(stdout);
}

static void on_upgrade(KXUpgradeState state, const char* message, uint8_t percent, void* user_data) {
    report(user_data, state, message, percent);
}

static void on_file(KXFileTranState state, const char* message, uint8_t percent, void* user_data) {
    report(user_data, state, message, percent);
}

/* Cameras that guard their flash take an upgrade only with the guard off. */
static void allow_flash_writes(kx_device* device) {
    kx_error* error = NULL;
    if (kx_device_is_property_supported(device, KX_DEVICE_PROPERTY_FLASH_WRITE_PROTECTION_BOOL, &error)) {
        kx_device_set_bool_property(device, KX_DEVICE_PROPERTY_FLASH_WRITE_PROTECTION_BOOL, false, &error);
    }
    failed(&error);
}

/* Sends the file to the destination on the camera, or upgrades with it when there is none. */
static bool transfer(kx_device* device, const char* file, const char* destination) {
    kx_error* error = NULL;
    transfer_result result = {99, 0, ""};
    bool accepted;
    if (destination != NULL) {
        printf("sending %s to %s\n", file, destination);
        accepted = kx_device_send_file_to_destination(device, file, destination, on_file, false, &result, &error);
        accepted = accepted && result.state == KX_FILE_TRAN_STAT_DONE;
    } else {
        printf("upgrading with %s\n", file);
        allow_flash_writes(device);
        accepted = kx_device_upgrade(device, file, on_upgrade, false, &result, &error);
        accepted = accepted && result.state == KX_UPGRADE_STAT_DONE;
    }
    printf("\n");
    if (failed(&error) || !accepted) {
        fprintf(stderr, "transfer failed (state %d: %s)\n", result.state, result.message);
        return false;
    }
    printf("done\n");
    return true;
}

int main(int argc, char** argv) {
    bool send = argc == 4 && strcmp(argv[1], "--send") == 0;
    if (argc != 2 && !send) {
        fprintf(stderr, "usage: %s FIRMWARE_IMAGE\n       %s --send FILE DESTINATION\n", argv[0], argv[0]);
        return EXIT_FAILURE;
    }
    kx_error* error = NULL;
    kx_context* context = kx_create_context(&error);
    if (failed(&error)) {
        return EXIT_FAILURE;
    }
    /* The SDK keeps its log in Log/; the console shows the progress bar. */
    kx_set_logger_to_console(context, KX_LOG_SEVERITY_NONE, NULL);
    kx_device_list* list = kx_query_device_list(context, &error);
    kx_device* device = NULL;
    if (!failed(&error) && kx_device_list_device_count(list, &error) > 0) {
        device = kx_get_device(list, 0, &error);
    }
    bool ok = false;
    if (device == NULL) {
        failed(&error);
        fprintf(stderr, "no camera\n");
    } else {
        ok = send ? transfer(device, argv[2], argv[3]) : transfer(device, argv[1], NULL);
    }
    kx_delete_device(device, NULL);
    kx_delete_device_list(list, NULL);
    kx_delete_context(context, NULL);
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
