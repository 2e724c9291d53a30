// The class interface of the SDK (namespace kx), C++11: contexts, cameras, sensors, stream
// profiles, frames, pipelines and filters, with the error they throw and the version.
#ifndef KAVRIX_KAVRIX_SDK_HPP
#define KAVRIX_KAVRIX_SDK_HPP

#include <kavrix/Context.hpp>
#include <kavrix/Device.hpp>
#include <kavrix/Error.hpp>
#include <kavrix/Filter.hpp>
#include <kavrix/Frame.hpp>
#include <kavrix/Pipeline.hpp>
#include <kavrix/Sensor.hpp>
#include <kavrix/StreamProfile.hpp>
#include <kavrix/Version.hpp>

#endif
