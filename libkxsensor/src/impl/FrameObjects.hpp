// The frame objects the class interface hands out: one per delivered or returned frame, of the
// class its frame type stands for.
#pragma once

#include <memory>

#include <kavrix/Frame.hpp>

namespace libkxsensor {
class Frame;
}

namespace libkxsensor::api {

// Takes over the reference the caller holds on `frame` (none is added): a new object of the
// class of its type (kx::Frame for a type no class stands for), or empty for no frame. The
// reference is released when no object can be made.
std::shared_ptr<kx::Frame> frameObject(Frame* frame);

}  // namespace libkxsensor::api
