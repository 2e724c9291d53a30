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
    return failures;
}
