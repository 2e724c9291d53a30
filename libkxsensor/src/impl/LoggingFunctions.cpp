// The flat log switches: they act on the process's log manager, reached through a context.
#include <kavrix/KavrixSDK.h>

#include "core/LogManager.hpp"
#include "impl/ApiCall.hpp"
#include "impl/FlatHandles.hpp"
#include "impl/RequiredText.hpp"

using libkxsensor::api::ApiCall;

extern "C" {

// Forwards each log setting to the log manager of the context that the handle holds. Each function
// does its work inside ApiCall, which is given the function's name, the error slot and the
// arguments. Only the file switch takes a text, and requiredText turns a NULL directory into an
// exception before setLogToFile runs.
void kx_set_logger_serverity(kx_context* context, kx_log_severity log, kx_error** error) {
    ApiCall(__func__, error, "context, log", context, log).run([&] {
        context->context->getLogManager().setLogSeverity(log);
    });
}

void kx_set_logger_to_console(kx_context* context, kx_log_severity log, kx_error** error) {
    ApiCall(__func__, error, "context, log", context, log).run([&] {
        context->context->getLogManager().setLogToConsole(log);
    });
}

void kx_set_logger_to_file(kx_context* context, kx_log_severity log, const char* directory, kx_error** error) {
    ApiCall(__func__, error, "context, log", context, log).run([&] {
        context->context->getLogManager().setLogToFile(log, libkxsensor::api::requiredText(directory, "directory"));
    });
}

}  // extern "C"
