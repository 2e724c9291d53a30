// The flat functions of sensor lists and sensors.
#include <kavrix/KavrixSDK.h>

#include "impl/ApiCall.hpp"
#include "impl/FlatHandles.hpp"

using libkxsensor::api::ApiCall;

extern "C" {

void kx_delete_sensor_list(kx_sensor_list* sensors, kx_error** error) {
    ApiCall(__func__, error, "sensors", sensors).run([&] { delete sensors; });
}

void kx_delete_sensor(kx_sensor* sensor, kx_error** error) {
    ApiCall(__func__, error, "sensor", sensor).run([&] { delete sensor; });
}

}  // extern "C"
