/* What the C examples do with a failed call: print the error the SDK recorded and free it. */
#ifndef KAVRIX_EXAMPLES_FAILED_H
#define KAVRIX_EXAMPLES_FAILED_H

#include <stdbool.h>
#include <stdio.h>

#include <kavrix/KavrixSDK.h>

/* True when the last call left an error record, which it prints and frees. */
static inline bool failed(kx_error** error) {
    if (*error == NULL) {
        return false;
    }
    fprintf(stderr, "%s failed: %s\n", kx_error_function(*error), kx_error_message(*error));
    kx_delete_error(*error);
    *error = NULL;
    return true;
}

#endif
