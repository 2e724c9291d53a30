#pragma once

// The device side of the UVC extension unit that carries the command protocol.

#include <cstddef>
#include <cstdint>

namespace kxemu {

// The extension unit that carries the command protocol: its id and its control-set GUID
// {A55751A1-F3C5-4A5E-8D5A-6854B8FA2716} in Windows memory layout.
inline constexpr uint32_t kCommandUnitId = 4;
inline constexpr uint8_t kCommandUnitGuid[16] = {0xA1, 0x51, 0x57, 0xA5, 0xC5, 0xF3, 0x5E, 0x4A,
                                                 0x8D, 0x5A, 0x68, 0x54, 0xB8, 0xFA, 0x27, 0x16};

// Device side of that unit's controls: selector 2 holds 64 bytes, 1 holds 512, 3 holds 1024.
// A SET carries one request; the reply lands in the control sized for it (structured-data
// reads in 1, chunk reads in 3, the rest in 2), where a GET finds it.
class ExtensionUnitEndpoint {
public:
    virtual ~ExtensionUnitEndpoint() = default;

    // Size of a control, 0 for a selector the unit lacks.
    virtual size_t controlSize(uint8_t selector) const = 0;
    // SET of exactly the control's size; false stalls.
    virtual bool setControl(uint8_t selector, const uint8_t* data, size_t length) = 0;
    // GET of the whole control into at least its size; `length` receives that size; false stalls.
    virtual bool getControl(uint8_t selector, uint8_t* data, size_t capacity, size_t& length) = 0;
};

}  // namespace kxemu
