// The flat functions of a stream configuration: one profile per stream type.
#include <memory>

#include <kavrix/KavrixSDK.h>

#include "impl/ApiCall.hpp"
#include "impl/FlatHandles.hpp"

using libkxsensor::api::ApiCall;

extern "C" {

kx_config* kx_create_config(kx_error** error) {
    return ApiCall(__func__, error, "").run(nullptr, [] {
        return new kx_config{std::make_shared<libkxsensor::Config>()};
    });
}

void kx_config_enable_stream(kx_config* config, kx_stream_profile* profile, kx_error** error) {
    ApiCall(__func__, error, "config, profile", config, profile).run([&] {
        config->config->enableStream(profile->profile);
    });
}

void kx_config_disable_stream(kx_config* config, kx_stream_type type, kx_error** error) {
    ApiCall(__func__, error, "config, type", config, type).run([&] { config->config->disableStream(type); });
}

// Streams are switched one at a time; these two leave the configuration as it is.
void kx_config_enable_all_stream(kx_config*, kx_error**) {}

void kx_config_disable_all_stream(kx_config*, kx_error**) {}

void kx_delete_config(kx_config* config, kx_error** error) {
    ApiCall(__func__, error, "config", config).run([&] { delete config; });
}

}  // extern "C"
