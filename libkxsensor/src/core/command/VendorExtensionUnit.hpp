#pragma once

// The identity of the UVC extension unit that carries the command protocol.

#include "platform/pal/UvcDevice.hpp"

namespace libkxsensor {

// The UVC extension unit that carries the command protocol.
inline const pal::ExtensionUnit vendorXu{
    4, pal::Guid{0xA55751A1, 0xF3C5, 0x4A5E, {0x8D, 0x5A, 0x68, 0x54, 0xB8, 0xFA, 0x27, 0x16}}};

}  // namespace libkxsensor
