/* The C side of the consumer, built as C99 against the installed headers: the checks of the flat
   functions, each reporting on standard error what did not behave. */
#include <stdio.h>

#include <kavrix/KavrixSDK.h>

#include "FlatChecks.h"

int kxConsumerFlatChecks(void) {
    int failures = 0;
    const int parts = kx_get_major_version() * 10000 + kx_get_minor_version() * 100 + kx_get_patch_version();
    if (kx_get_version() != parts) {
        fprintf(stderr, "consumer: kx_get_version() gives %d, its parts %d\n", kx_get_version(), parts);
        ++failures;
    }
    /* Configurations need no camera; the delete functions take NULL. */
    kx_error* error = NULL;
    kx_config* config = kx_create_config(&error);
    kx_config_disable_stream(config, KX_STREAM_ACCEL, &error);
    kx_delete_config(config, &error);
    kx_delete_frame(NULL, &error);
    kx_delete_frame_set(NULL, &error);
    kx_delete_pipeline(NULL, &error);
    kx_delete_stream_profiles(NULL, 0, &error);
    if (config == NULL || error != NULL) {
        fprintf(stderr, "consumer: a configuration or a NULL delete failed: %s\n", kx_error_message(error));
        kx_delete_error(error);
        ++failures;
    }
    return failures;
}
