// The colour mirror and flip properties, which live in one roll control of the colour image:
// bit 0 is the mirror, bit 1 the flip.
#pragma once

#include <cstdint>

#include <kavrix/KXTypes.h>

namespace libkxsensor {

constexpr bool isColorRollProperty(uint32_t id) {
    return id == KX_DEVICE_PROPERTY_COLOR_MIRROR_BOOL || id == KX_DEVICE_PROPERTY_COLOR_FLIP_BOOL;
}

constexpr int32_t colorRollBit(uint32_t id) { return id == KX_DEVICE_PROPERTY_COLOR_MIRROR_BOOL ? 1 : 2; }

// The property's value: its bit of the roll, unshifted (the flip reads 0 or 2).
constexpr uint32_t colorRollProperty(int32_t roll, uint32_t id) {
    return static_cast<uint32_t>(roll & colorRollBit(id));
}

// The roll with the property's bit replaced by bit 0 of `value`.
constexpr int32_t withColorRollProperty(int32_t roll, uint32_t id, uint32_t value) {
    const int32_t bit = colorRollBit(id);
    return (value & 1) != 0 ? roll | bit : roll & ~bit;
}

}  // namespace libkxsensor
