// The accessors of the flat interface's error records.
#include <kavrix/KavrixSDK.h>

extern "C" {

kx_status kx_error_status(const kx_error* error) {
    return error == nullptr ? KX_STATUS_OK : static_cast<kx_status>(error->status);
}

const char* kx_error_message(const kx_error* error) { return error == nullptr ? nullptr : error->message; }

const char* kx_error_function(const kx_error* error) { return error == nullptr ? nullptr : error->function; }

const char* kx_error_args(const kx_error* error) { return error == nullptr ? nullptr : error->args; }

kx_exception_type kx_error_exception_type(const kx_error* error) {
    return static_cast<kx_exception_type>(error == nullptr ? 0 : error->exception_type);
}

void kx_delete_error(kx_error* error) { delete error; }

}  // extern "C"
